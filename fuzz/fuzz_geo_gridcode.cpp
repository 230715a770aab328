// Grid-square code records from data files: each precision either plots a point inside the
// drawing range, fails, or raises the conversion error; nothing else.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "geo/grid_code.h"
#include "platform/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool southWest : {true, false}) {
    double lon = -1, lat = -1;
    if (velna::GridCodeToCorner(text, southWest, lon, lat)) {
      if (!std::isfinite(lon) || !std::isfinite(lat)) std::abort();
    } else if (lon != -1 || lat != -1) {
      std::abort();  // a failure leaves the outputs alone
    }
  }
  const velna::DrawingRange range{120.0, 20.0, 155.0, 46.0};
  for (int gridSize : {0, 1, 2, 5, 10, 12, 3}) {
    velna::GeoPoint point;
    try {
      if (velna::GridCodeToPoint(text, gridSize, range, point)) {
        if (!(range.LonWest <= point.Lon && point.Lon <= range.LonEast &&
              range.LatSouth <= point.Lat && point.Lat <= range.LatNorth))
          std::abort();
        velna::GridCodeAtPoint(point);
      }
    } catch (const velna::ConvertError&) {
    }
  }
  return 0;
}
