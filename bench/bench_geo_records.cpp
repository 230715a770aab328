// One million mixed distribution records through the geographic conversions, as one plotting
// pass does: grid-square codes of every length, with elevation suffix and letter, coordinate
// records, and lines that fail or raise a conversion error. Budget: 60 ns per record.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "geo/coord_record.h"
#include "geo/grid_code.h"
#include "geo/number_pieces.h"
#include "platform/convert.h"

namespace {

struct Record {
  std::string text;
  bool coordinates;
};

std::string Digit(std::mt19937& rng, int low, int high) {
  return std::to_string(std::uniform_int_distribution<int>(low, high)(rng));
}

// A grid-square code inside Japan with 6 to 10 digits.
std::string Code(std::mt19937& rng, int digits) {
  std::string code = Digit(rng, 30, 68) + Digit(rng, 22, 54) + Digit(rng, 0, 7) + Digit(rng, 0, 7);
  if (digits == 7) return code + Digit(rng, 1, 4);
  if (digits >= 8) code += Digit(rng, 0, 9) + Digit(rng, 0, 9);
  if (digits >= 9) code += Digit(rng, 1, 5);
  if (digits >= 10) code += Digit(rng, 1, 4);
  return code;
}

std::string Decimal(std::mt19937& rng, double low, double high) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", std::uniform_real_distribution<double>(low, high)(rng));
  return buf;
}

std::vector<Record> MakeRecords(std::size_t count) {
  std::mt19937 rng(20240611);
  std::vector<Record> records;
  records.reserve(count);
  // Shares in thousandths: mostly good records, as in real data; about one line in a hundred
  // fails and fewer than one in a hundred raises a conversion error.
  std::uniform_int_distribution<int> kind(0, 999);
  while (records.size() < count) {
    const int k = kind(rng);
    if (k < 350) {
      records.push_back({Code(rng, 8), false});
    } else if (k < 450) {
      records.push_back({Code(rng, 8) + "." + Digit(rng, 0, 30), false});  // elevation suffix
    } else if (k < 500) {
      records.push_back({Code(rng, 8) + "N." + Digit(rng, 0, 9), false});  // letter N
    } else if (k < 550) {
      records.push_back({Code(rng, 6), false});
    } else if (k < 600) {
      records.push_back({Code(rng, 7), false});
    } else if (k < 670) {
      records.push_back({Code(rng, 9), false});
    } else if (k < 700) {
      records.push_back({Code(rng, 10) + ".1", false});
    } else if (k < 705) {
      records.push_back({Code(rng, 4), false});  // too short: fails
    } else if (k < 710) {
      records.push_back({Code(rng, 10) + "1", false});  // eleven digits: fails
    } else if (k < 850) {
      records.push_back({Decimal(rng, 24, 46) + "," + Decimal(rng, 122, 154), true});
    } else if (k < 990) {
      records.push_back(
          {Decimal(rng, 24, 46) + "," + Decimal(rng, 122, 154) + "," + Digit(rng, 0, 3700), true});
    } else if (k < 992) {
      records.push_back({Decimal(rng, 24, 46) + ",,100", true});  // rejected
    } else if (k < 994) {
      records.push_back({"5339N4512", false});  // the letter stays: raises
    } else if (k < 996) {
      records.push_back({Code(rng, 8) + ".", false});  // no elevation digit: raises
    } else if (k < 998) {
      records.push_back({Code(rng, 8) + "x", false});  // ninth character no digit: raises
    } else {
      records.push_back({Decimal(rng, 24, 46) + ",E139", true});  // raises
    }
  }
  return records;
}

const std::vector<Record>& Records() {
  static const std::vector<Record> records = MakeRecords(1000000);
  return records;
}

// Runs every record of the pass through its conversion, as the plotting loop does (a line
// with a comma is a coordinate record); a conversion error skips the line.
void RunPass(benchmark::State& state, const std::vector<Record>& records) {
  const int gridSize = static_cast<int>(state.range(0));
  const velna::DrawingRange range{122.0, 24.0, 154.0, 46.0};
  std::size_t plotted = 0, errors = 0;
  for (auto _ : state) {
    for (const Record& r : records) {
      velna::GeoPoint point;
      try {
        // As the plotting pass reads them: coordinate records without raising.
        velna::RecordFault fault;
        const bool ok = r.coordinates
                            ? velna::TryCoordRecordToPoint(r.text, gridSize, point, fault)
                            : velna::GridCodeToPoint(r.text, gridSize, range, point, &fault);
        plotted += ok;
        errors += !ok && fault >= velna::RecordFault::BadLatitude &&
                  fault <= velna::RecordFault::BadElevationCode;
        benchmark::DoNotOptimize(point.Lon);
        benchmark::DoNotOptimize(point.Lat);
        benchmark::DoNotOptimize(point.Elevation);
      } catch (const velna::ConvertError&) {
        ++errors;
      }
    }
  }
  // Seconds per record, shown with an SI prefix ("25.3n" is 25.3 ns).
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["plotted"] = static_cast<double>(plotted) / state.iterations();
  state.counters["errors"] = static_cast<double>(errors) / state.iterations();
}

const std::vector<Record>& Filtered(bool coordinates) {
  static const auto pick = [](bool c) {
    std::vector<Record> out;
    for (const Record& r : Records())
      if (r.coordinates == c) out.push_back(r);
    return out;
  };
  static const std::vector<Record> codes = pick(false), coords = pick(true);
  return coordinates ? coords : codes;
}

void BM_MixedRecords(benchmark::State& state) {
  RunPass(state, Records());
}
// The two kinds apart, to see where the time goes. Coordinate records alone: budget 50 ns a
// record (per_record). Pinned to one core and repeated, since other work on the machine
// moves single runs by a fifth: taskset -c 3 ... --benchmark_filter=Coord
// --benchmark_repetitions=10
void BM_CodeRecordsOnly(benchmark::State& state) {
  RunPass(state, Filtered(false));
}
void BM_CoordRecordsOnly(benchmark::State& state) {
  RunPass(state, Filtered(true));
}

// The figures behind two hand-written pieces of the conversions, each measured beside what
// it stands in for, over the same records. Scan: the letter, point and comma searches of
// every record, eight bytes at a time (FindByte:1) or by std::string_view::find (FindByte:0).
void BM_RecordScans(benchmark::State& state) {
  const bool handWritten = state.range(0) != 0;
  for (auto _ : state) {
    for (const Record& r : Records()) {
      const std::string_view text(r.text);
      const char first = r.coordinates ? ',' : 'N';
      const std::size_t a =
          handWritten ? velna::geo_detail::FindByte(text, first) : text.find(first);
      const std::size_t b = handWritten ? velna::geo_detail::FindByte(text, '.') : text.find('.');
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(b);
    }
  }
}

// Quotients: the latitude of a code's first-order and standard squares from the tables the
// conversion uses (Table:1) or by the divisions they hold (Table:0).
void BM_CodeQuotients(benchmark::State& state) {
  static constexpr auto kFirstOrderLat = velna::geo_detail::Quotients<100>(2, 3);
  static constexpr auto kStandardLat = velna::geo_detail::Quotients<10>(1, 120);
  const bool table = state.range(0) != 0;
  const std::vector<Record>& codes = Filtered(false);
  for (auto _ : state) {
    for (const Record& r : codes) {
      const int v12 = velna::geo_detail::TwoDigitValue(r.text[0], r.text[1]);
      const int a7 =
          r.text.size() > 6 && velna::geo_detail::IsAsciiDigit(r.text[6]) ? r.text[6] - '0' : 0;
      if (v12 < 0) continue;
      const double lat = table ? kFirstOrderLat[static_cast<std::size_t>(v12)] +
                                     kStandardLat[static_cast<std::size_t>(a7)]
                               : v12 * 2.0 / 3 + a7 / 120.0;
      benchmark::DoNotOptimize(lat);
    }
  }
}

#define VELNA_GRID_SIZES \
  ArgName("GridSize")    \
      ->Arg(0)           \
      ->Arg(1)           \
      ->Arg(2)           \
      ->Arg(5)           \
      ->Arg(10)          \
      ->Arg(12)          \
      ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_MixedRecords)->VELNA_GRID_SIZES;
BENCHMARK(BM_CodeRecordsOnly)->ArgName("GridSize")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoordRecordsOnly)->ArgName("GridSize")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordScans)->ArgName("FindByte")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeQuotients)->ArgName("Table")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
