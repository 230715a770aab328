// One axis of a chart: range, step, grid pens, labels, and the value <-> pixel mapping of
// the surface it was last drawn on.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "chart/mark.h"

namespace velna {

// A grid or axis-line pen.
// Drawn one pixel wide unless Width says otherwise. Mask is expressed as
// QPainter::RasterOp_SourceAndDestination on engines reporting QPaintEngine::RasterOpModes
// (raster images, the screen, the metafile engine); elsewhere (SVG, PDF) the line is drawn
// plainly. Use opaque colours. SmallDots is a one-on, one-off dash pattern.
struct ChartPen {
  bool Visible = true;
  Colour Color = 0;
  int Width = 1;
  bool SmallDots = false;  // draw every other pixel of the line
  bool Mask = false;       // mask mode: the line's colour ANDed with what lies beneath
};

enum class AxisSide { Bottom, Left, Right, Top };

struct Axis {
  AxisSide Side = AxisSide::Bottom;

  double Minimum = 0;
  double Maximum = 1;
  double Increment = 0;    // the smallest step used; 0 lets the chart choose
  int MinorTickCount = 0;  // minor grid lines between two major lines
  bool Inverted = false;
  bool Visible = true;

  bool Labels = true;  // labels shown
  QFont LabelsFont;
  Colour LabelsColor = 0;
  std::string AxisValuesFormat = "###.#";  // format pattern (platform/convert FormatFloat)
  int LabelsSeparation = 10;               // per cent of the label size between labels; 0: no rule
  bool LabelsOnAxis = true;                // false: a label whose text would reach past an end of
                                           // the axis is left out (its grid line stays)
  int TickLength = 4;  // outward ticks at the major values, in the axis pen's colour

  ChartPen AxisPen;  // the axis line
  ChartPen Grid;     // major grid lines
  ChartPen MinorGrid{false, 0, 1, true, false};

  bool Horizontal() const { return Side == AxisSide::Bottom || Side == AxisSide::Top; }

  // Visible false: no line, ticks, labels or grid, and no room taken; the mapping is still
  // set so series on the axis are placed.
  // Pixel of a value / value of a pixel, on the surface the chart was last drawn on
  // (integer pixels, mapped exactly as points are placed). Inverted axes count from the
  // other end. Pixels outside the axis give values outside the range; nothing is clipped.
  int CalcPosValue(double value) const;
  double CalcPosPoint(int pixel) const;

  // Set by Chart::Draw: the first and last pixel of the axis along its direction (left and
  // right column of the plot area for a horizontal axis, its top and bottom row for a
  // vertical one), in the coordinates of the painter last drawn on.
  int IStartPos = 0;
  int IEndPos = 0;

  // Set by Chart::Draw: the step the grid and labels were drawn with (Increment, widened by
  // the LabelsSeparation rule; see chart/axis_math.h).
  double EffectiveIncrement = 0;
};

}  // namespace velna
