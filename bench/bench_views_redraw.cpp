// The views of the example settings (three-view layout, window client 1280 x 1000) with
// 1,000,000 coordinate records spread evenly over 129-145 E, 31-45 N in six categories, at
// the precision of the centre of a second-order square.
// Budgets:
//   a redraw of all views (what a scroll or an expose paints): <= 60 ms
//   a precision change (the map build from the settings board, then every view painted):
//     <= 250 ms
//   a scroll repaint of the map over a base map of 10,000,000 points: <= 50 ms
// Run:
//   build/bench/bench_views_redraw --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRadioButton>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "chart/chart.h"
#include "chart/series.h"
#include "example_window.h"
#include "settings/settings_board.h"

namespace {

using velna::Chart;

std::string MakeRecords(int count) {
  std::string text;
  text.reserve(std::size_t(count) * 24 + 64);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lon(129, 145), lat(31, 45), height(0, 3000);
  char line[64];
  const int perCategory = count / 6;
  for (int k = 1; k <= 6; ++k) {
    std::snprintf(line, sizeof line, "category %d\r\n", k);
    text += line;
    for (int i = 0; i < perCategory; ++i) {
      std::snprintf(line, sizeof line, "%.5f,%.5f,%.0f\r\n", lat(random), lon(random),
                    height(random));
      text += line;
    }
  }
  return text;
}

// The example window with the million records, built at the precision of the centre of a
// second-order square.
struct Fixture : ExampleWindow {
  Fixture()
      : ExampleWindow(QStringLiteral("million.grd"), [](const QString& path) {
          QFile file(path);
          file.open(QIODevice::WriteOnly);
          const std::string text = MakeRecords(1000000);
          file.write(text.data(), qint64(text.size()));
        }) {
    board->GScale10->setChecked(true);
    Build();
    area->show();
  }
};

Fixture* g_fixture = nullptr;

void BM_RedrawAllViews(benchmark::State& st) {
  Fixture& f = *g_fixture;
  f.PaintAll();  // the kept pictures made once, as the first paint after a build makes them
  for (auto _ : st) f.PaintAll();
  st.counters["points"] = double(f.CategoryPoints());
}
BENCHMARK(BM_RedrawAllViews)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrecisionChange(benchmark::State& st) {
  Fixture& f = *g_fixture;
  bool fivefold = false;
  for (auto _ : st) {
    // The menu item's work: the board's precision button, the map build, every view painted.
    fivefold = !fivefold;
    (fivefold ? f.board->GScale5 : f.board->GScale10)->setChecked(true);
    f.Build();
    f.PaintAll();
  }
  f.board->GScale10->setChecked(true);
  f.Build();
  st.counters["points"] = double(f.CategoryPoints());
}
BENCHMARK(BM_PrecisionChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The map's lines replaced by 10,000,000 points (coast-like strokes of 500 points); the map
// painted again as a scroll does, nothing in it changed.
void BM_ScrollRepaintWithTenMillionMapPoints(benchmark::State& st) {
  Fixture& f = *g_fixture;
  velna::LineSeries& lines = *f.views->SeriesH0;
  lines.Clear();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> lon(129, 145), lat(31, 45), wiggle(-0.002, 0.002);
  double x = 0, y = 0;
  for (int i = 0; i < 10000000; ++i) {
    if (i % 500 == 0) {
      lines.AddNull();
      x = lon(random);
      y = lat(random);
    }
    x += wiggle(random);
    y += wiggle(random);
    lines.AddXY(x, y, 0);
  }
  Chart& map = *f.views->Chart1;
  QImage image(map.size(), QImage::Format_RGB32);
  map.render(&image);
  for (auto _ : st) map.render(&image);
  st.counters["map points"] = double(lines.Count());
}
BENCHMARK(BM_ScrollRepaintWithTenMillionMapPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    Fixture fixture;
    g_fixture = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    g_fixture = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
