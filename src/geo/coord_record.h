// Coordinate records: "latitude,longitude[,elevation]" in decimal degrees and metres.
#pragma once

#include <string_view>

#include "geo/geo_point.h"
#include "geo/record_fault.h"

namespace velna {

// Reads a record that contains a ",". With gridSize 1, 2, 5, 10 or 12 the point moves to the
// centre of the square of that size holding it; with any gridSize above 0 a given elevation
// moves to the middle of its hundred-metre band. A record without third field gets
// NoElevation. Only 40 characters of the second and third fields are read. No range test.
// A field that does not convert throws ConvertError (so does a record without a comma, or
// with four fields). Returns false, leaving the point unchanged, for a record whose second
// comma stands within the first three characters after the first (e.g. "35.5,,100").
// Otherwise each value is written as soon as it is read (the latitude first, as the record
// holds it): a field that does not convert leaves the fields before it written, and a value
// too large for the arithmetic of the band or the snapping returns false with the values as
// read (not snapped).
bool CoordRecordToPoint(std::string_view record, int gridSize, GeoPoint& point);

// The same reading without raising, for the plotting pass, where a line that fails is only
// reported: false with fault naming the field that did not convert (BadLatitude, BadLongitude,
// BadElevation; BadLongitude also for the second comma too close to the first) or
// ValueTooLarge. The point is written exactly as CoordRecordToPoint writes it.
bool TryCoordRecordToPoint(std::string_view record, int gridSize, GeoPoint& point,
                           RecordFault& fault);

}  // namespace velna
