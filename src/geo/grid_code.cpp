#include "geo/grid_code.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geo/number_pieces.h"
#include "platform/convert.h"

namespace velna {

using geo_detail::IsAsciiDigit;
using geo_detail::ShortPieceToFloat;
using geo_detail::ShortPieceToInt;

bool GridCodeToCorner(std::string_view code, bool southWest, double& lon, double& lat) {
  const std::size_t n = code.size();
  // Short codes are filled with zeros to eight digits; digits beyond the eighth are ignored.
  char digits[8];
  for (std::size_t i = 0; i < 8; ++i) digits[i] = i < n ? code[i] : '0';
  const std::string_view d(digits, 8);
  double v12, v34, v5, v6, v7, v8;
  try {
    v12 = ShortPieceToFloat(d.substr(0, 2));
    v34 = ShortPieceToFloat(d.substr(2, 2));
    v5 = ShortPieceToFloat(d.substr(4, 1));
    v6 = ShortPieceToFloat(d.substr(5, 1));
    v7 = ShortPieceToFloat(d.substr(6, 1));
    v8 = ShortPieceToFloat(d.substr(7, 1));
  } catch (const ConvertError&) {
    return false;
  }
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

// A record with the letter "N" taken out, read in place without copying the record.
class RecordText {
 public:
  RecordText(std::string_view text, std::size_t removed) : text_(text), removed_(removed) {}

  std::size_t size() const {
    return removed_ == std::string_view::npos ? text_.size() : text_.size() - 1;
  }
  char operator[](std::size_t i) const { return i < removed_ ? text_[i] : text_[i + 1]; }

  // Index of the first c, or npos.
  std::size_t find(char c) const {
    if (removed_ == std::string_view::npos) return text_.find(c);
    const std::size_t head = text_.substr(0, removed_).find(c);
    if (head != std::string_view::npos) return head;
    const std::size_t tail = text_.find(c, removed_ + 1);
    return tail == std::string_view::npos ? tail : tail - 1;
  }

 private:
  std::string_view text_;
  std::size_t removed_;
};

}  // namespace

bool GridCodeToPoint(std::string_view record, int gridSize, const DrawingRange& range, double& lon,
                     double& lat, double& elevation) {
  constexpr std::size_t npos = std::string_view::npos;

  // The letter "N" after the digits (at the seventh character or later, behind a digit) is
  // dropped; anywhere else it stays and makes the code fail to convert.
  std::size_t letter = record.find('N');
  if (letter == npos || letter < 6 || !IsAsciiDigit(record[letter - 1])) letter = npos;
  const RecordText text(record, letter);

  // Elevation code: at most two digits after the first ".", in hundreds of metres, placed in
  // the middle of its hundred-metre band. A point in the first character is no suffix.
  std::size_t n = text.size();
  const std::size_t point = text.find('.');
  if (point != npos && point >= 1) {
    char suffix[2];
    std::size_t suffixLength = 0;
    for (std::size_t i = point + 1; i < text.size() && suffixLength < 2; ++i)
      suffix[suffixLength++] = text[i];
    elevation = ShortPieceToInt(std::string_view(suffix, suffixLength)) * 100 + 50;
    n = point;
  } else {
    elevation = NoElevation;
  }

  if (n < 6) return false;

  // The code with "0000" appended: positions 7 to 9 always exist.
  char digits[9];
  const std::size_t copied = std::min<std::size_t>(n, 9);
  if (letter == npos) {
    std::memcpy(digits, record.data(), copied);
  } else {
    for (std::size_t i = 0; i < copied; ++i) digits[i] = text[i];
  }
  std::memset(digits + copied, '0', 9 - copied);
  const std::string_view d(digits, 9);
  const int a7 = ShortPieceToInt(d.substr(6, 1));
  const int a8 = ShortPieceToInt(d.substr(7, 1));
  const int a9 = ShortPieceToInt(d.substr(8, 1));
  const char d9 = digits[8];

  // South-west corner of the second-order square. The latitude is written before the
  // longitude's digits are read, so a bad longitude digit leaves it set, as it does the
  // elevation.
  const double v12 = ShortPieceToFloat(d.substr(0, 2));
  const double v5 = ShortPieceToFloat(d.substr(4, 1));
  double y = v12 * 2 / 3 + v5 / 12;
  lat = y;
  const double v34 = ShortPieceToFloat(d.substr(2, 2));
  const double v6 = ShortPieceToFloat(d.substr(5, 1));
  double x = v34 + 100 + v6 / 8;
  lon = x;

  // Longer codes would take their seventh and eighth digits for something else and land away
  // from the square they name, so they are rejected. Blanks after a 10-digit code are not
  // digits and do no harm: the code is read as the 10-digit code it is.
  if (n > 10) {
    for (std::size_t i = 10; i < n; ++i)
      if (text[i] != ' ') return false;
    n = 10;
  }

  switch (gridSize) {
    case 10:
      y += 1.0 / 24;
      x += 1.0 / 16;
      break;
    case 1:
      if (n < 8 || (n == 9 && d9 == '5')) return false;
      y = y + a7 / 120.0 + 1.0 / 240;
      x = x + a8 / 80.0 + 1.0 / 160;
      break;
    case 2: {
      if (n < 8) return false;
      int row = a7 / 2;
      int column = a8 / 2;
      if (n == 9 && a9 >= 5) {
        // A double-square code carries its row and column itself.
        row = a7;
        column = a8;
      }
      y = y + row / 60.0 + 1.0 / 120;
      x = x + column / 40.0 + 1.0 / 80;
      break;
    }
    case 5: {
      if (n < 7) return false;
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
        return false;
      }
      if (north) y += 1.0 / 24;
      if (east) x += 1.0 / 16;
      y += 1.0 / 48;
      x += 1.0 / 32;
      break;
    }
    case 12:
      if (n < 9 || d9 == '5') return false;
      y += a7 / 120.0;
      x += a8 / 80.0;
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
  return range.LatSouth <= y && y <= range.LatNorth && range.LonWest <= x && x <= range.LonEast;
}

std::string GridCodeAtPoint(double lat, double lon) {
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
