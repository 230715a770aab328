// The map build of a 200 MB data file: 16,800,000 grid-square code records with elevation
// codes (13 bytes a line with CR LF) in six categories, on the example settings (three-view
// layout, base map, window client 1280 x 1000, standard-square precision), followed by the
// first paint of every view. The file is made by the benchmark.
// Budget: <= 5 s for the build and the first paint. Peak memory is reported (peak_MB: the
// process's largest resident size so far).
//   BM_BuildLargeFile/0: as the command line builds (nothing can cancel)
//   BM_BuildLargeFile/1: as the window builds, with a progress that may cancel (the points,
//     record lines, map lines, layout and map state of the build before are held aside until
//     the new ones are in)
// Run (each variant alone, so its peak is its own):
//   build/bench/bench_map_build --benchmark_filter='BuildLargeFile/0'
//   build/bench/bench_map_build --benchmark_filter='BuildLargeFile/1'
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "chart/chart.h"
#include "chart/series.h"
#include "data/record_store.h"
#include "platform/dialog_host.h"
#include "platform/profile_file.h"
#include "platform/progress.h"
#include "settings/map_build.h"
#include "settings/settings_board.h"
#include "settings/settings_file.h"
#include "state/map_state.h"
#include "views/map_views.h"

#ifndef VELNA_EXAMPLES
#error "VELNA_EXAMPLES names the folder of the bundled example"
#endif

namespace {

using velna::Chart;

constexpr int kRecords = 16800000;

class NoDialogs : public velna::DialogHost {
 public:
  bool ExecuteOpen(velna::FileDialogState&) override { return false; }
  bool ExecuteSave(velna::FileDialogState&) override { return false; }
  bool ExecuteColor(velna::ColorDialogState&) override { return false; }
  void ShowError(const QString& message) override {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
};

// A progress that listens and never cancels.
class Listening : public velna::Progress {
 public:
  void Begin(const QString&, std::int64_t) override {}
  bool Advance(std::int64_t) override { return true; }
};

// Codes of standard squares inside the example's range (primary rows 45..68, columns 28..45), each
// with an elevation code: "RRCCrcde.hh".
void WriteRecords(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) std::abort();
  std::mt19937 random(7);
  std::string chunk;
  chunk.reserve(1 << 22);
  char line[32];
  for (int k = 1; k <= 6; ++k) {
    std::snprintf(line, sizeof line, "Category %d\r\n", k);
    chunk += line;
    for (int i = 0; i < kRecords / 6; ++i) {
      const unsigned r = unsigned(random());
      std::snprintf(line, sizeof line, "%02u%02u%u%u%02u.%02u\r\n", 45 + r % 24, 28 + (r >> 6) % 18,
                    (r >> 12) % 8, (r >> 15) % 8, (r >> 18) % 100, (r >> 25) % 38);
      chunk += line;
      if (chunk.size() > (1u << 22) - 64) {
        file.write(chunk.data(), qint64(chunk.size()));
        chunk.clear();
      }
    }
  }
  file.write(chunk.data(), qint64(chunk.size()));
}

const QSize kClient(1280, 1000);

struct Fixture {
  Fixture() : area(new QScrollArea), sheet(new QWidget) {
    area->setWidget(sheet);
    area->resize(kClient);
    views = std::make_unique<velna::MapViews>(sheet, area.get(), state);
    views->FillCategoryTable(categories);
    state.FitToWidth = true;
    state.Magnification = 1;
    board = new velna::SettingBoard(sheet, state, velna::SharedDialogs{host, open, save, colour});
    velna::ReadIniFile(velna::ProfileFile(QStringLiteral(VELNA_EXAMPLES "/Velna.ini")), *board,
                       state);
    dataPath = dir.filePath(QStringLiteral("large.grd"));
    WriteRecords(dataPath);
    board->SetEditText(board->EditMapFile, QStringLiteral(VELNA_EXAMPLES "/japan.mdt"));
    board->SetEditText(board->EditGrdFile, dataPath);
    area->show();
  }

  void Build(bool window) {
    velna::BuildMap(velna::MapBuildParts{*board,
                                         *views,
                                         store,
                                         categories,
                                         kClient,
                                         [this] { board->hide(); },
                                         {},
                                         nullptr,
                                         {},
                                         window ? std::make_shared<Listening>() : nullptr});
  }

  void PaintAll() {
    for (Chart* c : {views->Chart0, views->Chart1, views->Chart2, views->Chart3}) {
      if (c->isHidden()) continue;
      QImage& image = images[c];
      if (image.size() != c->size()) image = QImage(c->size(), QImage::Format_RGB32);
      c->render(&image);
    }
  }

  QTemporaryDir dir;
  QString dataPath;
  NoDialogs host;
  velna::FileDialogState open, save;
  velna::ColorDialogState colour;
  velna::MapState state;
  velna::CategoryTable categories;
  velna::RecordStore store;
  std::unique_ptr<QScrollArea> area;
  QWidget* sheet;
  std::unique_ptr<velna::MapViews> views;
  velna::SettingBoard* board = nullptr;
  std::map<const Chart*, QImage> images;
};

Fixture* g_fixture = nullptr;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_BuildLargeFile(benchmark::State& st) {
  Fixture& f = *g_fixture;
  const bool window = st.range(0) != 0;
  for (auto _ : st) {
    f.Build(window);
    f.PaintAll();
  }
  std::size_t points = 0;
  for (int k = 1; k <= velna::MaxCategories; ++k)
    points += f.categories[k].H->Count() + f.categories[k].W->Count() + f.categories[k].S->Count();
  st.counters["lines"] = double(f.store.Count());
  st.counters["points"] = double(points);
  st.counters["file_MB"] = double(QFile(f.dataPath).size()) / (1 << 20);
  st.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BuildLargeFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  g_fixture = &fixture;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
