// Reading base maps into the map-line series of the views.
// Budgets: 40,000 coordinate lines 30 ms median; 10 M points (a detailed coast of a whole
// country) 2 s per build, series made anew each time as at the program's first build.
//   bench_views_basemap --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "chart/series.h"
#include "state/map_state.h"
#include "views/map_views.h"

namespace {

// Coast lines, boundaries and both outlines, 40,000 coordinate lines in all, a separator
// after every 200 points of the map.
std::string MakeBaseMap() {
  std::string text;
  text.reserve(40000 * 24);
  char line[64];
  auto section = [&](const char* marker, int lines, double a0, double b0, bool separators) {
    text += marker;
    text += "\r\n";
    for (int i = 0; i < lines; ++i) {
      if (separators && i % 200 == 199) text += ";\r\n";
      std::snprintf(line, sizeof line, "%.6f,%.6f\r\n", a0 + (i % 997) * 0.0123,
                    b0 + (i % 641) * 0.0171);
      text += line;
    }
  };
  section("*H-MAP", 30000, 129.0, 31.0, true);
  section("*G-MAP", 6000, 130.0, 32.0, true);
  section("*WE-PROF", 2000, 129.0, 0.0, false);
  section("*SN-PROF", 2000, 31.0, 0.0, false);
  text += "*END\r\n";
  return text;
}

// 10 M points: coast lines of 9.6 M points (a separator every 500) and boundaries of 0.4 M,
// with 5 decimals as base maps are written.
std::string MakeLargeBaseMap() {
  std::string text;
  text.reserve(std::size_t(10'100'000) * 19);
  char line[64];
  auto section = [&](const char* marker, int points, double a0, double b0) {
    text += marker;
    text += "\r\n";
    for (int i = 0; i < points; ++i) {
      if (i % 500 == 499) text += ";\r\n";
      std::snprintf(line, sizeof line, "%.5f,%.5f\r\n", a0 + (i % 99991) * 0.000173,
                    b0 + (i % 65521) * 0.000191);
      text += line;
    }
  };
  section("*H-MAP", 9'600'000, 129.0, 31.0);
  section("*G-MAP", 400'000, 130.0, 32.0);
  text += "*END\r\n";
  return text;
}

struct Fixture {
  Fixture() : area(new QScrollArea), sheet(new QWidget) {
    area->setWidget(sheet);
    state.CoastColor = 0;
    state.BoundaryColor = 0xA0A0A4;
    state.MapLineWidth = 1;
    state.ViewSet = 3;
    views = std::make_unique<velna::MapViews>(sheet, area.get(), state);
    path = dir.filePath(QStringLiteral("bench.mdt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const std::string text = MakeBaseMap();
    file.write(text.data(), qint64(text.size()));
  }
  QTemporaryDir dir;
  QString path;
  velna::MapState state;
  std::unique_ptr<QScrollArea> area;
  QWidget* sheet;
  std::unique_ptr<velna::MapViews> views;
};

// Made in main, inside the application's lifetime (widgets must go before it does).
Fixture* g_fixture = nullptr;

void BM_DrawMapLines(benchmark::State& st) {
  Fixture& fixture = *g_fixture;
  for (auto _ : st) {
    fixture.views->DrawMapLines(fixture.path, true, true, true, fixture.state);
    benchmark::DoNotOptimize(fixture.views->SeriesH0->Count());
  }
  st.counters["points"] =
      double(fixture.views->SeriesH0->Count() + fixture.views->SeriesW0->Count() +
             fixture.views->SeriesS0->Count());
}
BENCHMARK(BM_DrawMapLines)->Unit(benchmark::kMillisecond);

void BM_DrawMapLines10M(benchmark::State& st) {
  Fixture& fixture = *g_fixture;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("large.mdt"));
  {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const std::string text = MakeLargeBaseMap();
    file.write(text.data(), qint64(text.size()));
  }
  std::size_t points = 0;
  for (auto _ : st) {
    // New views each time: the series start without room, as at the first build.
    st.PauseTiming();
    auto sheet = std::make_unique<QWidget>();
    auto views = std::make_unique<velna::MapViews>(sheet.get(), fixture.area.get(), fixture.state);
    st.ResumeTiming();
    views->DrawMapLines(path, true, true, true, fixture.state);
    points = views->SeriesH0->Count();
    st.PauseTiming();
    views.reset();
    sheet.reset();
    st.ResumeTiming();
  }
  st.counters["points"] = double(points);
}
BENCHMARK(BM_DrawMapLines10M)->Unit(benchmark::kMillisecond)->Iterations(3);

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
