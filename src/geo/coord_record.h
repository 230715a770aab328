// Coordinate records: "latitude,longitude[,elevation]" in decimal degrees and metres.
#pragma once

#include <string_view>

namespace velna {

// Reads a record that contains a ",". With gridSize 1, 2, 5, 10 or 12 the point moves to the
// centre of the square of that size holding it and the elevation to the middle of its
// hundred-metre band. No range test. A field that does not convert throws ConvertError; a
// record whose second comma stands within the first three characters after the first is
// rejected (returns false) without touching the outputs' meaning for plotting.
bool CoordRecordToPoint(std::string_view record, int gridSize, double& lat, double& lon,
                        double& elevation);

}  // namespace velna
