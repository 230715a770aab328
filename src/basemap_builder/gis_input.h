// Reading GIS files through GDAL/OGR: vector layers (Shapefile, GeoJSON, GeoPackage, KML and
// every other format GDAL reads) as lines in WGS 84 longitude and latitude, and elevation
// models (any raster GDAL reads, a VRT of many tiles included) as terrain outlines.
//
// Every failure throws BuildError with a message that names the file, and where it matters the
// layer and the reference system.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "basemap_builder/base_map_writer.h"
#include "basemap_builder/map_lines.h"

namespace velna::basemap {

class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that does not say what to do (an unknown option, a missing value).
class UsageError : public BuildError {
 public:
  using BuildError::BuildError;
};

struct VectorOptions {
  // A file without a reference system is taken as WGS 84 longitude/latitude only when asked;
  // otherwise it is an error.
  bool AssumeWgs84 = false;
  std::string Layer;  // one layer by name; empty: every layer of the file
  std::string Where;  // an attribute filter in OGR SQL, e.g. "adm0_a3 = 'JPN'"
};

// The lines of a vector file in WGS 84 longitude and latitude: the rings of every area
// feature (kept per feature, for the shared boundaries) and every line.
struct VectorInput {
  std::vector<FeatureRings> Areas;
  std::vector<Polyline> Lines;
  std::size_t Features = 0;
  std::size_t Points = 0;
};

VectorInput ReadVectorFile(const std::string& path, const VectorOptions& options);

// Outline steps in degrees: the standard grid square, 45 seconds of longitude and 30 seconds
// of latitude, unless given. Steps are counted from 0 degrees, so they fall on grid-square
// edges.
struct ProfileSteps {
  double Lon = 45.0 / 3600;
  double Lat = 30.0 / 3600;
};

struct Profiles {
  Outline WestEast;       // per longitude step, the highest elevation of the range
  Outline SouthNorth;     // per latitude step, the highest elevation of the range
  std::size_t Cells = 0;  // cells with an elevation inside the range
  Box Range;              // the range the outlines cover
};

// The highest elevation in each longitude and each latitude step inside range (the models'
// extent when none is given) of one or more elevation models in geographic coordinates.
// Cells without data (the band's no-data value, NaN, or elevations outside -12,000..9,000 m)
// are passed over; steps with no data break the outline.
Profiles ReadElevationModels(const std::vector<std::string>& paths, std::optional<Box> range,
                             ProfileSteps steps, bool assumeWgs84);

}  // namespace velna::basemap
