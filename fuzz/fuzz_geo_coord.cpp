// Coordinate records from data files: each precision either gives a finite point, fails, or
// raises the decimal conversion error; nothing else. The quick reading of plain fields gives
// for every field exactly what the C++ library reads in its text.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "geo/coord_record.h"
#include "platform/convert.h"
#include "platform/plain_decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double values[4];
  std::size_t ends[4];
  const std::size_t fields = velna::ScanPlainDecimalFields(text, values, ends);
  for (std::size_t i = 0, start = 0; i < fields; start = ends[i] + 1, ++i) {
    const std::string_view field = text.substr(start, ends[i] - start);
    double library = 0;
    const auto res = std::from_chars(field.data(), field.data() + field.size(), library);
    if (res.ec != std::errc() || res.ptr != field.data() + field.size() ||
        std::memcmp(&library, &values[i], sizeof library) != 0)
      std::abort();
  }
  for (int gridSize : {0, 1, 2, 5, 10, 12, 3}) {
    velna::GeoPoint point;
    try {
      // Plotted or not, whatever the record leaves in the outputs is a finite number: a
      // failed snap keeps the values as read, a rejected record leaves them untouched.
      velna::CoordRecordToPoint(text, gridSize, point);
      if (!std::isfinite(point.Lon) || !std::isfinite(point.Lat) || !std::isfinite(point.Elevation))
        std::abort();
    } catch (const velna::ConvertError& e) {
      if (e.GetKind() != velna::ConvertError::Kind::Float) std::abort();
    }
  }
  return 0;
}
