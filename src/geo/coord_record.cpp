#include "geo/coord_record.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "geo/grid_code.h"
#include "geo/number_pieces.h"
#include "platform/convert.h"
#include "platform/plain_decimal.h"

namespace velna {

namespace {

// Snaps one coordinate to the centre of its square of SizeTenths tenths of a second of arc
// (36000 / SizeTenths squares to a degree). Squares are anchored at whole degrees. False when
// the value is too large for the integer arithmetic.
template <std::int32_t SizeTenths>
bool SnapToSquare(double degrees, double& snapped) {
  constexpr std::int32_t kPerDegree = 36000 / SizeTenths;
  static_assert(kPerDegree * SizeTenths == 36000);
  // The south-west corners' offsets q × SizeTenths / 36000 = q / kPerDegree, each the same
  // correctly rounded double the division gives (a lookup for a division, the trade
  // BM_CodeQuotients measures for the codes), and the half size to the centre.
  static constexpr auto kOffsets = [] {
    std::array<double, kPerDegree> table{};
    for (std::int32_t q = 0; q < kPerDegree; ++q)
      table[static_cast<std::size_t>(q)] = static_cast<double>(q * SizeTenths) / 36000;
    return table;
  }();
  constexpr double kHalf = 1.0 / (2 * kPerDegree);
  const auto whole = geo_detail::TruncToInt64(degrees);
  if (!whole) return false;
  const double fraction = degrees - static_cast<double>(*whole);
  // The square of the fraction, trunc(fraction × kPerDegree) of the exact product: the same
  // as its tenths of a second truncated, then divided by the square's size. |q| < kPerDegree.
  const std::int32_t q = geo_detail::TruncExactSmallProduct(fraction, kPerDegree);
  // A negative offset is the positive one negated: the division rounds symmetrically.
  const double offset =
      q >= 0 ? kOffsets[static_cast<std::size_t>(q)] : -kOffsets[static_cast<std::size_t>(-q)];
  snapped = static_cast<double>(*whole) + offset + kHalf;
  return true;
}

// Both squares are found before either value moves: a value too large for the arithmetic
// leaves the point as read.
template <std::int32_t SizeLat, std::int32_t SizeLon>
bool SnapPoint(double& lat, double& lon) {
  double snappedLat, snappedLon;
  const bool latOk = SnapToSquare<SizeLat>(lat, snappedLat);
  if (!SnapToSquare<SizeLon>(lon, snappedLon) || !latOk) return false;
  lat = snappedLat;
  lon = snappedLon;
  return true;
}

// trunc(z / 100) of the exact quotient, as a 64-bit integer; nothing when it does not fit.
// A whole number below 2^53 (the usual elevation) divides as an integer. Other values below
// 2^53: the double quotient is within one of the exact one and the exact remainder decides;
// from 2^53 on every double is a whole number and integer division is exact.
std::optional<std::int64_t> HundredsTowardZero(double z) {
  constexpr double kTwo53 = 9007199254740992.0;
  if (std::fabs(z) < kTwo53) {
    const auto whole = static_cast<std::int64_t>(z);
    if (static_cast<double>(whole) == z) return whole / 100;  // truncates toward zero
    return geo_detail::TruncToInt64(geo_detail::TruncExactQuotient(z, 100));
  }
  const auto whole = geo_detail::TruncToInt64(z);
  if (!whole) return std::nullopt;
  return *whole / 100;
}

}  // namespace

namespace {

// The record read without raising: a field that does not convert gives false with the fault
// and the field's text (which the raising form puts into its error). Both forms share this
// one reading, so they can never disagree on a record.
// With any gridSize above 0 the elevation moves to the middle of its hundred-metre band,
// truncating toward zero (-150 m gives -50 m); false for a value too large for that.
bool PlaceInBand(int gridSize, double& elevation, RecordFault& fault) {
  if (gridSize <= 0) return true;
  const auto band = HundredsTowardZero(elevation);
  constexpr std::int64_t kBandLimit = (INT64_MAX - 50) / 100;
  if (!band || *band > kBandLimit || *band < -kBandLimit) {
    fault = RecordFault::ValueTooLarge;
    return false;
  }
  elevation = static_cast<double>(*band * 100 + 50);
  return true;
}

// The point to the centre of its square of the precision; false (the point as read) for a
// value too large for the arithmetic.
bool Snap(int gridSize, GeoPoint& point, RecordFault& fault) {
  double& lat = point.Lat;
  double& lon = point.Lon;
  // Square sizes in tenths of a second of arc, latitude and longitude.
  bool placed = true;
  switch (gridSize) {
    case 1:
      placed = SnapPoint<300, 450>(lat, lon);
      break;
    case 2:
      placed = SnapPoint<600, 900>(lat, lon);
      break;
    case 5:
      placed = SnapPoint<1500, 2250>(lat, lon);
      break;
    case 10:
      placed = SnapPoint<3000, 4500>(lat, lon);
      break;
    case 12:
      placed = SnapPoint<150, 225>(lat, lon);
      break;
    default:
      break;
  }
  if (!placed) fault = RecordFault::ValueTooLarge;
  return placed;
}

// The common record of plain decimals ("35.681,139.767,40") in one pass over its bytes: the
// fields read as their commas are found. False, with nothing written, for any record that is
// not so plain (blanks, exponents, long fields, a field cut by the 40-character limit, a
// second comma too close to the first, a fourth field, an error): the general reading below
// takes it and gives the same result for a plain record, so this is only the quicker road.
// About a third of the time of the general reading (bench_geo_records, coordinate records).
bool ReadPlainCoordRecord(std::string_view record, double& lat, double& lon, double& elevation,
                          bool& hasElevation) {
  // A plain field has at most 17 characters, so the 40-character limit of the general reading
  // never cuts one.
  double values[3];
  std::size_t ends[3];
  const std::size_t fields = ScanPlainDecimalFields(record, values, ends);
  if (fields < 2) return false;
  hasElevation = fields == 3;
  if (hasElevation && ends[1] - ends[0] - 1 < 3) return false;
  lat = values[0];
  lon = values[1];
  if (hasElevation) elevation = values[2];
  return true;
}

// badField is set exactly when the raising form raises.
bool ReadCoordRecord(std::string_view record, int gridSize, GeoPoint& point, RecordFault& fault,
                     std::optional<std::string_view>& badField) {
  double& lat = point.Lat;
  double& lon = point.Lon;
  double& elevation = point.Elevation;
  constexpr std::size_t npos = std::string_view::npos;
  constexpr std::size_t kFieldLimit = 40;  // only so many characters of a field are read
  const auto bad = [&](RecordFault why, std::string_view field) {
    fault = why;
    badField = field;
    return false;
  };

  double y, x, z = NoElevation;
  bool hasElevation = false;
  if (ReadPlainCoordRecord(record, y, x, z, hasElevation)) {
    lat = y;
    lon = x;
    elevation = z;
    return hasElevation ? PlaceInBand(gridSize, elevation, fault) && Snap(gridSize, point, fault)
                        : Snap(gridSize, point, fault);
  }

  // Without a comma the latitude field is empty and fails to convert.
  const std::size_t firstComma = geo_detail::FindByte(record, ',');
  const std::string_view latField = record.substr(0, firstComma == npos ? 0 : firstComma);
  if (!TryStrToFloat(latField, y)) return bad(RecordFault::BadLatitude, latField);

  const std::string_view rest =
      record.substr(firstComma == npos ? record.size() : firstComma + 1, kFieldLimit);
  const std::size_t secondComma = geo_detail::FindByte(rest, ',');
  // A longitude field of fewer than three characters before a third field is not read as a
  // record at all, so it can never plot with another record's values: nothing is written.
  if (secondComma != npos && secondComma < 3) {
    fault = RecordFault::BadLongitude;
    return false;
  }

  // Each value is written as soon as it is read: a later field that does not convert, or a
  // value too large for the arithmetic below, leaves the earlier ones set.
  lat = y;
  if (secondComma == npos) {
    if (!TryStrToFloat(rest, lon)) return bad(RecordFault::BadLongitude, rest);
    elevation = NoElevation;
  } else {
    const std::string_view lonField = rest.substr(0, secondComma);
    if (!TryStrToFloat(lonField, lon)) return bad(RecordFault::BadLongitude, lonField);
    const std::string_view elevationField =
        record.substr(firstComma + 1 + secondComma + 1, kFieldLimit);
    if (!TryStrToFloat(elevationField, elevation))
      return bad(RecordFault::BadElevation, elevationField);
    if (!PlaceInBand(gridSize, elevation, fault)) return false;
  }
  return Snap(gridSize, point, fault);
}

}  // namespace

bool CoordRecordToPoint(std::string_view record, int gridSize, GeoPoint& point) {
  RecordFault fault = RecordFault::None;
  std::optional<std::string_view> badField;
  if (ReadCoordRecord(record, gridSize, point, fault, badField)) return true;
  if (badField) throw ConvertError(ConvertError::Kind::Float, *badField);
  return false;
}

bool TryCoordRecordToPoint(std::string_view record, int gridSize, GeoPoint& point,
                           RecordFault& fault) {
  std::optional<std::string_view> badField;
  fault = RecordFault::None;
  return ReadCoordRecord(record, gridSize, point, fault, badField);
}

}  // namespace velna
