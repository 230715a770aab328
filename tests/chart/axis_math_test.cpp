#include "chart/axis_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velna {
namespace {

TEST(NextNiceStep, StepsUpTheOneTwoFiveSeries) {
  struct Case {
    double step, next;
  } cases[] = {
      {0.125, 0.2}, {2.0 / 3.0, 1.0}, {1.0 / 12.0, 0.1},
      {500, 1000},  {0.0125, 0.02},   {1.0 / 120.0, 0.01},
      {1, 2},       {2, 5},           {5, 10},
      {0.2, 0.5},   {0.5, 1},         {0.1, 0.2},
      {1000, 2000}, {7, 10},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NextNiceStep(c.step), c.next) << c.step;
}

TEST(LabelsThatFit, SeparationIsRoundedToAPixelHalvesToEven) {
  EXPECT_EQ(LabelsThatFit(600, 30, 10), 600 / 33);
  EXPECT_EQ(LabelsThatFit(600, 30, 1), 600 / 30);   // 0.3 px rounds away
  EXPECT_EQ(LabelsThatFit(600, 25, 2), 600 / 25);   // 0.5 px rounds to even 0
  EXPECT_EQ(LabelsThatFit(600, 15, 10), 600 / 17);  // 1.5 px rounds to even 2
  EXPECT_EQ(LabelsThatFit(600, 15, 40), 600 / 21);  // 6 px
  EXPECT_EQ(LabelsThatFit(0, 15, 40), 0);
}

TEST(EffectiveStep, WidensOnlyWhileTheLabelsDoNotFit) {
  struct Case {
    double min, max, increment;
    int length, labelSize, separation;
    double expected;
  } cases[] = {
      // One widening each: the label count after it fits.
      {0, 10, 0.125, 79 * 10, 10, 0, 0.125},           // no rule without a separation
      {0, 10, 0.125, 79 * 10, 10, 1, 0.2},             // 80 labels, 79 fit; 50 do
      {0, 10, 0.125, 80 * 10, 10, 1, 0.125},           // 80 labels fit
      {30, 46, 2.0 / 3.0, 23 * 15, 15, 1, 1.0},        // 24 labels, 23 fit; 16 do
      {30, 46, 2.0 / 3.0, 24 * 15, 15, 1, 2.0 / 3.0},  // all 24 fit
      {30, 31, 1.0 / 12.0, 11 * 15, 15, 1, 0.1},       // 12 labels, 11 fit; 10 do
      {0, 3800, 500, 7 * 21, 15, 40, 1000},            // 8 labels (7.6 rounded), 7 fit
      {0, 3800, 500, 8 * 21, 15, 40, 500},
      // Several widenings: 144 labels of 0.125 over 18 degrees, 19 fit -> 1.
      {128, 146, 0.125, 594, 30, 1, 1.0},
      // Nothing fits at all: widened until the count rounds to zero labels (0.5 -> 0).
      {0, 10, 1, 0, 10, 10, 20},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(EffectiveStep(c.min, c.max, c.increment, c.length, c.labelSize, c.separation),
                     c.expected)
        << c.min << ".." << c.max << " step " << c.increment << " length " << c.length;
}

TEST(EffectiveStep, ZeroIncrementChoosesAStep) {
  double step = EffectiveStep(0, 100, 0, 1000, 10, 0);
  EXPECT_GT(step, 0);
  EXPECT_LE(100 / step, 11);
  EXPECT_GT(EffectiveStep(5, 5, 0, 1000, 10, 10), 0);  // a range without extent
}

TEST(MajorGridValues, WholeMultiplesWithinTheRange) {
  std::vector<double> lon = MajorGridValues(128, 146, 1);
  ASSERT_EQ(lon.size(), 19u);
  EXPECT_EQ(lon.front(), 128);
  EXPECT_EQ(lon.back(), 146);

  // 2/3 of a degree: 30 and 46 are multiples only up to rounding, and must not be lost.
  std::vector<double> lat = MajorGridValues(30, 46, 2.0 / 3.0);
  ASSERT_EQ(lat.size(), 25u);
  EXPECT_NEAR(lat.front(), 30, 1e-12);
  EXPECT_NEAR(lat[1], 30 + 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(lat.back(), 46, 1e-12);

  // 1/12 of a degree over one degree: 13 lines, ends included.
  EXPECT_EQ(MajorGridValues(35, 36, 1.0 / 12.0).size(), 13u);

  // Partial steps at both ends: only the multiples inside.
  std::vector<double> part = MajorGridValues(0.5, 9.7, 1);
  ASSERT_EQ(part.size(), 9u);
  EXPECT_EQ(part.front(), 1);
  EXPECT_EQ(part.back(), 9);

  // Multiples are counted from zero, not from the minimum.
  std::vector<double> offset = MajorGridValues(0.3, 2.3, 0.5);
  ASSERT_EQ(offset.size(), 4u);
  EXPECT_DOUBLE_EQ(offset.front(), 0.5);

  // The last line where maximum / step lands a hair below a whole number.
  struct Last {
    double Minimum, Maximum, Step;
    std::size_t Count;
  };
  for (const Last& c : {Last{0, 0.3, 0.1, 4}, Last{0, 0.7, 0.1, 8}, Last{0.1, 0.3, 0.1, 3},
                        Last{35, 35.7, 0.1, 8}, Last{0, 2.1, 0.7, 4}}) {
    SCOPED_TRACE(testing::Message() << c.Maximum << " / " << c.Step << " = " << c.Maximum / c.Step);
    const std::vector<double> v = MajorGridValues(c.Minimum, c.Maximum, c.Step);
    ASSERT_EQ(v.size(), c.Count);
    EXPECT_NEAR(v.back(), c.Maximum, 1e-12);
    EXPECT_NEAR(v.front(), c.Minimum, 1e-12);
  }

  EXPECT_TRUE(MajorGridValues(0, 10, 0).empty());
  EXPECT_TRUE(MajorGridValues(0, 10, -1).empty());
  EXPECT_TRUE(MajorGridValues(0, 10, NAN).empty());
  EXPECT_TRUE(MajorGridValues(10, 0, 1).empty());
  EXPECT_EQ(MajorGridValues(3, 3, 1).size(), 1u);
}

TEST(MinorGridPixels, SplitEachGapEvenlyIncludingThePartialEnds) {
  // Majors 10 px apart, one beyond each end; 4 minor lines split each gap into fifths.
  std::vector<int> majors = {-5, 5, 15, 25};
  std::vector<int> minors = MinorGridPixels(majors, 4, 0, 22);
  std::vector<int> expected = {1, 3, 7, 9, 11, 13, 17, 19, 21};
  EXPECT_EQ(minors, expected);

  // Uneven gaps (pixels are rounded): each gap is split on its own, halves to even.
  EXPECT_EQ(MinorGridPixels({0, 7, 15}, 1, 0, 15), (std::vector<int>{4, 11}));
  EXPECT_EQ(MinorGridPixels({0, 5}, 3, 0, 5), (std::vector<int>{1, 2, 4}));  // 1.25 2.5 3.75

  // Descending pixels (a vertical axis grows upward).
  EXPECT_EQ(MinorGridPixels({20, 10, 0}, 1, 0, 20), (std::vector<int>{15, 5}));

  EXPECT_TRUE(MinorGridPixels(majors, 0, 0, 22).empty());
}

TEST(ValueToPixel, MapsAndInvertsOnAllFourOrientations) {
  struct Case {
    bool horizontal, inverted;
    int atMinimum, atMaximum;
  } cases[] = {
      {true, false, 100, 500},   // left to right
      {true, true, 500, 100},    // inverted: from the right
      {false, false, 500, 100},  // vertical grows upward: minimum at the bottom row
      {false, true, 100, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << c.inverted);
    EXPECT_EQ(ValueToPixel(10, 10, 30, 100, 500, c.horizontal, c.inverted), c.atMinimum);
    EXPECT_EQ(ValueToPixel(30, 10, 30, 100, 500, c.horizontal, c.inverted), c.atMaximum);
    EXPECT_EQ(ValueToPixel(20, 10, 30, 100, 500, c.horizontal, c.inverted), 300);
    for (int p = 80; p <= 520; p += 7) {
      double v = PixelToValue(p, 10, 30, 100, 500, c.horizontal, c.inverted);
      EXPECT_EQ(ValueToPixel(v, 10, 30, 100, 500, c.horizontal, c.inverted), p);
      bool outside = p < 100 || p > 500;
      EXPECT_EQ(outside, v < 10 || v > 30) << p;  // outside pixels give outside values
    }
  }
  // A quarter pixel per unit: halves round to even.
  EXPECT_EQ(ValueToPixel(2, 0, 400, 0, 100, true, false), 0);
  EXPECT_EQ(ValueToPixel(6, 0, 400, 0, 100, true, false), 2);
}

TEST(ValueToPixel, DegenerateRangesAndFarValuesStayFinite) {
  EXPECT_EQ(ValueToPixel(5, 5, 5, 100, 500, true, false), 100);
  EXPECT_EQ(ValueToPixel(7, 5, 5, 100, 500, false, false), 500);
  EXPECT_EQ(PixelToValue(300, 5, 5, 100, 500, true, false), 5);
  EXPECT_EQ(PixelToValue(300, 5, 10, 100, 100, true, false), 5);  // zero-length axis
  EXPECT_EQ(ValueToPixel(1e300, 0, 1, 0, 100, true, false), 1 << 28);
  EXPECT_EQ(ValueToPixel(-1e300, 0, 1, 0, 100, true, false), -(1 << 28));
  EXPECT_EQ(ValueToPixel(NAN, 0, 1, 0, 100, true, false), -(1 << 28));
  EXPECT_EQ(ValueToPixel(268435455.7, 0, 1, 0, 1, true, false), 1 << 28);
  EXPECT_EQ(ValueToPixel(-268435456.2, 0, 1, 0, 1, true, false), -(1 << 28));
}

// The per-axis transform the point loops use rounds exactly as nearbyint: halves to even,
// also for negative pixels and far from the axis.
TEST(ValueToPixel, TransformRoundsAsNearbyint) {
  const AxisTransform across(0, 100, 0, 200, true, false), up(0, 100, 10, 210, false, false);
  for (double v = -1000.25; v <= 1000.25; v += 0.25) {
    SCOPED_TRACE(v);
    ASSERT_EQ(across(v), static_cast<int>(std::nearbyint(v * 2)));
    ASSERT_EQ(up(v), static_cast<int>(std::nearbyint(210 - v * 2)));
  }
  EXPECT_EQ(across(0.25), 0);    // 0.5 -> 0
  EXPECT_EQ(across(0.75), 2);    // 1.5 -> 2
  EXPECT_EQ(across(-0.75), -2);  // -1.5 -> -2
  EXPECT_EQ(across(1.25), 2);    // 2.5 -> 2
}

}  // namespace
}  // namespace velna
