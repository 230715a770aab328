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

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "chart/series.h"
#include "example_window.h"
#include "peak_memory.h"
#include "platform/progress.h"

namespace {

constexpr int kRecords = 16800000;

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

struct Fixture : ExampleWindow {
  Fixture() : ExampleWindow(QStringLiteral("large.grd"), WriteRecords) { area->show(); }
};

Fixture* g_fixture = nullptr;

void BM_BuildLargeFile(benchmark::State& st) {
  Fixture& f = *g_fixture;
  const bool window = st.range(0) != 0;
  for (auto _ : st) {
    f.Build(window ? std::make_shared<Listening>() : nullptr);
    f.PaintAll();
  }
  st.counters["lines"] = double(f.store.Count());
  st.counters["points"] = double(f.CategoryPoints());
  st.counters["file_MB"] = double(QFile(f.dataPath).size()) / (1 << 20);
  st.counters["peak_MB"] = PeakResidentMegabytes();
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
