#include "geo/coord_record.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "geo/grid_code.h"
#include "geo/number_pieces.h"
#include "platform/convert.h"

namespace velna {

namespace {

// Snaps one coordinate to the centre of its square: sizeTenths is the square's size in
// tenths of a second of arc, half the half size added, in degrees. Squares are anchored at
// whole degrees. Nothing when the value is too large for the integer arithmetic.
std::optional<double> SnapToSquare(double degrees, std::int32_t sizeTenths, double half) {
  const auto whole = geo_detail::TruncToInt64(degrees);
  if (!whole) return std::nullopt;
  const double fraction = degrees - static_cast<double>(*whole);
  // |fraction| < 1, so the tenths always fit in 32 bits.
  const auto tenths = static_cast<std::int32_t>(geo_detail::TruncExactProduct(fraction, 36000));
  return static_cast<double>(*whole) +
         static_cast<double>(tenths / sizeTenths * sizeTenths) / 36000 + half;
}

// trunc(z / 100) of the exact quotient, as a 64-bit integer; nothing when it does not fit.
// Below 2^53 the double quotient is within one of the exact one and the exact remainder
// decides; from 2^53 on every double is a whole number and integer division is exact.
std::optional<std::int64_t> HundredsTowardZero(double z) {
  constexpr double kTwo53 = 9007199254740992.0;
  if (std::fabs(z) < kTwo53)
    return geo_detail::TruncToInt64(geo_detail::TruncExactQuotient(z, 100));
  const auto whole = geo_detail::TruncToInt64(z);
  if (!whole) return std::nullopt;
  return *whole / 100;  // truncates toward zero
}

}  // namespace

bool CoordRecordToPoint(std::string_view record, int gridSize, double& lat, double& lon,
                        double& elevation) {
  constexpr std::size_t npos = std::string_view::npos;
  constexpr std::size_t kFieldLimit = 40;  // only so many characters of a field are read

  // Without a comma the latitude field is empty and fails to convert.
  const std::size_t firstComma = record.find(',');
  const double y = StrToFloat(record.substr(0, firstComma == npos ? 0 : firstComma));

  const std::string_view rest =
      record.substr(firstComma == npos ? record.size() : firstComma + 1, kFieldLimit);
  const std::size_t secondComma = rest.find(',');
  // A longitude field of fewer than three characters before a third field is not read as a
  // record at all, so it can never plot with another record's values: nothing is written.
  if (secondComma != npos && secondComma < 3) return false;

  // Each value is written as soon as it is read: a later field that does not convert, or a
  // value too large for the arithmetic below, leaves the earlier ones set.
  lat = y;
  if (secondComma == npos) {
    lon = StrToFloat(rest);
    elevation = NoElevation;
  } else {
    lon = StrToFloat(rest.substr(0, secondComma));
    elevation = StrToFloat(record.substr(firstComma + 1 + secondComma + 1, kFieldLimit));
    if (gridSize > 0) {
      // The middle of the hundred-metre band, truncating toward zero (-150 m gives -50 m).
      const auto band = HundredsTowardZero(elevation);
      constexpr std::int64_t kBandLimit = (INT64_MAX - 50) / 100;
      if (!band || *band > kBandLimit || *band < -kBandLimit) return false;
      elevation = static_cast<double>(*band * 100 + 50);
    }
  }

  // Square sizes in tenths of a second of arc and the half sizes in degrees that move the
  // south-west corner to the centre.
  struct Square {
    std::int32_t sizeLat, sizeLon;
    double halfLat, halfLon;
  };
  Square square;
  switch (gridSize) {
    case 1:
      square = {300, 450, 1.0 / 240, 1.0 / 160};
      break;
    case 2:
      square = {600, 900, 1.0 / 120, 1.0 / 80};
      break;
    case 5:
      square = {1500, 2250, 1.0 / 48, 1.0 / 32};
      break;
    case 10:
      square = {3000, 4500, 1.0 / 24, 1.0 / 16};
      break;
    case 12:
      square = {150, 225, 1.0 / 480, 1.0 / 320};
      break;
    default:
      return true;
  }
  // Both squares are found before either value moves: a value too large for the arithmetic
  // leaves the point as read.
  const auto snappedLat = SnapToSquare(lat, square.sizeLat, square.halfLat);
  const auto snappedLon = SnapToSquare(lon, square.sizeLon, square.halfLon);
  if (!snappedLat || !snappedLon) return false;
  lat = *snappedLat;
  lon = *snappedLon;
  return true;
}

}  // namespace velna
