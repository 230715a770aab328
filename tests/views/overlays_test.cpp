#include <gtest/gtest.h>

#include <climits>

#include <QFontMetrics>
#include <cmath>
#include <functional>
#include <limits>

#include "overlay_fixture.h"
#include "platform/cp932.h"
#include "views/overlays.h"
#include "views_fixture.h"

namespace velna {
namespace {

using testing::At;
using testing::BlackRgb;
using testing::DefaultState;
using testing::DesignClient;
using testing::DrawInto;
using testing::DrawWhole;
using testing::WhiteRgb;
using testing::WritableSheet;

TEST(OverlayLabels, LongitudeSequence) {
  struct Case {
    double west, east;
    std::vector<int> want;
  } cases[] = {
      {128, 146, {128, 130, 132, 134, 136, 138, 140, 142, 144, 146}},  // n 7, step 2
      {129, 145, {130, 132, 134, 136, 138, 140, 142, 144}},            // odd start moves on
      {139.2, 139.8, {}},                                              // step 0, 140 outside
      {139.5, 140.5, {140}},                                           // n 1, step 1
      {139.0005, 139.9, {139}},  // a hair past a whole degree still starts there
      {128, 130, {128}},         // n 2 made odd, 3; step Trunc(2 / 3) = 0: only the first label
      {135, 138, {135, 136, 137, 138}},      // n 3, step 1, an odd start kept (n not above 3)
      {130.5, 135.5, {132, 133, 134, 135}},  // n 5: the odd start 131 moves to 132
      {-5.5, -0.5, {-4, -3, -2, -1}},        // truncation toward zero west of Greenwich
      {std::numeric_limits<double>::quiet_NaN(), 140, {}},
      {0, std::numeric_limits<double>::infinity(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.west << ".." << c.east);
    EXPECT_EQ(LongitudeLabelValues(c.west, c.east), c.want);
  }
  EXPECT_EQ(DegreeLabel(130), QStringLiteral("130ﾟ"));
}

TEST(OverlayLabels, LatitudeSequence) {
  struct Case {
    double south, north;
    std::vector<int> want;
  } cases[] = {
      {30, 46, {30, 32, 34, 36, 38, 40, 42, 44, 46}},  // m 5, step 3 lowered to 2
      {31, 46, {32, 34, 36, 38, 40, 42, 44, 46}},      // odd start moves on (m above 3)
      {33, 36, {33, 34, 35, 36}},                      // m 3: the odd start stays
      {35.2, 35.8, {}},
      {34.5, 35.5, {35}},
      {30, 32, {30, 31, 32}},  // m 2 stays even, step 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.south << ".." << c.north);
    EXPECT_EQ(LatitudeLabelValues(c.south, c.north), c.want);
  }
}

TEST(OverlayLabels, ElevationColumnOfTheWestEastProfile) {
  using L = ProfileLabel;
  struct Case {
    double ceiling;
    std::vector<ProfileLabel> want;
  } cases[] = {
      {3800,
       {L{1000, -8, "1000"}, L{2000, -8, "2000"}, L{3000, -8, "3000"}, L{3000, -26, "   m"},
        L{0, -8, "   0"}}},
      {1000, {L{1000, -8, "1000"}, L{1000, -26, "   m"}, L{0, -8, "   0"}}},
      {800, {L{500, -8, " 500"}, L{500, -26, "   m"}, L{0, -8, "   0"}}},
      {999.9, {L{500, -8, " 500"}, L{500, -26, "   m"}, L{0, -8, "   0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ceiling);
    EXPECT_EQ(WestEastElevationLabels(0, c.ceiling), c.want);
  }
  // An absurd ceiling is capped rather than looping for ages.
  EXPECT_LE(WestEastElevationLabels(0, 1e15).size(), 4100u);
}

TEST(OverlayLabels, ElevationLabelsOfTheSouthNorthProfile) {
  using L = ProfileLabel;
  struct Case {
    double ceiling;
    std::vector<ProfileLabel> want;
  } cases[] = {
      {3800, {L{3000, -16, "3000m"}, L{0, -2, "0"}}},
      {1000, {L{500, -24, " 500m"}, L{0, -2, "0"}}},
      {1000.5, {L{1000, -16, "1000m"}, L{0, -2, "0"}}},
      {800, {L{500, -24, " 500m"}, L{0, -2, "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ceiling);
    EXPECT_EQ(SouthNorthElevationLabels(c.ceiling), c.want);
  }
}

// Three categories with square marks of distinct fills; the names are CP932 bytes and the
// widest is Japanese.
MapState LegendState(int viewSet) {
  MapState state = DefaultState(viewSet);
  state.CategoryCount = 3;
  state.LegendNames[1] = "Abies";
  state.LegendNames[2] = Cp932Encode(u"ブナ属の一種（広域）");
  state.LegendNames[3] = "Picea";
  const Colour fills[] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue
  for (int i = 1; i <= 3; ++i) {
    state.CategoryMarks[i] = CategoryMark{0, 3, fills[i - 1], 0x000000};
  }
  state.LegendLon = 130;
  state.LegendLat = 44;
  return state;
}

int LegendTextWidth(const MapViews& v, const MapState& state, const QPaintDevice* device) {
  QFontMetrics metrics(v.Chart0->LegendFont, device);
  int w = 0;
  for (int i = 1; i <= state.CategoryCount; ++i) {
    w = std::max(w, metrics.horizontalAdvance(Cp932Decode(state.LegendNames[i])));
  }
  return w;
}

TEST(MapLegend, FramedBoxWithRowsInReverseOrder) {
  MapState state = LegendState(1);
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  const QImage image = DrawWhole(*v.Chart1);

  const int lx = v.Chart1->CalcXPosValue(130);
  const int ly = v.Chart1->CalcYPosValue(44);
  ASSERT_EQ(state.LegendX, lx);
  ASSERT_EQ(state.LegendY, ly);
  ASSERT_GT(lx, 0);
  const int width = LegendTextWidth(v, state, &image) + 70;
  const int height = 24 * 3 + 20;
  ASSERT_GT(width, 70 + 60);  // the Japanese name was measured as text, not as bytes

  // Black outline on the box's outermost pixels, right and bottom exclusive.
  for (int x = lx; x < lx + width; ++x) {
    ASSERT_EQ(At(image, x, ly), BlackRgb) << x;
    ASSERT_EQ(At(image, x, ly + height - 1), BlackRgb) << x;
  }
  for (int y = ly; y < ly + height; ++y) {
    ASSERT_EQ(At(image, lx, y), BlackRgb) << y;
    ASSERT_EQ(At(image, lx + width - 1, y), BlackRgb) << y;
  }
  EXPECT_NE(At(image, lx + width, ly + 1), BlackRgb);
  EXPECT_NE(At(image, lx + 1, ly + height), BlackRgb);
  // White inside, where no mark or name lies.
  EXPECT_EQ(At(image, lx + 5, ly + 5), WhiteRgb);
  EXPECT_EQ(At(image, lx + width - 3, ly + height - 3), WhiteRgb);

  // Category 3 in row 1, category 1 in row 3; marks at (LegendX + 20, LegendY + 24 r).
  EXPECT_EQ(At(image, lx + 20, ly + 24), 0x0000FFu);         // blue: category 3
  EXPECT_EQ(At(image, lx + 20, ly + 48), 0x00FF00u);         // green: category 2
  EXPECT_EQ(At(image, lx + 20, ly + 72), 0xFF0000u);         // red: category 1
  EXPECT_EQ(At(image, lx + 20 + 3, ly + 24 + 3), BlackRgb);  // rim
  // Each name in black, its top 8 pixels above the row's mark, starting at LegendX + 40.
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_GT(testing::CountPixels(image, QRect(lx + 40, ly + 24 * r - 8, width - 41, 17),
                                   testing::Darkish),
              10);
    EXPECT_EQ(
        testing::CountPixels(image, QRect(lx + 27, ly + 24 * r - 8, 12, 17), testing::Darkish), 0);
  }

  // The corner chart leaves its corner empty while the legend is on the map.
  const QImage corner = DrawWhole(*v.Chart0);
  EXPECT_EQ(
      testing::CountPixels(corner, corner.rect(),
                           [](const QColor& c) { return c.rgb() != QColor(Qt::white).rgb(); }),
      0);
}

// A mark size from a file far out of range ("[Mark1] Size=2147483647") is drawn as the
// largest size, a negative one as the smallest, in the legend as in the views.
TEST(CornerLegend, MarkSizesOutOfRangeAreClamped) {
  auto corner = [](int size) {
    MapState state = LegendState(3);
    state.LegendX = -1;
    for (int i = 1; i <= 3; ++i) state.CategoryMarks[i].Size = size;
    WritableSheet s(state);
    s.views->ReplaceMaps(state, DesignClient, QString());
    state.LegendX = -1;
    return DrawInto(*s.views->Chart0, s.views->Chart0->size(),
                    QRect(QPoint(0, 0), s.views->Chart0->size()));
  };
  EXPECT_EQ(corner(INT_MAX), corner(MaxMarkSize));
  EXPECT_EQ(corner(INT_MIN), corner(0));
}

TEST(MapLegend, NoCategoryGivesAnEmptyBox) {
  MapState state = LegendState(1);
  state.CategoryCount = 0;
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  const QImage image = DrawWhole(*v.Chart1);
  const int lx = state.LegendX, ly = state.LegendY;
  ASSERT_GT(lx, 0);
  EXPECT_EQ(At(image, lx, ly), BlackRgb);
  EXPECT_EQ(At(image, lx + 69, ly), BlackRgb);
  EXPECT_EQ(At(image, lx + 69, ly + 19), BlackRgb);
  EXPECT_EQ(At(image, lx, ly + 19), BlackRgb);
  EXPECT_NE(At(image, lx + 70, ly + 1), BlackRgb);
  EXPECT_NE(At(image, lx + 1, ly + 20), BlackRgb);
  EXPECT_EQ(
      testing::CountPixels(image, QRect(lx + 1, ly + 1, 68, 18),
                           [](const QColor& c) { return c.rgb() != QColor(Qt::white).rgb(); }),
      0);
}

TEST(MapLegend, LegendWestOfTheMapGoesToTheCornerChart) {
  MapState state = LegendState(3);
  state.LegendLon = 0;
  state.LegendLat = 0;
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  const QImage map = DrawWhole(*v.Chart1);
  EXPECT_LE(state.LegendX, 0);
  // No legend on the map: none of the legend's blue marks (no point of the map is blue).
  EXPECT_EQ(
      testing::CountPixels(map, map.rect(), [](const QColor& c) { return c == QColor(0, 0, 255); }),
      0);

  const QImage corner = DrawWhole(*v.Chart0);
  // Marks at (24, 20 + 24 r), names from (40, 12 + 24 r); no frame.
  EXPECT_EQ(At(corner, 24, 44), 0x0000FFu);
  EXPECT_EQ(At(corner, 24, 68), 0x00FF00u);
  EXPECT_EQ(At(corner, 24, 92), 0xFF0000u);
  EXPECT_GT(testing::CountPixels(corner, QRect(40, 36, 100, 17), testing::Darkish), 10);
  EXPECT_EQ(At(corner, 1, 1), WhiteRgb);
}

TEST(MapLegend, PositionInTheCoordinatesOfTheTarget) {
  MapState state = LegendState(1);
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  DrawWhole(*v.Chart1);
  const int lx = state.LegendX, ly = state.LegendY;

  const QSize size = v.Chart1->size();
  const QImage big = DrawInto(*v.Chart1, size + QSize(400, 300), QRect(QPoint(300, 200), size));
  EXPECT_EQ(state.LegendX, lx + 300);
  EXPECT_EQ(state.LegendY, ly + 200);
  EXPECT_EQ(At(big, lx + 300, ly + 200), BlackRgb);
  EXPECT_EQ(At(big, lx + 300 + 20, ly + 200 + 24), 0x0000FFu);
}

// The three-view layout: degree labels along the map's south and west edges, the elevation
// column and longitudes of the west-east profile, the elevations under the south-north one.
TEST(ThreeViewLabels, DrawnWhereTheViewsShowNoAxisLabels) {
  MapState state = LegendState(3);
  state.CategoryCount = 0;
  state.LegendLon = 0;
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  auto aqua = [](const QImage& image, QRect r) {
    return testing::CountPixels(image, r, testing::Aquaish);
  };

  const QImage map = DrawWhole(*v.Chart1);
  Chart& c1 = *v.Chart1;
  const int south = c1.CalcYPosValue(30) + 6;
  EXPECT_GT(aqua(map, QRect(c1.CalcXPosValue(128) - 10, south, 30, 15)), 5);
  EXPECT_GT(aqua(map, QRect(c1.CalcXPosValue(140) - 10, south, 30, 15)), 5);
  // 129 is not labelled: nothing between the labels of 128 and 130.
  EXPECT_EQ(aqua(map, QRect(c1.CalcXPosValue(128) + 26, south, 8, 15)), 0);
  const int west = c1.CalcXPosValue(128) - 30;
  EXPECT_GT(aqua(map, QRect(west, c1.CalcYPosValue(46) - 6, 28, 15)), 5);
  EXPECT_GT(aqua(map, QRect(west, c1.CalcYPosValue(32) - 6, 28, 15)), 5);

  // The longitudes hang below the profile's own rectangle (over the top of the map, in the
  // figure): drawn into a taller image so they are not cut off.
  ChartMapping c2;
  const QImage we = DrawInto(*v.Chart2, v.Chart2->size() + QSize(0, 40),
                             QRect(QPoint(0, 0), v.Chart2->size()), &c2);
  const int column = c2.CalcXPosValue(128) - 36;
  EXPECT_GT(aqua(we, QRect(column, c2.CalcYPosValue(3000) - 8, 34, 15)), 5);
  EXPECT_GT(aqua(we, QRect(column, c2.CalcYPosValue(0) - 8, 34, 15)), 3);  // "   0"
  EXPECT_GT(aqua(we, QRect(c2.CalcXPosValue(146) - 10, c2.CalcYPosValue(0) + 10, 30, 15)), 5);

  const QImage sn = DrawWhole(*v.Chart3);
  Chart& c3 = *v.Chart3;
  const int row = c3.CalcYPosValue(30) + 6;
  EXPECT_GT(aqua(sn, QRect(c3.CalcXPosValue(3000) - 16, row, 40, 15)), 5);  // "3000m"
  EXPECT_GT(aqua(sn, QRect(c3.CalcXPosValue(0) - 2, row, 9, 15)), 3);       // "0"
}

// The map and the west-east profile over the same longitudes, the map and the south-north
// profile over the same latitudes, to the pixel on the sheet, whatever came before: a fresh
// start, the grid lines off and on, the profiles alone and back, every zoom. Each label lies
// inside its own view.
TEST(ThreeViewLabels, FitInsideTheirViewsWhichStayAligned) {
  MapState state = LegendState(3);
  state.MeshSize = 1;
  WritableSheet s(state);
  MapViews& v = *s.views;
  Chart& c1 = *v.Chart1;
  Chart& c2 = *v.Chart2;
  Chart& c3 = *v.Chart3;
  auto layout = [&](int viewSet, int meshSize) {
    state.ViewSet = viewSet;
    state.MeshSize = meshSize;
    v.ReplaceMaps(state, DesignClient, QString());
    v.SetGridType(state);  // as the map build does; it sets tick lengths and line widths
  };
  struct Step {
    const char* What;
    std::function<void()> Do;
  };
  const Step steps[] = {
      {"fresh", [&] { layout(3, 1); }},
      {"no grid lines", [&] { layout(3, 0); }},
      {"grid lines again", [&] { layout(3, 3); }},
      {"after the profiles alone",
       [&] {
         layout(2, 1);
         layout(3, 1);
       }},
      {"twice as large", [&] { v.ShowBigMapClick(state, DesignClient, QString()); }},
      {"four times", [&] { v.ShowMegaMapClick(state, DesignClient, QString()); }},
      {"fitted to the height", [&] { v.ShowHeightFillClick(state, DesignClient, QString()); }},
      {"after the map alone",
       [&] {
         layout(1, 2);
         layout(3, 2);
       }},
      {"fitted to the width", [&] { v.ShowWidthFillClick(state, DesignClient, QString()); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do();
    ASSERT_EQ(state.ViewSet, 3);
    DrawWhole(c1);
    DrawWhole(c2);
    DrawWhole(c3);
    auto column = [](const Chart& c, double lon) { return c.x() + c.CalcXPosValue(lon); };
    auto row = [](const Chart& c, AxisSide side, double lat) {
      return c.y() + c.CalcPosValue(side, lat);
    };
    EXPECT_EQ(column(c1, state.LonWest), column(c2, state.LonWest));
    EXPECT_EQ(column(c1, state.LonEast), column(c2, state.LonEast));
    EXPECT_EQ(column(c1, 137.3), column(c2, 137.3));
    for (AxisSide side : {AxisSide::Left, AxisSide::Right}) {
      EXPECT_EQ(row(c1, AxisSide::Left, state.LatSouth), row(c3, side, state.LatSouth));
      EXPECT_EQ(row(c1, AxisSide::Left, state.LatNorth), row(c3, side, state.LatNorth));
      EXPECT_EQ(row(c1, AxisSide::Left, 37.77), row(c3, side, 37.77));
    }
    // The labels: latitudes 30 pixels left of the map, the elevation column 36 left of the
    // profile, 15-pixel rows below the map and both profiles.
    EXPECT_GE(c1.CalcXPosValue(state.LonWest) - 30, 0);
    EXPECT_GE(c2.CalcXPosValue(state.LonWest) - 36, 0);
    EXPECT_LE(c1.CalcYPosValue(state.LatSouth) + 6 + 15, c1.height());
    EXPECT_LE(c3.CalcYPosValue(state.LatSouth) + 6 + 15, c3.height());
    EXPECT_LE(c2.CalcYPosValue(state.HeightMin) + 10 + 15, c2.height());
  }
  // Back to the map alone: its own axis labels, no extra room.
  state.ViewSet = 1;
  v.ReplaceMaps(state, DesignClient, QString());
  EXPECT_EQ(c1.MinMarginLeft, 0);
  EXPECT_EQ(c1.MinMarginBottom, 0);
  EXPECT_EQ(c1.FixedAxisRoom[static_cast<int>(AxisSide::Left)], -1);
}

// The elevation unit "   m" of the west-east profile, 18 pixels above the highest elevation
// label, stays inside the view also when that label is at the top of the plot (a ceiling at
// or just above a whole thousand): read from the pixels of the painted view.
TEST(ThreeViewLabels, ElevationUnitIsNotCutOff) {
  for (double ceiling : {1000.0, 1010.0, 2000.0, 3000.0, 3800.0, 800.0}) {
    SCOPED_TRACE(ceiling);
    MapState state = LegendState(3);
    state.HeightMax = ceiling;
    WritableSheet s(state);
    MapViews& v = *s.views;
    v.ReplaceMaps(state, DesignClient, QString());
    v.SetGridType(state);
    const QImage we = DrawWhole(*v.Chart2);
    const Chart& c2 = *v.Chart2;
    const std::vector<ProfileLabel> labels = WestEastElevationLabels(0, ceiling);
    const ProfileLabel& unit = labels[labels.size() - 2];
    ASSERT_EQ(unit.Text, QStringLiteral("   m"));
    const int top = c2.CalcYPosValue(unit.Value) + unit.Offset;
    EXPECT_GE(top, 0);
    // "m" is the fourth character: aqua pixels right of the three blanks.
    const int left = c2.CalcXPosValue(state.LonWest) - 36;
    EXPECT_GT(testing::CountPixels(we, QRect(left + 18, top, 14, 15), testing::Aquaish), 5);
  }
}

// A view set built on a read-only state draws no overlays.
TEST(MapLegend, ReadOnlyStateDrawsNoOverlay) {
  MapState state = LegendState(1);
  const MapState& readOnly = state;
  testing::Sheet s(readOnly);
  s.views->ReplaceMaps(state, DesignClient, QString());
  state.LegendX = 7;
  DrawWhole(*s.views->Chart1);
  EXPECT_EQ(state.LegendX, 7);
  EXPECT_FALSE(s.views->Chart1->OnAfterDraw);
}

}  // namespace
}  // namespace velna
