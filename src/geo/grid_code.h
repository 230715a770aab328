// Japanese regional grid-square codes: the first-, second- and third-order squares and the
// half squares of JIS X 0410, and the double and fivefold squares. Texts are CP932 bytes.
#pragma once

#include <string>
#include <string_view>

#include "geo/geo_point.h"
#include "geo/record_fault.h"

namespace velna {

// The drawing range, decimal degrees; all four edges inclusive.
struct DrawingRange {
  double LonWest = 0;
  double LatSouth = 0;
  double LonEast = 0;
  double LatNorth = 0;
};

// South-west corner (southWest true) or north-east corner of the square a code names
// (4, 6 or 8 digits; other lengths give the south-west corner either way).
// Returns false on a code that does not convert; lon and lat are then left unchanged.
bool GridCodeToCorner(std::string_view code, bool southWest, double& lon, double& lat);

// One code record (code, optional "N", optional "." and elevation code in hundreds of
// metres) to the plotted point for the precision gridSize (0, 1, 2, 5, 10, 12). Returns true
// when a point was produced and lies inside range. point.Elevation is written before any
// failure is reported; point.Lon and point.Lat whenever the code has at least 6 digits. A
// malformed digit (or a "." with no digit behind it) throws ConvertError; point.Lat is already
// written when the digit is one of the longitude's (positions 3, 4 and 6). Codes of 11 or more
// digits (after the letter and suffix are removed) are rejected: false, with the point at the
// south-west corner of the second-order square; blanks after a 10-digit code are ignored.
// When it returns false and fault is given, *fault says why (too short for the precision, too
// long, a rejected ninth digit, outside the range).
bool GridCodeToPoint(std::string_view record, int gridSize, const DrawingRange& range,
                     GeoPoint& point, RecordFault* fault = nullptr);

// The standard (third-order, 8-digit for Japan) grid-square code of the square holding the
// point, as shown in the pointer read-out. Each part is written without leading zeros, so a
// point south of 6.67 degrees gives seven digits. Empty for a point that is not finite. The
// elevation plays no part.
std::string GridCodeAtPoint(const GeoPoint& point);

}  // namespace velna
