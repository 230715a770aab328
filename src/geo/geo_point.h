// A point on the map as the conversions give it: longitude first, as the map's x and y.
#pragma once

namespace velna {

// The elevation, in metres, given to a record that carries none.
inline constexpr double NoElevation = 8888.0;

// Decimal degrees east and north, and metres.
struct GeoPoint {
  double Lon = 0;
  double Lat = 0;
  double Elevation = 0;
};

}  // namespace velna
