// A data file of one million lines, loaded into the record store and plotted into the
// eighteen category series: six headers, grid-square codes of 6 to 10 digits, codes with an
// elevation suffix, coordinate records with and without elevation, comment lines and
// comments after records. Budgets: LoadDataFile 0.5 s, PlotOnMap 0.5 s (median of five),
// and the peak resident memory of the process, with the records loaded and plotted, 500 MB.
//
//   bench_data_records --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chart/series.h"
#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "peak_memory.h"
#include "state/map_state.h"

namespace {

constexpr int kLines = 1'000'000;

std::string Number(std::mt19937& rng, int low, int high) {
  return std::to_string(std::uniform_int_distribution<int>(low, high)(rng));
}

// A grid-square code inside Japan with 6 to 10 digits.
std::string Code(std::mt19937& rng, int digits) {
  std::string code =
      Number(rng, 30, 68) + Number(rng, 22, 54) + Number(rng, 0, 7) + Number(rng, 0, 7);
  if (digits == 7) return code + Number(rng, 1, 4);
  if (digits >= 8) code += Number(rng, 0, 9) + Number(rng, 0, 9);
  if (digits >= 9) code += Number(rng, 1, 4);
  if (digits >= 10) code += Number(rng, 1, 4);
  return code;
}

std::string Decimal(std::mt19937& rng, double low, double high) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", std::uniform_real_distribution<double>(low, high)(rng));
  return buf;
}

// Writes the file line by line (fixed seed), so making it costs no memory worth counting.
std::string MakeDataFile() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velna-bench-data-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "million.grd";
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(19970401);
  std::uniform_int_distribution<int> kind(0, 99);
  const char* const headers[] = {"\x8e\x52\x97\xd1\x82\xcc\x95\x57\x96\x7b ; herbarium",
                                 "Field notes 1998",
                                 "\x8c\xbb\x92\x6e\x92\xb2\x8d\xb8",
                                 "Literature records",
                                 "Photographs ",
                                 "Unconfirmed"};
  for (int i = 0; i < kLines; ++i) {
    if (i % (kLines / 6) == 0 && i / (kLines / 6) < 6) {
      out << headers[i / (kLines / 6)] << "\r\n";
      continue;
    }
    const int k = kind(rng);
    if (k < 30) {
      out << Code(rng, 8);
    } else if (k < 40) {
      out << Code(rng, 6 + k % 5);  // 6 to 10 digits
    } else if (k < 60) {
      out << Code(rng, 8) << "." << Number(rng, 0, 25);
    } else if (k < 75) {
      out << Decimal(rng, 30, 45) << "," << Decimal(rng, 129, 145);
    } else if (k < 88) {
      out << Decimal(rng, 30, 45) << "," << Decimal(rng, 129, 145) << "," << Number(rng, -10, 3000);
    } else if (k < 94) {
      out << Code(rng, 9) << " ;"
          << "\x95\x57\x96\x7b note";  // the blank breaks the code
    } else if (k < 97) {
      out << "; comment line " << i;
    } else {
      out << Decimal(rng, 30, 45) << "," << Decimal(rng, 129, 145) << " ;gps";
    }
    out << "\r\n";
  }
  return path.string();
}

const std::string& DataFile() {
  static const std::string path = MakeDataFile();
  return path;
}

struct Views {
  std::vector<std::unique_ptr<velna::PointSeries>> owned;
  velna::CategoryTable table{};
  Views() {
    for (int k = 1; k <= velna::MaxCategories; ++k)
      for (velna::PointSeries** slot : {&table[k].H, &table[k].W, &table[k].S}) {
        owned.push_back(std::make_unique<velna::PointSeries>(QStringLiteral("series")));
        *slot = owned.back().get();
      }
  }
};

velna::MapState JapanState() {
  velna::MapState state;
  state.LonWest = 122;
  state.LatSouth = 20;
  state.LonEast = 154;
  state.LatNorth = 46;
  state.HeightMax = 4000;
  state.GridSize = 1;
  return state;
}

void BM_LoadDataFile(benchmark::State& state) {
  const QString path = QString::fromStdString(DataFile());
  velna::RecordStore store;
  for (auto _ : state) {
    velna::LoadDataFile(store, path, true);
    benchmark::DoNotOptimize(store.Count());
  }
  state.counters["lines"] = double(store.Count());
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_PlotOnMap(benchmark::State& state) {
  velna::RecordStore store;
  velna::LoadDataFile(store, QString::fromStdString(DataFile()), true);
  velna::MapState map = JapanState();
  Views views;
  for (auto _ : state) velna::PlotOnMap(store, map, views.table, velna::PlotViews{});
  std::size_t points = 0;
  for (const auto& series : views.owned) points += series->Count();
  state.counters["points"] = double(points);
  state.counters["categories"] = map.CategoryCount;
  // The whole process so far, with a million records loaded and plotted.
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_PlotOnMap)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(DataFile()).parent_path(), ignored);
  std::printf("peak resident memory of the whole run: %.1f MB\n", PeakResidentMegabytes());
  return 0;
}
