// An occurrence download of one million rows and 200 columns (tab-separated UTF-8 with a
// Darwin Core header, most columns short or empty as in real downloads, 40 species), read
// with the guessed columns and turned into data lines for the six most frequent species.
// Budget: 3 s per reading, and at most 100 MB of memory above the data lines it gives (the
// store's share), measured as the growth of the peak resident memory over the reading.
//
//   bench_importers_occurrences --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "importers/occurrence_table.h"
#include "peak_memory.h"

namespace {

constexpr int kRows = 1'000'000;
constexpr int kColumns = 200;

std::string MakeTable() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("velna-bench-occurrences-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "occurrence.txt";
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(20240101);
  // The header: the terms the reader looks for among 200 columns.
  out << "gbifID\tcatalogNumber\tscientificName\tspecies\tdecimalLatitude\tdecimalLongitude"
         "\televation\tminimumElevationInMeters\tmaximumElevationInMeters\tverbatimElevation";
  for (int c = 10; c < kColumns; ++c) out << "\tcolumn" << c;
  out << "\n";
  const char* const fillers[] = {"",          "",      "",           "PRESERVED_SPECIMEN",
                                 "CC_BY_4_0", "JP",    "2001-05-01", "Tokyo",
                                 "",          "WGS84", "",           "1",
                                 "present"};
  std::uniform_int_distribution<int> species(0, 39);
  std::uniform_int_distribution<int> filler(0, int(std::size(fillers)) - 1);
  std::uniform_real_distribution<double> lat(30, 45), lon(129, 145);
  std::uniform_int_distribution<int> metres(0, 3000), kind(0, 19);
  char number[32];
  for (int r = 0; r < kRows; ++r) {
    const int s = species(rng);
    out << 1000000 + r << "\tTNS-" << r << "\tGenus" << s << " species" << s << " Author\t"
        << "Genus" << s << " species" << s << '\t';
    const int k = kind(rng);
    if (k == 0) {
      out << "\t\t";  // no coordinates
    } else {
      std::snprintf(number, sizeof number, "%.5f\t%.5f\t", lat(rng), lon(rng));
      out << number;
    }
    if (k < 10) {
      out << metres(rng) << "\t\t\t";
    } else if (k < 15) {
      const int low = metres(rng);
      out << '\t' << low << '\t' << low + 150 << '\t' << low << "-" << low + 150 << " m";
    } else {
      out << "\t\t\t";
    }
    for (int c = 10; c < kColumns; ++c) out << '\t' << fillers[filler(rng)];
    out << '\n';
  }
  return path.string();
}

const std::string& Table() {
  static const std::string path = MakeTable();
  return path;
}

void BM_ImportOccurrences(benchmark::State& state) {
  const QString path = QString::fromStdString(Table());
  // The file was just written, so it is in the page cache for every repetition alike.
  static const double before = PeakResidentMegabytes();  // before the first reading
  velna::OccurrenceData data;
  for (auto _ : state) {
    data = {};
    data = velna::ImportOccurrences(path);
    benchmark::DoNotOptimize(data.Text.data());
  }
  const double lines = double(data.Text.size()) / (1024.0 * 1024.0);
  state.counters["records"] = double(data.RecordCount);
  state.counters["skipped"] = double(data.Skipped.size());
  state.counters["file_MB"] = double(std::filesystem::file_size(Table())) / (1024.0 * 1024.0);
  state.counters["lines_MB"] = lines;
  // The first repetition sets the peak; later ones reuse what it freed. What the reading
  // needs beyond the lines it hands to the store:
  state.counters["above_lines_MB"] = PeakResidentMegabytes() - before - lines;
}
BENCHMARK(BM_ImportOccurrences)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(Table()).parent_path(), ignored);
  std::printf("peak resident memory of the whole run: %.1f MB\n", PeakResidentMegabytes());
  return 0;
}
