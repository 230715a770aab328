// One axis of a chart: range, step, grid pens and labels; and where one drawing put it
// (AxisPixels), which together give the value <-> pixel mapping of that drawing.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "chart/axis_math.h"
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
  bool operator==(const ChartPen&) const = default;
};

enum class AxisSide { Bottom, Left, Right, Top };

// Where one drawing put an axis, in the coordinates of the surface drawn on: the first and
// last pixel along its direction (left and right column of the plot area for a horizontal
// axis, its top and bottom row for a vertical one), and the step its grid and labels were
// drawn with (Increment, widened by the LabelsSeparation rule; see chart/axis_math.h).
struct AxisPixels {
  int IStartPos = 0;
  int IEndPos = 0;
  double EffectiveIncrement = 0;
  bool operator==(const AxisPixels&) const = default;
};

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
  bool LabelsOnAxis = true;  // false: a label whose value lies outside the axis is left out
                             // (the labels at its ends stay; the plot area keeps room for them)
  int TickLength = 4;        // outward ticks at the major values, in the axis pen's colour

  ChartPen AxisPen;  // the axis line
  ChartPen Grid;     // major grid lines
  ChartPen MinorGrid{false, 0, 1, true, false};

  bool Horizontal() const { return Side == AxisSide::Bottom || Side == AxisSide::Top; }

  // Visible false: no line, ticks, labels or grid, and no room taken; the mapping is still
  // set so series on the axis are placed.
  // Pixel of a value / value of a pixel on a surface where a drawing put the axis at `at`
  // (integer pixels, mapped exactly as points are placed). Inverted axes count from the
  // other end. Pixels outside the axis give values outside the range; nothing is clipped.
  int CalcPosValue(double value, const AxisPixels& at) const;
  double CalcPosPoint(int pixel, const AxisPixels& at) const;
  // CalcPosValue for many values.
  AxisTransform Transform(const AxisPixels& at) const {
    return AxisTransform(Minimum, Maximum, at.IStartPos, at.IEndPos, Horizontal(), Inverted);
  }

  bool operator==(const Axis&) const = default;
};

}  // namespace velna
