#include "cli/command_line.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollArea>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "data/data_commands.h"
#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_report.h"
#include "data/record_store.h"
#include "export/figure_export.h"
#include "importers/occurrence_table.h"
#include "platform/arguments.h"
#include "platform/atomic_file.h"
#include "platform/dialog_host.h"
#include "platform/guard.h"
#include "settings/map_build.h"
#include "settings/settings_board.h"
#include "settings/settings_file.h"
#include "views/map_views.h"

namespace velna {

namespace {

void PrintTo(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
  std::fflush(stream);
}

void PrintError(const QString& message) {
  PrintTo(stderr, QStringLiteral("velna: %1\n").arg(message));
}

// The dialogs of a run without a window: a file dialog is cancelled (the build then goes on
// as after a cancel, and the missing file fails where the window's would), and a message
// box is a line on stderr. Any message means the figure is not made.
class ConsoleDialogHost : public DialogHost {
 public:
  bool ExecuteOpen(FileDialogState&) override { return false; }
  bool ExecuteSave(FileDialogState&) override { return false; }
  bool ExecuteColor(ColorDialogState&) override { return false; }
  void ShowError(const QString& message) override {
    PrintError(message);
    ++Errors;
  }
  int Errors = 0;
};

// Names the step that runs on stderr once it has taken longer than a second, when stderr is
// a terminal (a script's log gets only the messages). The work runs on the one thread, so a
// watcher thread does the telling.
class StepProgress {
 public:
  StepProgress() : enabled_(isatty(STDERR_FILENO) == 1) {
    if (enabled_) watcher_ = std::thread([this] { Watch(); });
  }
  ~StepProgress() {
    if (!enabled_) return;
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }
  StepProgress(const StepProgress&) = delete;
  StepProgress& operator=(const StepProgress&) = delete;

  void Step(const QString& what) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    step_ = what;
    started_ = std::chrono::steady_clock::now();
    told_ = false;
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      if (done_ || told_ || step_.isEmpty()) continue;
      if (std::chrono::steady_clock::now() - started_ >= std::chrono::seconds(1)) {
        PrintTo(stderr, QStringLiteral("velna: %1...\n").arg(step_));
        told_ = true;
      }
    }
  }

  const bool enabled_;
  std::thread watcher_;
  std::mutex mutex_;
  std::condition_variable wake_;
  QString step_;
  std::chrono::steady_clock::time_point started_;
  bool told_ = false;
  bool done_ = false;
};

std::optional<FigureFormat> FormatOfName(const QString& name) {
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == QLatin1String("emf")) return FigureFormat::Emf;
  if (ext == QLatin1String("pdf")) return FigureFormat::Pdf;
  if (ext == QLatin1String("svg")) return FigureFormat::Svg;
  if (ext == QLatin1String("png")) return FigureFormat::Png;
  return std::nullopt;
}

bool IsOption(const QString& argument) {
  return argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-h");
}

// Drops Qt's own chatter (the offscreen platform's notes, missing runtime folders), which
// would mix with the program's messages; its critical messages stay.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) PrintTo(stderr, message + u'\n');
}

// What one data file gave: its lines [First, End) of the store and the report of the pass
// that followed its reading.
struct FileReport {
  QString Name;
  qsizetype First = 0;
  qsizetype End = 0;
  RecordReport Pass;
  std::vector<QString> TableRows;  // an occurrence table's rows that gave no record
};

// Per file: "name: N 件を描画, M 件は描画されません", then each line not plotted, numbered
// from the file's first line in the store as the data editor numbers them (whole comment
// lines are not kept, so they are not counted). A pass reads the store from the top, so
// what it plotted of an earlier file is what the earlier pass did: the difference of the
// totals is the file's own.
QString ReportText(const std::vector<FileReport>& files, const RecordStore& store) {
  QString text;
  qsizetype plottedBefore = 0;
  for (const FileReport& file : files) {
    const qsizetype plotted = file.Pass.PlottedCount() - plottedBefore;
    plottedBefore = file.Pass.PlottedCount();
    std::vector<SkippedLine> own;
    for (const SkippedLine& s : file.Pass.Skipped) {
      if (s.Line >= file.First && s.Line < file.End) own.push_back(s);
    }
    const qsizetype missing = qsizetype(own.size() + file.TableRows.size());
    text += QStringLiteral("%1: %2 件を描画").arg(file.Name).arg(plotted);
    if (missing > 0) text += QStringLiteral(", %1 件は描画されません").arg(missing);
    text += u'\n';
    // A table's rows by their row in the file; then the lines made of it, as numbered in
    // the data editor.
    for (const QString& row : file.TableRows) text += QStringLiteral("  ") + row + u'\n';
    for (const SkippedLine& s : own)
      text += QStringLiteral("  ") + SkippedLineText(store, s, file.First) + u'\n';
  }
  return text;
}

void Export(FigureExport& figure, const CommandLine& line, int viewSet) {
  switch (line.Format) {
    case FigureFormat::Emf:
      if (viewSet == 1) figure.SaveHChart(line.Figure);
      if (viewSet == 2) figure.Save2VChart(line.Figure);
      if (viewSet == 3) figure.Save3DChart(line.Figure);
      break;
    case FigureFormat::Pdf:
      figure.SaveFigurePdf(line.Figure);
      break;
    case FigureFormat::Svg:
      figure.SaveFigureSvg(line.Figure);
      break;
    case FigureFormat::Png:
      figure.SaveFigurePng(line.Figure, line.Dpi > 0 ? line.Dpi : 96);
      break;
  }
}

// The run itself; every failure throws with the message the window would show.
int Run(const CommandLine& line, ConsoleDialogHost& host) {
  if (!QFileInfo(line.Settings).isFile()) {
    throw std::runtime_error(
        QStringLiteral("設定ファイル %1 が見つかりません").arg(line.Settings).toStdString());
  }
  for (const CommandLine::Source& source : line.Sources) {
    if (!QFileInfo(source.Path).isFile()) {
      throw std::runtime_error(
          QStringLiteral("%1 を読み込めません").arg(source.Path).toStdString());
    }
  }
  // A figure that could not be written is known before the build.
  if (!QFileInfo(QFileInfo(line.Figure).absolutePath()).isDir() || QFileInfo(line.Figure).isDir()) {
    throw std::runtime_error(CannotWriteMessage(line.Figure).toStdString());
  }

  FileDialogState openDialog;
  FileDialogState saveDialog;
  ColorDialogState colorDialog;
  openDialog.Filter = OpenDialogFilters();
  saveDialog.Filter = SaveDialogFilters();
  SharedDialogs dialogs{host, openDialog, saveDialog, colorDialog};

  // The window's parts without the window: a sheet that is never shown carries the views
  // and the board, as the main window's sheet does.
  MapState state;
  CategoryTable categories;
  QScrollArea area;
  auto* sheet = new QWidget;
  area.setWidget(sheet);
  MapViews views(sheet, &area, state);
  auto* board = new SettingBoard(sheet, state, dialogs);
  views.FillCategoryTable(categories);
  SetStartValues(state);
  state.IniFileName = QFileInfo(line.Settings).absoluteFilePath();

  StepProgress progress;
  progress.Step(QStringLiteral("設定ファイルを読み込んでいます"));
  ReadIniFile(*board, state);
  if (host.Errors > 0) return ExitFailure;
  if (line.Views != 0) {
    board->HorizonMap->setChecked(line.Views != 2);
    board->ProfileMap->setChecked(line.Views != 1);
  }
  if (!line.Sources.empty()) board->SetEditText(board->EditGrdFile, QString());

  RecordStore store;
  // The report of each data file: its lines in the store and the pass that read it last.
  std::vector<FileReport> reports;
  RecordReport lastPass;
  const auto reported = [&lastPass](const RecordReport& report) { lastPass = report; };
  progress.Step(QStringLiteral("分布図を作成しています"));
  // The size of the main window's client area at start-up: the views are laid out as the
  // window would lay them out, the figure then draws them at its own scale.
  BuildMap(MapBuildParts{*board, views, store, categories, QSize(800, 649), {}, {}, reported});
  if (line.Sources.empty() && store.Count() > 0) {
    reports.push_back({state.DataFileName, 0, store.Count(), lastPass, {}});
  }
  PlotViews plotViews;
  plotViews.HorizonMap = board->HorizonMap->isChecked();
  plotViews.ProfileMap = board->ProfileMap->isChecked();
  plotViews.Reported = reported;
  const OccurrenceChoices choices{line.Latitude,  line.Longitude, line.GridCode,
                                  line.Elevation, line.Category,  {}};
  for (std::size_t i = 0; i < line.Sources.size(); ++i) {
    const CommandLine::Source& source = line.Sources[i];
    progress.Step(QStringLiteral("%1 を読み込んでいます").arg(source.Path));
    const qsizetype first = i == 0 ? 0 : store.Count();
    std::vector<QString> tableRows;
    if (source.Table) {
      // The columns guessed or named, the six most frequent categories: what the window's
      // dialog proposes, without the dialog.
      const OccurrenceData data = ImportOccurrences(source.Path, choices);
      StoreOccurrenceData(store, data, i == 0);
      for (const RowProblem& problem : data.Skipped) {
        tableRows.push_back(QStringLiteral("%1 行: %2")
                                .arg(problem.Row)
                                .arg(RowProblemReason(problem, data.Categories)));
      }
    } else {
      LoadDataFile(store, source.Path, i == 0,
                   [&](const QString& name) { state.DataFileName = name; });
    }
    // As the append command does, the whole store is plotted after each file when the
    // report asks what each file added; otherwise once after the last.
    if (line.Report || i + 1 == line.Sources.size()) {
      progress.Step(QStringLiteral("分布データを描画しています"));
      PlotOnMap(store, state, categories, plotViews);
    }
    reports.push_back({source.Path, first, store.Count(), lastPass, std::move(tableRows)});
  }
  if (line.Report) PrintTo(stdout, ReportText(reports, store));
  if (host.Errors > 0) return ExitFailure;

  progress.Step(QStringLiteral("%1 を書き出しています").arg(line.Figure));
  FigureExport figure(state, views);
  Export(figure, line, state.ViewSet);
  return ExitOk;
}

}  // namespace

bool WantsCommandLine(const QStringList& arguments) {
  for (const QString& a : arguments) {
    if (a == QLatin1String("--export") || a.startsWith(QLatin1String("--export=")) ||
        a == QLatin1String("--help") || a == QLatin1String("-h")) {
      return true;
    }
  }
  return false;
}

std::optional<CommandLine> ParseCommandLine(const QStringList& arguments, QString& error) {
  CommandLine line;
  bool dpiGiven = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString option = arguments[i];
    std::optional<QString> inlineValue;
    if (option.startsWith(QLatin1String("--")) && option.contains(u'=')) {
      inlineValue = option.mid(option.indexOf(u'=') + 1);
      option = option.left(option.indexOf(u'='));
    }
    // The value of an option: after "=", or the next argument.
    auto value = [&]() -> std::optional<QString> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    auto number = [&](int low, int high) -> std::optional<int> {
      const std::optional<QString> text = value();
      if (!text) return std::nullopt;
      bool ok = false;
      const int n = text->toInt(&ok);
      if (!ok || n < low || n > high) return std::nullopt;
      return n;
    };

    if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
      line.Help = true;
    } else if (option == QLatin1String("--export")) {
      const std::optional<QString> figure = value();
      if (!figure || figure->isEmpty()) {
        error = QStringLiteral("--export には図のファイル名が要ります");
        return std::nullopt;
      }
      line.Figure = *figure;
    } else if (option == QLatin1String("--views")) {
      const std::optional<int> n = number(1, 3);
      if (!n) {
        error = QStringLiteral("--views は 1, 2, 3 のどれかです");
        return std::nullopt;
      }
      line.Views = *n;
    } else if (option == QLatin1String("--dpi")) {
      const std::optional<int> n = number(1, 9600);
      if (!n) {
        error = QStringLiteral("--dpi は 1 から 9600 までの整数です");
        return std::nullopt;
      }
      line.Dpi = *n;
      dpiGiven = true;
    } else if (option == QLatin1String("--data") || option == QLatin1String("--occurrences")) {
      const bool table = option == QLatin1String("--occurrences");
      const std::optional<QString> path = value();
      if (!path || path->isEmpty()) {
        error = table ? QStringLiteral("--occurrences には出現記録の表のファイル名が要ります")
                      : QStringLiteral("--data には分布データのファイル名が要ります");
        return std::nullopt;
      }
      line.Sources.push_back({*path, table});
    } else if (QString* column = option == QLatin1String("--lat")         ? &line.Latitude
                                 : option == QLatin1String("--lon")       ? &line.Longitude
                                 : option == QLatin1String("--code")      ? &line.GridCode
                                 : option == QLatin1String("--elevation") ? &line.Elevation
                                 : option == QLatin1String("--category")  ? &line.Category
                                                                          : nullptr) {
      const std::optional<QString> name = value();
      if (!name || name->isEmpty()) {
        error = QStringLiteral("%1 には列の名前か番号が要ります").arg(option);
        return std::nullopt;
      }
      *column = *name;
    } else if (option == QLatin1String("--report")) {
      line.Report = true;
    } else if (IsOption(option)) {
      error = QStringLiteral("%1 は知らないオプションです").arg(arguments[i]);
      return std::nullopt;
    } else if (line.Settings.isEmpty()) {
      line.Settings = option;
    } else {
      error = QStringLiteral("設定ファイルは一つだけです: %1").arg(option);
      return std::nullopt;
    }
  }
  if (line.Help) return line;
  if (line.Figure.isEmpty()) {
    error = QStringLiteral("--export FIGURE がありません");
    return std::nullopt;
  }
  if (line.Settings.isEmpty()) {
    error = QStringLiteral("設定ファイル (SETTINGS.ini) がありません");
    return std::nullopt;
  }
  const std::optional<FigureFormat> format = FormatOfName(line.Figure);
  if (!format) {
    error = QStringLiteral("%1: 図の形式は拡張子 .emf .pdf .svg .png で選びます").arg(line.Figure);
    return std::nullopt;
  }
  line.Format = *format;
  if (dpiGiven && line.Format != FigureFormat::Png) {
    error = QStringLiteral("--dpi は PNG の図にだけ使えます");
    return std::nullopt;
  }
  return line;
}

QString CommandLineHelp() {
  return QStringLiteral(
      "使い方: velna [SETTINGS.ini]\n"
      "        velna --export FIGURE [--views 1|2|3] [--dpi N] [--data FILE]...\n"
      "              [--occurrences FILE [--category COLUMN] ...]... [--report] "
      "SETTINGS.ini\n"
      "\n"
      "引数が設定ファイルだけのときは、その設定でウィンドウを開きます。\n"
      "--export を付けると、ウィンドウを開かずに設定ファイルのとおり分布図を作成し、図を\n"
      "FIGURE に書き出して終わります (画面は要りません)。形式は拡張子で決まります:\n"
      "  .emf 拡張メタファイル  .pdf PDF  .svg SVG  .png PNG\n"
      "\n"
      "  --export FIGURE  書き出す図のファイル\n"
      "  --views 1|2|3    1 水平分布図, 2 垂直分布図 (東西・南北), 3 三面図\n"
      "                   (省略時は設定ファイルの表示)\n"
      "  --dpi N          PNG の解像度 (図の大きさは変わりません; 省略時 96)\n"
      "  --data FILE      分布データ。設定ファイルのデータの代わりに読み込み、二つ目からは\n"
      "                   追加読込と同じく後ろに加えます\n"
      "  --occurrences FILE  出現記録の表 (GBIF の occurrence.txt, CSV, TSV)。列は名前から\n"
      "                   推し量り、件数の多い 6 つの値を区分にします。--data と同じく\n"
      "                   一つ目は置き換え、二つ目からは加えます\n"
      "  --lat, --lon, --code, --elevation, --category 列\n"
      "                   表の緯度, 経度, メッシュコード, 標高, 区分の列 (見出しの名前か\n"
      "                   1 から数えた番号)\n"
      "  --report         データファイルごとに、描画した記録の数と描画されなかった行を示します\n"
      "  --help, -h       この説明\n"
      "\n"
      "終了状態: 0 成功, 1 作成または書き出しの失敗 (図は書かれません), 2 引数の誤り。\n"
      "メッセージはウィンドウと同じ言葉で標準エラー出力に出ます。\n"
      "\n"
      "Usage: velna [SETTINGS.ini]\n"
      "       velna --export FIGURE [--views 1|2|3] [--dpi N] [--data FILE]...\n"
      "             [--occurrences FILE [--category COLUMN] ...]... [--report] "
      "SETTINGS.ini\n"
      "\n"
      "With a settings file alone the window opens on it. With --export no window is opened:\n"
      "the map is built as the settings file says and the figure is written to FIGURE, in the\n"
      "format of its extension (.emf .pdf .svg .png); no display is needed.\n"
      "\n"
      "  --export FIGURE  the figure to write\n"
      "  --views 1|2|3    1 horizontal map, 2 the two profiles, 3 all three views\n"
      "                   (default: the views of the settings file)\n"
      "  --dpi N          resolution of a PNG figure (its physical size is kept; default 96)\n"
      "  --data FILE      a data file read instead of the settings file's; further ones are\n"
      "                   appended as the append command does\n"
      "  --occurrences FILE  an occurrence table (a GBIF occurrence.txt, CSV, TSV); columns\n"
      "                   are guessed from their names, the six most frequent values become\n"
      "                   the categories; read in turn with --data (first replaces)\n"
      "  --lat, --lon, --code, --elevation, --category COLUMN\n"
      "                   the table's latitude, longitude, grid-square code, elevation and\n"
      "                   category column (a header name or a number from 1)\n"
      "  --report         per data file, the records plotted and the lines not plotted\n"
      "  --help, -h       this text\n"
      "\n"
      "Exit status: 0 success, 1 the build or the export failed (no figure is written),\n"
      "2 bad arguments. Messages go to stderr in the window's words.\n");
}

void OffscreenForCommandLine() {
  UseHeadlessPlatform();
  qInstallMessageHandler(QuietQtMessages);
}

int RunCommandLine(const QStringList& arguments) {
  QString error;
  const std::optional<CommandLine> line = ParseCommandLine(arguments, error);
  if (!line) {
    PrintError(error);
    PrintError(QStringLiteral("velna --help で使い方を示します (velna --help shows the usage)"));
    return ExitBadArguments;
  }
  if (line->Help) {
    PrintTo(stdout, CommandLineHelp());
    return ExitOk;
  }
  // The one host for the whole run: a message from a failed step and one from a dialog
  // are printed the same way, and either means no figure.
  ConsoleDialogHost host;
  int status = ExitFailure;
  RunGuarded(host, [&] { status = Run(*line, host); });
  return host.Errors > 0 ? ExitFailure : status;
}

}  // namespace velna
