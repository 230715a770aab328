// Grid-square lines: the grid of the longitude and latitude axes of the views falls on the
// boundaries of the first-order, second-order or standard grid squares, and the elevation
// axes get lines every 500 or 1000 m.
#pragma once

#include "state/map_state.h"

namespace velna {

class Chart;

// Grid-square steps in degrees.
inline constexpr double FirstOrderLatStep = 2.0 / 3.0;    // 40 minutes
inline constexpr double SecondOrderLonStep = 0.125;       // 7.5 minutes
inline constexpr double SecondOrderLatStep = 1.0 / 12.0;  // 5 minutes

// Sets step, minor lines and grid pens of every grid-bearing axis from the grid-line order
// (state.MeshSize), the drawing range and the elevation ceiling. The map and the west-east
// profile are always set up; the south-north profile only when it is built (ViewSet 2
// upright, 3 turned).
void ApplyGridType(const MapState& state, Chart& chart1, Chart& chart2, Chart& chart3);

}  // namespace velna
