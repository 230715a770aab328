/*
 * Passes the axis's own range, side and direction, with one drawing's pixel ends, to the shared
 * mapping functions of axis_math.
 */
#include "chart/axis.h"

#include "chart/axis_math.h"

namespace velna {

int Axis::CalcPosValue(double value, const AxisPixels& at) const {
  return ValueToPixel(value, Minimum, Maximum, at.IStartPos, at.IEndPos, Horizontal(), Inverted);
}

double Axis::CalcPosPoint(int pixel, const AxisPixels& at) const {
  return PixelToValue(pixel, Minimum, Maximum, at.IStartPos, at.IEndPos, Horizontal(), Inverted);
}

}  // namespace velna
