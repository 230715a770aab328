// The data editor on large stores: opening it on 1 M and 16.8 M lines (a 200 MB file) and
// on one 50 MB line, then paging, jumping, searching, editing and saving. Budgets: opening
// 0.5 s (1 M and 16.8 M lines) and 1 s (the 50 MB line); the peak resident memory the file
// costs, with the file loaded and the editor open, at most 1.5 times the file.
// Opening is what the user waits for once the records are loaded: the window shown and its
// first lines drawn. The load itself is reported beside it (load_s).
//
// Memory, in MiB like the file's size:
//   peak_rss_MB, peak_per_file    the whole process at its peak, and that over the file size;
//   start_MB                      the process before any file is read: Qt and the data
//                                 editor's window built (baseline_MB: Qt alone);
//   file_peak_MB, file_peak_per_file   the peak above start_MB (what reading the file and
//                                 opening the editor on it cost), and that over the file
//                                 size: the measure the budget is held to;
//   loaded_MB                     the peak once the file is loaded, before the editor opens.
// /1000/ opens the editor on a thousand lines: what showing and drawing it costs at any size.
//
// Peak memory is per process, so run one size at a time:
//   bench_data_editor --benchmark_filter=/1000000/   (also /16800000/, /1000/ and LongLine)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "data/data_editor.h"
#include "data/data_file.h"
#include "data/record_store.h"
#include "data/record_text_view.h"
#include "peak_memory.h"
#include "platform/dialog_host.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("velna-bench-editor-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Records as a survey file holds them: mostly grid-square codes, some with an elevation,
// some coordinates; a header every 100,000 lines; one line to search for at the end.
// Written line by line (fixed seed), so making the file costs no memory worth counting.
std::string MakeLines(long lines) {
  const fs::path path = Dir() / ("lines-" + std::to_string(lines) + ".grd");
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(20010401);
  std::uniform_int_distribution<int> kind(0, 99), digit(0, 9);
  for (long i = 0; i < lines - 1; ++i) {
    if (i % 100000 == 0) {
      out << "Survey " << i / 100000 << "\r\n";
      continue;
    }
    char code[12] = "53394512";
    for (int d = 4; d < 8; ++d) code[d] = char('0' + digit(rng));
    const int k = kind(rng);
    if (k < 57) {
      out << code;
    } else if (k < 87) {
      out << code << ".0" << digit(rng);
    } else {
      out << "35.6" << digit(rng) << digit(rng) << digit(rng) << digit(rng) << ",139.7"
          << digit(rng) << digit(rng) << digit(rng) << digit(rng);
    }
    out << "\r\n";
  }
  out << "Unique last line\r\n";
  return path.string();
}

std::string MakeLongLine() {
  const fs::path path = Dir() / "long-line.grd";
  std::ofstream out(path, std::ios::binary);
  out << "Herbarium\r\n";
  std::string chunk;
  for (int i = 0; i < 1 << 16; ++i) chunk += char('0' + i % 10);
  for (int i = 0; i < 800; ++i) out << chunk;  // 52.4 MB
  out << "\r\n53394512\r\n";
  return path.string();
}

double baselineMegabytes = 0;  // the process before any file is made or loaded
double startMegabytes = 0;     // that, and the editor's window built

// A store loaded from the file and the editor over it, made once per file.
struct Loaded {
  velna::ScriptedDialogHost host;  // nothing is asked; a failure would be kept here
  velna::RecordStore store;
  std::unique_ptr<velna::TForm2> form;
  double loadSeconds = 0;
  double fileMegabytes = 0;
  double loadedMegabytes = 0;  // the peak once loaded, before the editor is opened
};

Loaded& Load(const std::string& path) {
  static std::map<std::string, std::unique_ptr<Loaded>> loaded;
  auto& slot = loaded[path];
  if (!slot) {
    slot = std::make_unique<Loaded>();
    slot->form = std::make_unique<velna::TForm2>(slot->store, slot->host);
    if (startMegabytes == 0) startMegabytes = PeakResidentMegabytes();
    QElapsedTimer timer;
    timer.start();
    velna::LoadDataFile(slot->store, QString::fromStdString(path), true);
    slot->loadSeconds = double(timer.nsecsElapsed()) / 1e9;
    slot->fileMegabytes = double(fs::file_size(path)) / (1024.0 * 1024.0);
    slot->loadedMegabytes = PeakResidentMegabytes();
  }
  return *slot;
}

void Key(velna::RecordTextView* view, int key, Qt::KeyboardModifiers modifiers = {},
         const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(view, &press);
}

// Draws the view's viewport as the screen would, whether or not a window system shows it.
void Paint(velna::RecordTextView* view) {
  static QImage image;
  if (image.size() != view->viewport()->size())
    image = QImage(view->viewport()->size(), QImage::Format_RGB32);
  view->viewport()->render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

void Report(benchmark::State& state, const Loaded& data) {
  state.counters["lines"] = double(data.store.Count());
  state.counters["load_s"] = data.loadSeconds;
  state.counters["file_MB"] = data.fileMegabytes;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  state.counters["peak_per_file"] = PeakResidentMegabytes() / data.fileMegabytes;
  state.counters["baseline_MB"] = baselineMegabytes;
  state.counters["start_MB"] = startMegabytes;
  state.counters["file_peak_MB"] = PeakResidentMegabytes() - startMegabytes;
  state.counters["file_peak_per_file"] =
      (PeakResidentMegabytes() - startMegabytes) / data.fileMegabytes;
  state.counters["loaded_MB"] = data.loadedMegabytes;
}

// Showing the editor on the loaded store and drawing its first lines.
void BM_OpenEditor(benchmark::State& state) {
  static std::map<long, std::string> files;
  const long lines = long(state.range(0));
  if (!files.count(lines)) files[lines] = MakeLines(lines);
  Loaded& data = Load(files[lines]);
  for (auto _ : state) {
    data.form->hide();
    data.form->RefreshText();
    data.form->EditDataItemClick();
    Paint(data.form->Memo1);
  }
  Report(state, data);
}
BENCHMARK(BM_OpenEditor)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->Arg(16'800'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);

// What the user does next on the open editor, each step with its repaint.
void BM_WorkInEditor(benchmark::State& state) {
  static std::map<long, std::string> files;
  const long lines = long(state.range(0));
  if (!files.count(lines)) files[lines] = MakeLines(lines);
  Loaded& data = Load(files[lines]);
  data.form->EditDataItemClick();
  velna::RecordTextView* view = data.form->Memo1;
  const QString saved = QString::fromStdString((Dir() / "saved.grd").string());
  double page = 0, jump = 0, find = 0, edit = 0, save = 0, deleteAll = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    view->SetCaret({0, 0});
    timer.start();
    for (int i = 0; i < 100; ++i) {
      Key(view, Qt::Key_PageDown);
      Paint(view);
    }
    page = double(timer.nsecsElapsed()) / 1e9 / 100;
    timer.start();
    view->verticalScrollBar()->setValue(int(lines / 2));
    Paint(view);
    jump = double(timer.nsecsElapsed()) / 1e9;
    view->SetCaret({0, 0});
    timer.start();
    const bool found = view->FindNext(QStringLiteral("Unique last"));  // the whole store read
    Paint(view);
    find = double(timer.nsecsElapsed()) / 1e9;
    if (!found) state.SkipWithError("not found");
    timer.start();
    view->GoToLine(lines / 2);
    Key(view, Qt::Key_Return, {}, QStringLiteral("\r"));
    Key(view, Qt::Key_5, {}, QStringLiteral("5"));
    Key(view, Qt::Key_Backspace);
    Paint(view);
    edit = double(timer.nsecsElapsed()) / 1e9;
    timer.start();
    data.store.SaveToFile(saved);  // the edit taken back, then every line written
    save = double(timer.nsecsElapsed()) / 1e9;
    // Everything deleted and saved, then undone and saved again: the history keeps the
    // deleted lines' bytes across the first save.
    const qsizetype count = data.store.Count();
    timer.start();
    Key(view, Qt::Key_A, Qt::ControlModifier);
    Key(view, Qt::Key_Delete);
    data.store.SaveToFile(saved);
    Key(view, Qt::Key_Z, Qt::ControlModifier);
    data.store.SaveToFile(saved);
    deleteAll = double(timer.nsecsElapsed()) / 1e9;
    if (data.store.Count() != count) state.SkipWithError("lines lost");
  }
  state.counters["delete_all_save_undo_save_s"] = deleteAll;
  state.counters["page_down_s"] = page;
  state.counters["jump_s"] = jump;
  state.counters["find_s"] = find;
  state.counters["edit_s"] = edit;
  state.counters["save_s"] = save;
  Report(state, data);
}
BENCHMARK(BM_WorkInEditor)
    ->Arg(1'000'000)
    ->Arg(16'800'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

// One line of 52 MB: opened, walked to its end, ten characters typed at it, given back.
void BM_LongLine(benchmark::State& state) {
  static const std::string file = MakeLongLine();
  Loaded& data = Load(file);
  velna::RecordTextView* view = data.form->Memo1;
  double end = 0, type = 0;
  QElapsedTimer timer;
  for (auto _ : state) {
    data.form->hide();
    data.form->RefreshText();
    data.form->EditDataItemClick();
    Paint(view);
    state.PauseTiming();
    timer.start();
    view->SetCaret({1, 0});  // the whole line decoded, for the caret to walk it
    Key(view, Qt::Key_End);
    Paint(view);
    end = double(timer.nsecsElapsed()) / 1e9;
    timer.start();
    for (int i = 0; i < 10; ++i) {  // ten keys, one undo step
      Key(view, Qt::Key_Z, {}, QStringLiteral("Z"));
      Paint(view);
    }
    data.store.TakeBackEdits();
    type = double(timer.nsecsElapsed()) / 1e9;
    if (data.store.Line(1).size() <= 800 * 65536) state.SkipWithError("line not kept whole");
    state.ResumeTiming();
  }
  state.counters["caret_to_end_s"] = end;
  state.counters["type10_and_take_back_s"] = type;
  Report(state, data);
}
BENCHMARK(BM_LongLine)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  baselineMegabytes = PeakResidentMegabytes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Dir(), ignored);
  std::printf("peak resident memory of the whole run: %.1f MB\n", PeakResidentMegabytes());
  return 0;
}
