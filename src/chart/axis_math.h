// The arithmetic of an axis, free of any drawing: the effective step, where the major grid
// lines fall, where the minor lines fall between them, and the value <-> pixel mapping.
// Chart::Draw uses exactly these functions, so what is tested here is what is drawn.
#pragma once

#include <cmath>
#include <vector>

namespace velna {

// The next value of the series 1, 2, 5, 10, 20, 50 ... times a power of ten that lies strictly
// above step (0.125 -> 0.2, 2/3 -> 1, 1/12 -> 0.1, 500 -> 1000, 0.2 -> 0.5). step > 0.
double NextNiceStep(double step);

// How many labels fit along an axis: length / (labelSize + rnd(labelSize * separation / 100)),
// in whole labels. labelSize is the larger extent (width across, height up) of the labels of
// the axis minimum and maximum; rnd rounds halves to even.
int LabelsThatFit(int axisLengthPx, int labelSizePx, int labelsSeparation);

// The effective step of an axis: increment itself when labelsSeparation <= 0; otherwise
// increment, replaced by NextNiceStep while the label count rnd((maximum - minimum) / step)
// is above LabelsThatFit. The rule counts whether or not the labels are shown.
// An increment <= 0 (or not finite) is replaced first by AutoStep(minimum, maximum).
double EffectiveStep(double minimum, double maximum, double increment, int axisLengthPx,
                     int labelSizePx, int labelsSeparation);

// A step of the 1-2-5 series giving about ten steps over the range (for Increment 0).
double AutoStep(double minimum, double maximum);

// The major grid values: every whole multiple k * step within [minimum, maximum], found by
// counting down from the largest multiple not above the maximum. A tolerance of 1e-9 steps
// keeps multiples that rounding puts a hair outside the range (30 with step 2/3). Ascending.
// Empty when step <= 0, not finite, or the range is empty or reversed.
std::vector<double> MajorGridValues(double minimum, double maximum, double step);

// The minor grid pixels. majorPixels are the pixels of consecutive multiples of the step,
// in value order, including one multiple beyond each end of the axis (so the partial steps
// at the ends are split with the spacing of a full step). Each gap a -> b gets minorCount
// lines at a + rnd(j * (b - a) / (minorCount + 1)), j = 1 .. minorCount; only those within
// [lowPixel, highPixel] are returned, in the order produced.
std::vector<int> MinorGridPixels(const std::vector<int>& majorPixels, int minorCount, int lowPixel,
                                 int highPixel);

// Value -> integer pixel along an axis whose first and last pixels are startPos and endPos.
// Horizontal: startPos + (value - minimum) * (endPos - startPos) / (maximum - minimum),
// rounded (halves to even); inverted counts from endPos. Vertical axes grow upward: the
// maximum lies at startPos (the top) unless inverted. A range without extent maps every value
// to the axis start (the bottom for a vertical axis). Results are limited to +-2^28 pixels so
// far-off values stay drawable integers.
int ValueToPixel(double value, double minimum, double maximum, int startPos, int endPos,
                 bool horizontal, bool inverted);

// ValueToPixel for one axis with the work that does not depend on the value done once, for
// the loops that place millions of points: the same result for every value.
class AxisTransform {
 public:
  AxisTransform(double minimum, double maximum, int startPos, int endPos, bool horizontal,
                bool inverted)
      : minimum_(minimum),
        range_(maximum - minimum),
        length_(static_cast<double>(endPos) - startPos),
        origin_(horizontal == inverted ? endPos : startPos),
        fromEnd_(horizontal == inverted),
        flat_(range_ == 0 || !std::isfinite(range_)) {}

  int operator()(double value) const {
    if (flat_) return static_cast<int>(origin_);
    const double offset = (value - minimum_) * length_ / range_;
    const double pixel = fromEnd_ ? origin_ - offset : origin_ + offset;
    // Rounded to nearest, halves to even, as nearbyint in the default rounding mode: adding
    // and taking away 1.5 * 2^52 leaves the nearest integer for any |pixel| below 2^51.
    if (!(std::fabs(pixel) < kLimit)) return Limited(pixel);
    return static_cast<int>((pixel + kShift) - kShift);
  }

  static constexpr double kLimit = 268435456.0;  // 2^28: results stay within +-2^28

 private:
  static int Limited(double pixel) {
    if (!(pixel > -kLimit)) return -static_cast<int>(kLimit);  // also NaN
    return static_cast<int>(kLimit);
  }
  static constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  double minimum_, range_, length_, origin_;
  bool fromEnd_, flat_;
};

// Pixel -> value, the inverse of ValueToPixel before rounding: horizontal
// minimum + (pixel - startPos) * range / (endPos - startPos); vertical
// maximum - (pixel - startPos) * range / length; inverted axes count from the other end.
// Pixels outside the axis give values outside the range. A zero-length axis gives minimum.
double PixelToValue(int pixel, double minimum, double maximum, int startPos, int endPos,
                    bool horizontal, bool inverted);

}  // namespace velna
