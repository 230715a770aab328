#include "geo/grid_code.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "geo/number_pieces.h"
#include "platform/convert.h"

namespace velna {

using geo_detail::IsAsciiDigit;

namespace {

// A piece of one or two characters of a code read as a decimal number the way StrToFloat
// reads it, without raising: false when it does not convert.
bool TryPieceToFloat(std::string_view piece, double& value) {
  if (piece.size() == 1 && IsAsciiDigit(piece[0])) {
    value = piece[0] - '0';
    return true;
  }
  if (piece.size() == 2) {
    if (const int v = geo_detail::TwoDigitValue(piece[0], piece[1]); v >= 0) {
      value = v;
      return true;
    }
  }
  return TryStrToFloat(piece, value);
}

}  // namespace

bool GridCodeToCorner(std::string_view code, bool southWest, double& lon, double& lat) {
  const std::size_t n = code.size();
  // Short codes are filled with zeros to eight digits; digits beyond the eighth are ignored.
  char digits[8];
  for (std::size_t i = 0; i < 8; ++i) digits[i] = i < n ? code[i] : '0';
  const std::string_view d(digits, 8);
  double v12, v34, v5, v6, v7, v8;
  if (!TryPieceToFloat(d.substr(0, 2), v12) || !TryPieceToFloat(d.substr(2, 2), v34) ||
      !TryPieceToFloat(d.substr(4, 1), v5) || !TryPieceToFloat(d.substr(5, 1), v6) ||
      !TryPieceToFloat(d.substr(6, 1), v7) || !TryPieceToFloat(d.substr(7, 1), v8))
    return false;
  double x = v34 + 100 + v6 / 8 + v8 / 80;
  double y = v12 * 2 / 3 + v5 / 12 + v7 / 120;
  if (!southWest) {
    // Only the first-order, second-order and standard squares have a north-east corner of
    // their own; any other length names the south-west corner either way.
    switch (n) {
      case 4:
        x += 1;
        y += 2.0 / 3;
        break;
      case 6:
        x += 1.0 / 8;
        y += 1.0 / 12;
        break;
      case 8:
        x += 1.0 / 80;
        y += 1.0 / 120;
        break;
      default:
        break;
    }
  }
  lon = x;
  lat = y;
  return true;
}

namespace {

using geo_detail::Quotients;
constexpr auto kFirstOrderLat = Quotients<100>(2, 3);  // positions 1-2 × 2 / 3
constexpr auto kSecondOrderLat = Quotients<10>(1, 12);
constexpr auto kStandardLat = Quotients<10>(1, 120);
constexpr auto kStandardLon = Quotients<10>(1, 80);
constexpr auto kDoubleLat = Quotients<10>(1, 60);
constexpr auto kDoubleLon = Quotients<10>(1, 40);

// A piece of one character, *c, as a digit. Any other single character is no number for
// StrToInt or StrToFloat either (a blank, a sign or a point alone has no digit), so their
// error is raised here directly, in the caller's frame, which keeps the unwinding short.
[[gnu::always_inline]] inline int DigitOrRaise(const char* c, ConvertError::Kind kind) {
  if (!IsAsciiDigit(*c)) throw ConvertError(kind, std::string_view(c, 1));
  return *c - '0';
}

}  // namespace

bool GridCodeToPoint(std::string_view record, int gridSize, const DrawingRange& range,
                     GeoPoint& point, RecordFault* fault) {
  // Only the paths that give no point say why; a point costs nothing more.
  const auto refuse = [fault](RecordFault why) {
    if (fault) *fault = why;
    return false;
  };
  double& lon = point.Lon;
  double& lat = point.Lat;
  double& elevation = point.Elevation;
  constexpr std::size_t npos = std::string_view::npos;
  const char* const s = record.data();

  std::size_t letter = geo_detail::FindByte(record, 'N');
  std::size_t dot = geo_detail::FindByte(record, '.');

  // The letter "N" after the digits (at the seventh character or later, behind a digit) is
  // dropped; anywhere else it stays and makes the code fail to convert. The text is read in
  // place: its character j is s[j] before the letter and s[j + 1] from it on.
  if (letter != npos && (letter < 6 || !IsAsciiDigit(s[letter - 1]))) letter = npos;
  const auto at = [s, letter](std::size_t j) { return j < letter ? s[j] : s[j + 1]; };
  std::size_t n = letter == npos ? record.size() : record.size() - 1;
  if (dot != npos && dot > letter) --dot;  // the letter is never the point itself

  // Elevation code: at most two digits after the first ".", in hundreds of metres, placed in
  // the middle of its hundred-metre band. A point in the first character is no suffix.
  if (dot != npos && dot >= 1) {
    char suffix[2];
    std::size_t length = 0;
    for (std::size_t i = dot + 1; i < n && length < 2; ++i) suffix[length++] = at(i);
    int hundreds;
    if (length == 2) {
      hundreds = geo_detail::TwoDigitValue(suffix[0], suffix[1]);
      // A sign or blank may still convert.
      if (hundreds < 0) hundreds = StrToInt(std::string_view(suffix, 2));
    } else if (length == 1)
      hundreds = DigitOrRaise(suffix, ConvertError::Kind::Integer);
    else
      throw ConvertError(ConvertError::Kind::Integer, std::string_view());
    elevation = hundreds * 100 + 50;
    n = dot;
  } else {
    elevation = NoElevation;
  }

  if (n < 6) return refuse(RecordFault::CodeTooShort);

  // Positions 7 to 9 of the code with "0000" appended. The first six characters are the
  // record's own: the letter, if dropped, stands behind them.
  const char tail[3] = {n > 6 ? at(6) : '0', n > 7 ? at(7) : '0', n > 8 ? at(8) : '0'};
  const int a7 = DigitOrRaise(tail, ConvertError::Kind::Integer);
  const int a8 = DigitOrRaise(tail + 1, ConvertError::Kind::Integer);
  const int a9 = DigitOrRaise(tail + 2, ConvertError::Kind::Integer);
  const char d9 = tail[2];

  // South-west corner of the second-order square. The latitude is written before the
  // longitude's digits are read, so a bad longitude digit leaves it set, as it does the
  // elevation. Two-character pieces that are not two digits (a sign, a blank, a dot) go
  // through StrToFloat, which reads or rejects them.
  const int v12 = geo_detail::TwoDigitValue(s[0], s[1]);
  double y = v12 >= 0 ? kFirstOrderLat[static_cast<std::size_t>(v12)]
                      : StrToFloat(record.substr(0, 2)) * 2 / 3;
  y += kSecondOrderLat[static_cast<std::size_t>(DigitOrRaise(s + 4, ConvertError::Kind::Float))];
  lat = y;
  const int digits34 = geo_detail::TwoDigitValue(s[2], s[3]);
  const double v34 = digits34 >= 0 ? digits34 : StrToFloat(record.substr(2, 2));
  const double v6 = DigitOrRaise(s + 5, ConvertError::Kind::Float);
  double x = v34 + 100 + v6 / 8;
  lon = x;

  // Longer codes would take their seventh and eighth digits for something else and land away
  // from the square they name, so they are rejected. Blanks after a 10-digit code are not
  // digits and do no harm: the code is read as the 10-digit code it is.
  if (n > 10) {
    for (std::size_t i = 10; i < n; ++i)
      if (at(i) != ' ') return refuse(RecordFault::CodeTooLong);
    n = 10;
  }

  switch (gridSize) {
    case 10:
      y += 1.0 / 24;
      x += 1.0 / 16;
      break;
    case 1:
      if (n < 8) return refuse(RecordFault::CodeTooShort);
      if (n == 9 && d9 == '5') return refuse(RecordFault::RejectedNinthDigit);
      y = y + kStandardLat[static_cast<std::size_t>(a7)] + 1.0 / 240;
      x = x + kStandardLon[static_cast<std::size_t>(a8)] + 1.0 / 160;
      break;
    case 2: {
      if (n < 8) return refuse(RecordFault::CodeTooShort);
      int row = a7 / 2;
      int column = a8 / 2;
      if (n == 9 && a9 >= 5) {
        // A double-square code carries its row and column itself.
        row = a7;
        column = a8;
      }
      y = y + kDoubleLat[static_cast<std::size_t>(row)] + 1.0 / 120;
      x = x + kDoubleLon[static_cast<std::size_t>(column)] + 1.0 / 80;
      break;
    }
    case 5: {
      if (n < 7) return refuse(RecordFault::CodeTooShort);
      bool north, east;
      if (n == 7) {
        north = a7 == 3 || a7 == 4;
        east = a7 == 2 || a7 == 4;
      } else if (n == 8 || n == 10 || (n == 9 && a9 >= 1 && a9 <= 4)) {
        north = a7 >= 5;
        east = a8 >= 5;
      } else if (a9 == 5) {
        north = a7 == 3 || a7 == 4;
        east = a8 == 3 || a8 == 4;
      } else {
        return refuse(RecordFault::RejectedNinthDigit);
      }
      if (north) y += 1.0 / 24;
      if (east) x += 1.0 / 16;
      y += 1.0 / 48;
      x += 1.0 / 32;
      break;
    }
    case 12:
      if (n < 9) return refuse(RecordFault::CodeTooShort);
      if (d9 == '5') return refuse(RecordFault::RejectedNinthDigit);
      y += kStandardLat[static_cast<std::size_t>(a7)];
      x += kStandardLon[static_cast<std::size_t>(a8)];
      if (a9 == 3 || a9 == 4) y += 1.0 / 240;
      if (a9 == 2 || a9 == 4) x += 1.0 / 160;
      y += 1.0 / 480;
      x += 1.0 / 320;
      break;
    default:
      break;
  }
  lat = y;
  lon = x;
  if (range.LatSouth <= y && y <= range.LatNorth && range.LonWest <= x && x <= range.LonEast)
    return true;
  return refuse(RecordFault::OutsideRange);
}

std::string GridCodeAtPoint(const GeoPoint& point) {
  const double lon = point.Lon;
  const double lat = point.Lat;
  if (!std::isfinite(lat) || !std::isfinite(lon)) return std::string();
  // a, b, c and d are rounded to double; the digits r and w are truncated from the exact
  // products by ten, so a fraction stored just below a tenth never rounds up into it.
  const double a = lat * 1.5;
  const double p = std::trunc(a);
  const double b = (a - p) * 8;
  const double q = std::trunc(b);
  const double r = geo_detail::TruncExactProduct(b - q, 10);
  const double c = lon - 100;
  const double u = std::trunc(c);
  const double e = (c - u) * 8;
  const double v = std::trunc(e);
  const double w = geo_detail::TruncExactProduct(e - v, 10);
  std::string code;
  for (double part : {p, u, q, v, r, w}) geo_detail::AppendWholeNumber(code, part);
  return code;
}

}  // namespace velna
