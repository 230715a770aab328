// Lines of the horizontal map in longitude and latitude (WGS 84, decimal degrees): the shared
// boundaries of neighbouring polygons, clipping to the drawing range and simplification.
// Pure C++, no GIS library: the readers hand over coordinates already transformed.
#pragma once

#include <cstddef>
#include <vector>

namespace velna::basemap {

struct LonLat {
  double Lon = 0;
  double Lat = 0;
  bool operator==(const LonLat&) const = default;
};

using Polyline = std::vector<LonLat>;

// The rings of one feature (an area such as a prefecture, all its parts and holes).
using FeatureRings = std::vector<Polyline>;

// A rectangle in degrees: west, south, east, north.
struct Box {
  double West = 0;
  double South = 0;
  double East = 0;
  double North = 0;
  bool Contains(const LonLat& p) const {
    return p.Lon >= West && p.Lon <= East && p.Lat >= South && p.Lat <= North;
  }
  // The same box grown on every side by fraction of its width and height.
  Box Grown(double fraction) const;
};

// The edges that two or more features have in common, each written once and joined into
// lines; edges on one feature only (the coast of a prefecture) are dropped. Neighbouring areas
// must share their boundary vertices exactly, as topologically clean data does. Lines break
// where three or more areas meet; a boundary that closes on itself (an enclave) is one ring.
// Lines start in the order their first edge occurs in the input.
std::vector<Polyline> SharedEdges(const std::vector<FeatureRings>& features);

// The pieces of line that lie inside box, cut exactly at its edges (Liang-Barsky per segment).
std::vector<Polyline> ClipToBox(const Polyline& line, const Box& box);

// Douglas-Peucker simplification with a tolerance in metres, measured on a local plane around
// the line's mean latitude. The end points always stay. Iterative, so lines of millions of
// points need no deep stack.
Polyline Simplify(const Polyline& line, double toleranceMetres);

}  // namespace velna::basemap
