#include "views/grid_lines.h"

#include "chart/chart.h"

namespace velna {

namespace {

enum class GridPen { Off, Dotted, Solid };

// One axis' step, major grid pen and minor lines (0: minor grid hidden).
void SetLines(Axis& axis, double step, GridPen grid, int minor) {
  axis.Increment = step;
  axis.Grid.Visible = grid != GridPen::Off;
  axis.Grid.SmallDots = grid == GridPen::Dotted;
  axis.MinorGrid.Visible = minor > 0;
  if (minor > 0) axis.MinorTickCount = minor;
}

void SolidGridPens(Axis& axis, Colour mesh) {
  axis.Grid.Color = mesh;
  axis.Grid.SmallDots = false;
  axis.Grid.Visible = true;
  axis.MinorGrid.Color = mesh;
}

// Spans compared in long double: a span of exactly 1.4 degrees of latitude or 2 degrees of
// longitude counts as narrow.
bool LatSpanWide(const MapState& s) {
  return static_cast<long double>(s.LatNorth) - s.LatSouth > 1.4L;
}
bool LonSpanWide(const MapState& s) {
  return static_cast<long double>(s.LonEast) - s.LonWest > 2;
}

// The longitude axis of a profile, and of the map with wide taken from both spans.
void LongitudeLines(Axis& axis, int meshSize, bool wide) {
  switch (meshSize) {
    case 0:
      SetLines(axis, 1, GridPen::Off, 0);
      break;
    case 1:
      SetLines(axis, 1, GridPen::Dotted, 0);
      break;
    case 2:
      if (wide) {
        SetLines(axis, 1, GridPen::Solid, 7);
      } else {
        SetLines(axis, SecondOrderLonStep, GridPen::Solid, 0);
      }
      break;
    case 3:
      SetLines(axis, SecondOrderLonStep, GridPen::Solid, 9);
      break;
    default:
      break;
  }
}

// stepWithoutLines: the latitude step when no lines are drawn (1 on the map, 2/3 on the
// profile).
void LatitudeLines(Axis& axis, int meshSize, bool wide, double stepWithoutLines) {
  switch (meshSize) {
    case 0:
      SetLines(axis, stepWithoutLines, GridPen::Off, 0);
      break;
    case 1:
      SetLines(axis, FirstOrderLatStep, GridPen::Dotted, 0);
      break;
    case 2:
      if (wide) {
        SetLines(axis, FirstOrderLatStep, GridPen::Solid, 7);
      } else {
        SetLines(axis, SecondOrderLatStep, GridPen::Solid, 0);
      }
      break;
    case 3:
      SetLines(axis, SecondOrderLatStep, GridPen::Solid, 9);
      break;
    default:
      break;
  }
}

void ElevationLines(Axis& axis, const MapState& s) {
  switch (s.MeshSize) {
    case 0:
      SetLines(axis, 500, GridPen::Off, 0);
      break;
    case 1:
    case 2:
      SetLines(axis, 1000, GridPen::Solid, 1);
      break;
    case 3:
      SetLines(axis, 500, GridPen::Solid, 4);
      break;
    default:
      break;
  }
  // Low ceilings: a line every 500 m and nothing between.
  if (s.MeshSize > 0 && s.HeightMax < 2001) {
    axis.Increment = 500;
    axis.MinorGrid.Visible = false;
  }
}

void SetUpMap(const MapState& s, Chart& c) {
  for (Axis* axis : {&c.BottomAxis, &c.LeftAxis}) {
    axis->Grid.Color = s.MeshColor;
    axis->Grid.Visible = true;
    axis->Grid.SmallDots = false;
    axis->MinorGrid.Color = s.MeshColor;
    axis->MinorGrid.SmallDots = true;
    axis->MinorGrid.Visible = true;
    axis->LabelsOnAxis = false;
  }
  c.BottomAxis.Increment = 1;
  c.LeftAxis.TickLength = 3;
  const bool wide = LatSpanWide(s) && LonSpanWide(s);
  LongitudeLines(c.BottomAxis, s.MeshSize, wide);
  LatitudeLines(c.LeftAxis, s.MeshSize, wide, 1);
  if (s.MeshSize == 0) c.BottomAxis.TickLength = 3;
}

void SetUpWestEast(const MapState& s, Chart& c) {
  c.BottomAxis.AxisPen.Visible = true;
  c.BottomAxis.AxisPen.Width = 2;
  c.LeftAxis.AxisPen.Visible = true;
  c.LeftAxis.AxisPen.Width = 1;
  SolidGridPens(c.BottomAxis, s.MeshColor);
  SolidGridPens(c.LeftAxis, s.MeshColor);
  c.BottomAxis.Increment = 1;
  c.LeftAxis.Increment = 500;
  LongitudeLines(c.BottomAxis, s.MeshSize, LonSpanWide(s));
  ElevationLines(c.LeftAxis, s);
}

// latitude and elevation are the axes of the south-north profile in its current layout.
void SetUpSouthNorth(const MapState& s, Axis& latitude, Axis& elevation) {
  latitude.Visible = true;
  latitude.AxisPen.Width = 2;
  latitude.Increment = FirstOrderLatStep;
  elevation.AxisPen.Width = 1;
  elevation.Increment = 500;
  SolidGridPens(latitude, s.MeshColor);
  SolidGridPens(elevation, s.MeshColor);
  LatitudeLines(latitude, s.MeshSize, LatSpanWide(s), FirstOrderLatStep);
  ElevationLines(elevation, s);
}

}  // namespace

void ApplyGridType(const MapState& state, Chart& chart1, Chart& chart2, Chart& chart3) {
  SetUpMap(state, chart1);
  SetUpWestEast(state, chart2);
  if (state.ViewSet == 2) {
    // Upright: latitude across, elevation up.
    chart3.TopAxis.Visible = false;
    chart3.RightAxis.Visible = false;
    chart3.LeftAxis.Visible = true;
    SetUpSouthNorth(state, chart3.BottomAxis, chart3.LeftAxis);
  } else if (state.ViewSet == 3) {
    // Turned beside the map: elevation across (inverted), latitude on the right axis.
    chart3.LeftAxis.Visible = false;
    chart3.TopAxis.Visible = false;
    chart3.RightAxis.Visible = true;
    chart3.BottomAxis.AxisPen.Visible = true;
    SetUpSouthNorth(state, chart3.RightAxis, chart3.BottomAxis);
  }
}

}  // namespace velna
