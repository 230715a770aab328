/*
 * Turns an axis range and a pixel length into a step, grid lines and positions, from the arguments
 * alone with no state kept. EffectiveStep comes first: it takes the given increment or AutoStep's,
 * then climbs the 1-2-5 series until the count meets LabelsThatFit. MajorGridValues lists the
 * multiples of that step; once the caller has mapped them to pixels, MinorGridPixels divides the
 * gaps.
 */
#include "chart/axis_math.h"

#include <algorithm>
#include <cmath>

#include "platform/convert.h"

namespace velna {

namespace {

constexpr double kStepTolerance = 1e-9;

// 10^k, exact for the negative powers as far as doubles allow (0.1, not 0.1000000000000000055
// times ten).
double PowerOfTen(int k) {
  return k >= 0 ? std::pow(10.0, k) : 1.0 / std::pow(10.0, -k);
}

}  // namespace

double NextNiceStep(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 1.0;
  int k = static_cast<int>(std::floor(std::log10(step)));
  // log10 may land one decade off for values next to a power of ten; start a decade lower.
  for (int decade = k - 1; decade <= k + 2; ++decade) {
    for (double m : {1.0, 2.0, 5.0}) {
      double candidate = decade >= 0 ? m * PowerOfTen(decade) : m / PowerOfTen(-decade);
      // The margin makes a step that rounding left just under a series value count as that value,
      // so 0.2 is passed over and 0.5 returned.
      if (candidate > step * (1 + kStepTolerance)) return candidate;
    }
  }
  return step * 10;
}

int LabelsThatFit(int axisLengthPx, int labelSizePx, int labelsSeparation) {
  int size = std::max(labelSizePx, 1);
  long double gap = static_cast<long double>(size) * labelsSeparation / 100;
  long long unit = size + Nearest(gap);
  if (unit < 1) unit = 1;
  if (axisLengthPx <= 0) return 0;
  return static_cast<int>(axisLengthPx / unit);
}

double AutoStep(double minimum, double maximum) {
  double range = std::fabs(maximum - minimum);
  if (!(range > 0) || !std::isfinite(range)) return 1.0;
  // Starts at least a decade below the answer, as the loop can only climb: a range of 7 starts at
  // 0.01 and stops at 1.
  double step = PowerOfTen(static_cast<int>(std::floor(std::log10(range / 10))) - 1);
  while (range / step > 10.5) step = NextNiceStep(step);
  return step;
}

double EffectiveStep(double minimum, double maximum, double increment, int axisLengthPx,
                     int labelSizePx, int labelsSeparation) {
  double step = increment;
  if (!(step > 0) || !std::isfinite(step)) step = AutoStep(minimum, maximum);
  if (labelsSeparation <= 0) return step;
  double range = std::fabs(maximum - minimum);
  if (!std::isfinite(range)) return step;
  int fit = LabelsThatFit(axisLengthPx, labelSizePx, labelsSeparation);
  // Each pass at least doubles the step, so this ends after a few hundred passes at worst.
  for (int guard = 0; guard < 4000; ++guard) {
    // When 22 labels fit a range of 100, step 1 counts 100, 2 counts 50 and 5 counts 20, so 5 is
    // kept.
    double count = std::nearbyint(range / step);
    if (!(count > fit)) break;
    step = NextNiceStep(step);
  }
  return step;
}

std::vector<double> MajorGridValues(double minimum, double maximum, double step) {
  std::vector<double> values;
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(minimum) || !std::isfinite(maximum) ||
      maximum < minimum)
    return values;
  double top = std::floor(maximum / step + kStepTolerance);
  double bottom = std::ceil(minimum / step - kStepTolerance);
  if (top - bottom > 1e7) return values;  // a step far too small for any surface
  for (double k = top; k >= bottom; k -= 1) values.push_back(k * step);
  std::reverse(values.begin(), values.end());
  return values;
}

std::vector<int> MinorGridPixels(const std::vector<int>& majorPixels, int minorCount, int lowPixel,
                                 int highPixel) {
  std::vector<int> pixels;
  if (minorCount <= 0) return pixels;
  for (std::size_t i = 1; i < majorPixels.size(); ++i) {
    long long a = majorPixels[i - 1];
    long long b = majorPixels[i];
    for (int j = 1; j <= minorCount; ++j) {
      // The gap is signed, as pixels fall while values rise on a vertical axis: 100 to 90 with
      // four minor lines gives 98, 96, 94, 92.
      long long p = a + Nearest(static_cast<long double>(j) * static_cast<long double>(b - a) /
                                (minorCount + 1));
      if (p >= lowPixel && p <= highPixel) pixels.push_back(static_cast<int>(p));
    }
  }
  return pixels;
}

int ValueToPixel(double value, double minimum, double maximum, int startPos, int endPos,
                 bool horizontal, bool inverted) {
  return AxisTransform(minimum, maximum, startPos, endPos, horizontal, inverted)(value);
}

double PixelToValue(int pixel, double minimum, double maximum, int startPos, int endPos,
                    bool horizontal, bool inverted) {
  int length = endPos - startPos;
  if (length == 0) return minimum;
  double range = maximum - minimum;
  double fraction = (static_cast<double>(pixel) - startPos) / length;
  // True for an upright vertical axis and an inverted horizontal one. With values 0 to 10 on
  // vertical pixels 100 to 300, pixel 150 gives 10 - 0.25 * 10 = 7.5.
  bool fromEnd = horizontal == inverted;
  return fromEnd ? maximum - fraction * range : minimum + fraction * range;
}

}  // namespace velna
