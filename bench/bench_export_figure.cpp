// Exporting the three-view figure of many records: coordinate records (latitude, longitude,
// no elevation) uniform over 129..145 E, 31..45 N in six categories, GridSize 10, with the
// bundled example's base map, into a metafile, PDF, SVG, PNG and the clipboard.
//
//   bench_export_figure --benchmark_filter=Emf/1000000
//   /usr/bin/time -v bench_export_figure --benchmark_filter=Svg/1000000   (peak memory)
//   bench_export_figure --benchmark_filter=WithProgress   (as the window exports: with a
//   progress that hears every step and is never cancelled)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <random>

#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "export/figure_export.h"
#include "platform/dialog_host.h"
#include "views/map_views.h"

namespace {

using namespace velna;

// Holds a complete figure ready to export: the constructor sets the map state, builds the views,
// fills the store with records, plots them and only then makes the exporter over the state and
// views. Each benchmark gets one from FigureOf before its timed loop, so only the exports are
// timed. Members are destroyed in reverse order, so the exporter goes before the views it was
// given, and the views before the state and the scroll area.
struct Figure {
  explicit Figure(int records) : area(new QScrollArea), sheet(new QWidget) {
    // The scroll area takes ownership of the sheet here, which is why sheet stays a plain pointer
    // that is not deleted.
    area->setWidget(sheet);
    area->resize(792, 581);
    state.LonWest = 128;
    state.LonEast = 146;
    state.LatSouth = 30;
    state.LatNorth = 46;
    state.HeightMax = 3800;
    state.LatLonRatio = 1.2208;
    state.ViewSet = 3;
    state.Magnification = 1;
    state.FitToWidth = true;
    state.GridSize = 10;
    state.MeshSize = 1;
    state.MeshColor = 0xFFFF00;
    state.BoundaryColor = 0xA0A0A4;
    state.MapLineWidth = 1;
    const int styles[] = {1, 2, 0, 7, 3, 5};  // the example's six marks
    // Categories count from 1 and the array from 0, so MaxCategories may not exceed the six styles
    // listed.
    for (int k = 1; k <= MaxCategories; ++k) {
      state.CategoryMarks[k].Style = styles[k - 1];
      state.CategoryMarks[k].Size = 4;
    }
    views = std::make_unique<MapViews>(sheet, area.get(), state);
    // The table has to be filled before ClearDotMaps and PlotOnMap receive it below.
    views->FillCategoryTable(categories);
    views->ReplaceMaps(state, QSize(792, 600), QStringLiteral("日本の植物分布"));
    views->SetGridType(state);
    views->DrawMapLines(QStringLiteral(VELNA_EXAMPLES "/japan.mdt"), true, true, false, state);
    ClearDotMaps(state, categories);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lon(129, 145), lat(31, 45);
    char line[64];
    for (int k = 1; k <= 6; ++k) {
      store.Append(QByteArray("Category ") + QByteArray::number(k));
      // Category k takes records k - 1, k + 5 and so on, so the six shares add up to the count
      // asked for: of 1,000,000, the first four get 166,667 and the last two 166,666.
      for (int i = k - 1; i < records; i += 6) {
        // Latitude is drawn in a statement of its own because C++ leaves the order of evaluating
        // arguments open; two draws inside one call could swap between compilers and change the
        // data.
        const double y = lat(random);
        // At most 18 characters, as in "45.00000,145.00000", so the buffer is ample and n is the
        // exact length of the text.
        const int n = std::snprintf(line, sizeof line, "%.5f,%.5f", y, lon(random));
        store.Append(QByteArrayView(line, n));
      }
    }
    PlotOnMap(store, state, categories, PlotViews{});
    exporter = std::make_unique<FigureExport>(state, *views);
  }
  std::unique_ptr<QScrollArea> area;
  QWidget* sheet;
  MapState state;
  CategoryTable categories{};
  RecordStore store;
  std::unique_ptr<MapViews> views;
  std::unique_ptr<FigureExport> exporter;
};

// One figure at a time, kept between the benchmarks of the same size.
Figure& FigureOf(int records) {
  static std::unique_ptr<Figure> figure;
  // No benchmark asks for -1 records, so the first call builds a figure.
  static int made = -1;
  if (made != records) {
    // Frees the old figure before the next is built, so two are not in memory together. References
    // returned earlier for another size end here.
    figure.reset();
    figure = std::make_unique<Figure>(records);
    made = records;
  }
  return *figure;
}

QString Target(const char* name) {
  // Made on the first call and removed with its files at exit. A name gives the same path each
  // time, so repeated exports write to the same file.
  static QTemporaryDir dir;
  return dir.filePath(QString::fromLatin1(name));
}

void Report(benchmark::State& state, const QString& path) {
  // Millions of bytes, not MiB, read after the loop from the last export. A file that does not
  // exist counts as 0.
  state.counters["MB"] = double(QFile(path).size()) / 1e6;
}

void Emf(benchmark::State& state) {
  Figure& f = FigureOf(int(state.range(0)));
  for (auto _ : state) f.exporter->Save3DChart(Target("f.emf"));
  Report(state, Target("f.emf"));
}

void Png(benchmark::State& state) {
  Figure& f = FigureOf(int(state.range(0)));
  const int dpi = int(state.range(1));
  for (auto _ : state) f.exporter->SaveFigurePng(Target("f.png"), dpi);
  Report(state, Target("f.png"));
}

void EmfAndPng(benchmark::State& state) {
  Figure& f = FigureOf(int(state.range(0)));
  for (auto _ : state) {
    f.exporter->Save3DChart(Target("f.emf"));
    // No dpi is passed, so the exporter's default resolution applies, unlike in Png.
    f.exporter->SaveFigurePng(Target("f.png"));
  }
}

void Pdf(benchmark::State& state) {
  Figure& f = FigureOf(int(state.range(0)));
  for (auto _ : state) f.exporter->SaveFigurePdf(Target("f.pdf"));
  Report(state, Target("f.pdf"));
}

void PdfAndPng(benchmark::State& state) {
  Figure& f = FigureOf(int(state.range(0)));
  for (auto _ : state) {
    f.exporter->SaveFigurePdf(Target("f.pdf"));
    f.exporter->SaveFigurePng(Target("f.png"));
  }
}

void Svg(benchmark::State& state) {
  Figure& f = FigureOf(int(state.range(0)));
  for (auto _ : state) f.exporter->SaveFigureSvg(Target("f.svg"));
  Report(state, Target("f.svg"));
}

// The copy, then a program asking for the SVG, as a drawing program pasting does.
void ClipboardCopy(benchmark::State& state) {
  Figure& f = FigureOf(int(state.range(0)));
  for (auto _ : state) {
    f.exporter->CopyEMFItemClick();
    // Asking for the data inside the loop means that any rendering put off until a paste is timed
    // too.
    const QByteArray svg =
        QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml"));
    benchmark::DoNotOptimize(svg.constData());
  }
}

// The same exports with a progress, as the window makes them: 0 EMF + PNG, 1 PDF + PNG, 2 SVG,
// 3 the clipboard copy. The progress counts the reports and never cancels.
void WithProgress(benchmark::State& state) {
  // The first argument is the kind of export here, so the record count is the second, the reverse
  // of Png.
  Figure& f = FigureOf(int(state.range(1)));
  ScriptedDialogHost host;
  // The host lives only as long as this call, while the exporter stays in the kept figure; the
  // pointer is therefore cleared after the loop.
  f.exporter->ProgressHost = &host;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        f.exporter->Save3DChart(Target("f.emf"));
        f.exporter->SaveFigurePng(Target("f.png"));
        break;
      case 1:
        f.exporter->SaveFigurePdf(Target("f.pdf"));
        f.exporter->SaveFigurePng(Target("f.png"));
        break;
      case 2:
        f.exporter->SaveFigureSvg(Target("f.svg"));
        break;
      default: {
        f.exporter->CopyEMFItemClick();
        const QByteArray svg =
            QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml"));
        benchmark::DoNotOptimize(svg.constData());
        break;
      }
    }
  }
  f.exporter->ProgressHost = nullptr;
  // The host counts over all iterations, so the division gives the reports of one export.
  state.counters["reports"] = double(host.ProgressAdvances) / double(state.iterations());
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Emf)->Apply(Sizes);
// Lists its own arguments because it needs pairs of record count and dpi, which Sizes does not
// supply.
BENCHMARK(Png)
    ->Args({100000, 96})
    ->Args({1000000, 96})
    ->Args({1000000, 300})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EmfAndPng)->Apply(Sizes);
BENCHMARK(Pdf)->Apply(Sizes);
BENCHMARK(PdfAndPng)->Apply(Sizes);
BENCHMARK(Svg)->Apply(Sizes);
BENCHMARK(ClipboardCopy)->Apply(Sizes);
BENCHMARK(WithProgress)
    ->ArgsProduct({{0, 1, 2, 3}, {1000000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Runs while app is alive, since the figures are built from widgets and the copy uses the
  // clipboard.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
