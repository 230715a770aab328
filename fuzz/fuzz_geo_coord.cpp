// Coordinate records from data files: each precision either gives a finite point, fails, or
// raises the decimal conversion error; nothing else.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "geo/coord_record.h"
#include "platform/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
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
