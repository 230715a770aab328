/*
 * Checks the grid that SetGridType puts on the map and its two profiles at mesh orders 0 to 3. The
 * tests build a MapState, put the views on a Sheet, call ReplaceMaps, then SetGridType, and read
 * the axes. ReplaceMaps comes first because it arranges the charts for ViewSet: layout 3 turns
 * Chart3, which moves its latitude from the bottom axis to the right one. Axis settings outlive a
 * build, so some tests plant leftovers or reuse the same views to show what is overwritten and
 * what is kept.
 */
#include <gtest/gtest.h>

#include "views/grid_lines.h"
#include "views_fixture.h"

namespace velna {
namespace {

using testing::DefaultState;
using testing::DesignClient;
using testing::Sheet;

// Off is checked through Grid.Visible; Dotted and Solid both need a visible grid and differ only
// in SmallDots.
enum Pen { Off, Dotted, Solid };

// What one axis is expected to show: its step, its major grid and its minor lines (0: the
// minor grid hidden).
struct Lines {
  double step;
  Pen grid;
  int minor;
};

// A property is compared only where it shows: SmallDots while the major grid is visible,
// MinorTickCount while the minor grid is. The step is compared without tolerance, so SetGridType
// has to arrive at the very same double as the constants below; 0.6667 for 2/3 would fail.
void ExpectLines(const Axis& axis, const Lines& want, const char* which) {
  SCOPED_TRACE(which);
  EXPECT_EQ(axis.Increment, want.step);
  EXPECT_EQ(axis.Grid.Visible, want.grid != Off);
  if (want.grid != Off) {
    EXPECT_EQ(axis.Grid.SmallDots, want.grid == Dotted);
  }
  EXPECT_EQ(axis.MinorGrid.Visible, want.minor > 0);
  if (want.minor > 0) {
    EXPECT_EQ(axis.MinorTickCount, want.minor);
  }
}

// Latitude steps in degrees: 2/3 is 40 minutes, 1/12 is 5 minutes. Seven minor lines cut a
// 40-minute step into 8 parts of 5 minutes, so at second order the wide and the narrow grid share
// their finest spacing, as 1 and 0.125 do in longitude.
constexpr double Lat40 = 2.0 / 3.0;
constexpr double Lat5 = 1.0 / 12.0;

struct GridCase {
  const char* name;
  int meshSize;
  // The limits count as spans: the longitude and latitude extents choose between wide and narrow
  // at second order, and heightMax chooses the elevation step.
  double lonWest, lonEast, latSouth, latNorth, heightMax;
  Lines mapLon, mapLat, weLon, elevation, snLat;
};

TEST(SetGridType, ByOrderRangeAndCeiling) {
  // Minor lines cut a step into one part more than their count: 1000 m with 1 gives 500 m, 500 m
  // with 4 gives 100 m. At second order the map is narrow as soon as either span is, so a latitude
  // span of 1.4 alone takes its longitude step to 0.125, while the west-east profile, 18 degrees
  // wide, stays at 1 with 7 minor lines. At order 0 the map's latitude step is 1, but the
  // south-north profile's is 2/3.
  const GridCase cases[] = {
      {"none",
       0,
       128,
       146,
       30,
       46,
       3800,
       {1, Off, 0},
       {1, Off, 0},
       {1, Off, 0},
       {500, Off, 0},
       {Lat40, Off, 0}},
      {"first order",
       1,
       128,
       146,
       30,
       46,
       3800,
       {1, Dotted, 0},
       {Lat40, Dotted, 0},
       {1, Dotted, 0},
       {1000, Solid, 1},
       {Lat40, Dotted, 0}},
      {"second order, wide range",
       2,
       128,
       146,
       30,
       46,
       3800,
       {1, Solid, 7},
       {Lat40, Solid, 7},
       {1, Solid, 7},
       {1000, Solid, 1},
       {Lat40, Solid, 7}},
      // A span of exactly 1.4 degrees of latitude counts as narrow.
      {"second order, latitude span 1.4",
       2,
       128,
       146,
       30,
       31.4,
       3800,
       {0.125, Solid, 0},
       {Lat5, Solid, 0},
       {1, Solid, 7},
       {1000, Solid, 1},
       {Lat5, Solid, 0}},
      {"second order, latitude span 1.5",
       2,
       128,
       146,
       30,
       31.5,
       3800,
       {1, Solid, 7},
       {Lat40, Solid, 7},
       {1, Solid, 7},
       {1000, Solid, 1},
       {Lat40, Solid, 7}},
      // A span of exactly 2 degrees of longitude counts as narrow; each profile decides by
      // its own span.
      {"second order, longitude span 2",
       2,
       128,
       130,
       30,
       33,
       3800,
       {0.125, Solid, 0},
       {Lat5, Solid, 0},
       {0.125, Solid, 0},
       {1000, Solid, 1},
       {Lat40, Solid, 7}},
      {"standard order",
       3,
       128,
       146,
       30,
       46,
       3800,
       {0.125, Solid, 9},
       {Lat5, Solid, 9},
       {0.125, Solid, 9},
       {500, Solid, 4},
       {Lat5, Solid, 9}},
      // Ceilings below 2001 m: a line every 500 m and nothing between.
      {"standard order, ceiling 2000",
       3,
       128,
       146,
       30,
       46,
       2000,
       {0.125, Solid, 9},
       {Lat5, Solid, 9},
       {0.125, Solid, 9},
       {500, Solid, 0},
       {Lat5, Solid, 9}},
      {"standard order, ceiling 2001",
       3,
       128,
       146,
       30,
       46,
       2001,
       {0.125, Solid, 9},
       {Lat5, Solid, 9},
       {0.125, Solid, 9},
       {500, Solid, 4},
       {Lat5, Solid, 9}},
      {"first order, ceiling 1500",
       1,
       128,
       146,
       30,
       46,
       1500,
       {1, Dotted, 0},
       {Lat40, Dotted, 0},
       {1, Dotted, 0},
       {500, Solid, 0},
       {Lat40, Dotted, 0}},
      {"none, ceiling 1500",
       0,
       128,
       146,
       30,
       46,
       1500,
       {1, Off, 0},
       {1, Off, 0},
       {1, Off, 0},
       {500, Off, 0},
       {Lat40, Off, 0}},
  };
  for (const GridCase& c : cases) {
    // Both layouts must give the same lines. Chart1 is hidden in layout 2, yet its axes are set
    // there too; only the position of Chart3's axes differs.
    for (int viewSet : {2, 3}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", layout " << viewSet);
      MapState state = DefaultState(viewSet);
      state.MeshSize = c.meshSize;
      state.LonWest = c.lonWest;
      state.LonEast = c.lonEast;
      state.LatSouth = c.latSouth;
      state.LatNorth = c.latNorth;
      state.HeightMax = c.heightMax;
      Sheet s(state);
      MapViews& v = *s.views;
      v.ReplaceMaps(state, DesignClient, QString());
      // What an earlier build left must not show through.
      for (Chart* chart : {v.Chart1, v.Chart2, v.Chart3}) {
        for (Axis* axis : {&chart->BottomAxis, &chart->LeftAxis, &chart->RightAxis}) {
          // No case expects 3 minor lines, so a leftover count fails wherever the minor grid
          // shows. The visible grids catch the Off cases and SmallDots catches the Solid ones.
          axis->MinorTickCount = 3;
          axis->MinorGrid.Visible = true;
          axis->Grid.Visible = true;
          axis->Grid.SmallDots = true;
        }
      }
      v.SetGridType(state);
      ExpectLines(v.Chart1->BottomAxis, c.mapLon, "map longitude");
      ExpectLines(v.Chart1->LeftAxis, c.mapLat, "map latitude");
      ExpectLines(v.Chart2->BottomAxis, c.weLon, "west-east longitude");
      ExpectLines(v.Chart2->LeftAxis, c.elevation, "west-east elevation");
      const bool turned = viewSet == 3;
      ExpectLines(turned ? v.Chart3->RightAxis : v.Chart3->BottomAxis, c.snLat,
                  "south-north latitude");
      ExpectLines(turned ? v.Chart3->BottomAxis : v.Chart3->LeftAxis, c.elevation,
                  "south-north elevation");
    }
  }
}

TEST(SetGridType, PensAndAxes) {
  // One MapViews goes through layouts 3, 2 and 1, so the changes made for the turned profile have
  // to be undone by the next build.
  MapState state = DefaultState(3);
  state.MeshSize = 2;
  state.MeshColor = 0x123456;
  Sheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  v.SetGridType(state);
  for (const Axis* axis : {&v.Chart1->BottomAxis, &v.Chart1->LeftAxis, &v.Chart2->BottomAxis,
                           &v.Chart2->LeftAxis, &v.Chart3->BottomAxis, &v.Chart3->RightAxis}) {
    EXPECT_EQ(axis->Grid.Color, 0x123456u);
    EXPECT_EQ(axis->MinorGrid.Color, 0x123456u);
    EXPECT_TRUE(axis->Grid.Mask);  // the grid is ANDed over the map lines
    EXPECT_TRUE(axis->MinorGrid.SmallDots);
  }
  EXPECT_FALSE(v.Chart1->BottomAxis.LabelsOnAxis);
  EXPECT_EQ(v.Chart1->LeftAxis.TickLength, 3);
  // The pen of width 2 belongs to longitude or latitude and the pen of width 1 to elevation. The
  // widths follow the quantity, not the side, when Chart3 turns.
  EXPECT_EQ(v.Chart2->BottomAxis.AxisPen.Width, 2);
  EXPECT_EQ(v.Chart2->LeftAxis.AxisPen.Width, 1);
  // Turned south-north profile: latitude on the right, elevation across.
  EXPECT_FALSE(v.Chart3->LeftAxis.Visible);
  EXPECT_FALSE(v.Chart3->TopAxis.Visible);
  EXPECT_TRUE(v.Chart3->RightAxis.Visible);
  EXPECT_EQ(v.Chart3->RightAxis.AxisPen.Width, 2);
  EXPECT_EQ(v.Chart3->BottomAxis.AxisPen.Width, 1);

  // Upright again in the profile layout.
  state.ViewSet = 2;
  v.ReplaceMaps(state, DesignClient, QString());
  v.SetGridType(state);
  EXPECT_TRUE(v.Chart3->LeftAxis.Visible);
  EXPECT_FALSE(v.Chart3->RightAxis.Visible);
  EXPECT_EQ(v.Chart3->BottomAxis.AxisPen.Width, 2);
  EXPECT_EQ(v.Chart3->LeftAxis.AxisPen.Width, 1);

  // The map alone: the south-north profile is not touched.
  state.ViewSet = 1;
  state.MeshSize = 3;
  // A value that no order gives, planted before ReplaceMaps so that it has to survive both calls.
  v.Chart3->BottomAxis.Increment = 42;
  v.ReplaceMaps(state, DesignClient, QString());
  v.SetGridType(state);
  EXPECT_EQ(v.Chart3->BottomAxis.Increment, 42);
  EXPECT_EQ(v.Chart2->BottomAxis.Increment, 0.125);  // the west-east profile always is
}

TEST(SetGridType, NoGridLinesDrawnAtOrderNone) {
  MapState state = DefaultState(3);
  state.MeshSize = 0;
  Sheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  v.SetGridType(state);
  // Steps and tick lengths are set even without a grid.
  EXPECT_EQ(v.Chart1->LeftAxis.Increment, 1);
  EXPECT_EQ(v.Chart1->BottomAxis.TickLength, 3);
  for (const Axis* axis : {&v.Chart1->BottomAxis, &v.Chart1->LeftAxis, &v.Chart2->BottomAxis,
                           &v.Chart2->LeftAxis, &v.Chart3->BottomAxis, &v.Chart3->RightAxis}) {
    EXPECT_FALSE(axis->Grid.Visible);
    EXPECT_FALSE(axis->MinorGrid.Visible);
  }
}

}  // namespace
}  // namespace velna
