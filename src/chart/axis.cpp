#include "chart/axis.h"

#include "chart/axis_math.h"

namespace velna {

int Axis::CalcPosValue(double value) const {
  return ValueToPixel(value, Minimum, Maximum, IStartPos, IEndPos, Horizontal(), Inverted);
}

double Axis::CalcPosPoint(int pixel) const {
  return PixelToValue(pixel, Minimum, Maximum, IStartPos, IEndPos, Horizontal(), Inverted);
}

}  // namespace velna
