/*
 * Checks where the four charts go and what a build or a zoom command leaves behind.
 * ComputeAspectRatio and ComputeLayout are tested as plain functions, and their numbers return as
 * widget geometry once ReplaceMaps has applied them. ReplaceMaps also writes AspectRatio into the
 * caller's MapState, turns Chart3 or sets it upright, and scrolls to the top; a range it cannot
 * draw makes it throw with the views unchanged. The zoom commands change Magnification and
 * FitToWidth in the same MapState and lay out again, so several tests depend on the order of their
 * calls.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QScrollBar>
#include <stdexcept>

#include "views/layout.h"
#include "views_fixture.h"

namespace velna {
namespace {

using testing::DefaultState;
using testing::DesignClient;
using testing::Sheet;

// Height over width of the map, from west, south, east, north and a scale factor: (46 - 30) / (146
// - 128) x 1.2208 = 1.08516, so the default map is taller than wide.
const double DefaultAR = ComputeAspectRatio(128, 30, 146, 46, 1.2208);

TEST(ComputeAspectRatio, DefaultRange) {
  EXPECT_NEAR(DefaultAR, 1.0851556, 1e-7);
}

struct LayoutCase {
  const char* name;
  int viewSet;
  int magnification;
  // true derives the map's height from the client width, false derives its width from the client
  // height.
  bool fitToWidth;
  // Passed directly instead of through a range, so that ratios such as 1.0 and 0.5 are exact.
  double ar;
  // Expected rectangles of Chart0..Chart3 (an empty QRect: hidden).
  QRect rect[4];
};

TEST(ComputeLayout, Table) {
  // With three views the map gets three quarters of the client: 594 of 792 in width, or 450 of 600
  // in height. In the first case 594 x 1.08516 = 644.58 makes it 645 high. A quarter of the longer
  // side, 161.25, gives a band of 161, and the map starts at 161 - rnd(19.35) = 142. Chart2 is a
  // full band high, so it overlaps the top 19 rows of the map.
  const LayoutCase cases[] = {
      {"three views fitted to width",
       3,
       1,
       true,
       DefaultAR,
       {QRect(0, 0, 161, 142), QRect(161, 142, 594, 645), QRect(161, 0, 594, 161),
        QRect(0, 142, 161, 645)}},
      // B = rnd(644.5) = 644 (half to even), top 644 - rnd(77.34).
      {"three views at magnification 4",
       3,
       4,
       true,
       DefaultAR,
       {QRect(0, 0, 644, 567), QRect(644, 567, 2376, 2578), QRect(644, 0, 2376, 644),
        QRect(0, 567, 644, 2578)}},
      // The map's height from its magnified width: W1 594 x 2 = 1188, H1 rnd(742.74) = 743
      // (not 2 x rnd(371.37) = 742), B rnd(297) = 297, top 297 - rnd(22.29) = 275.
      {"three views at magnification 2, ratio 0.6252",
       3,
       2,
       true,
       0.6252,
       {QRect(0, 0, 297, 275), QRect(297, 275, 1188, 743), QRect(297, 0, 1188, 297),
        QRect(0, 275, 297, 743)}},
      // H1 450, W1 rnd(414.687), B rnd(112.5) = 112, top 112 - rnd(13.5) = 98.
      {"three views fitted to height",
       3,
       1,
       false,
       DefaultAR,
       {QRect(0, 0, 112, 98), QRect(112, 98, 415, 450), QRect(112, 0, 415, 112),
        QRect(0, 98, 112, 450)}},
      // A map wider than tall takes the band width from its width: W1 594, H1 297,
      // B rnd(148.5) = 148, top 148 - rnd(8.91).
      {"three views, wide map",
       3,
       1,
       true,
       0.5,
       {QRect(0, 0, 148, 139), QRect(148, 139, 594, 297), QRect(148, 0, 594, 148),
        QRect(0, 139, 148, 297)}},
      {"map alone fitted to width",
       1,
       1,
       true,
       DefaultAR,
       {QRect(), QRect(0, 0, 792, 859), QRect(), QRect()}},
      {"map alone fitted to height",
       1,
       1,
       false,
       DefaultAR,
       {QRect(), QRect(0, 0, 553, 600), QRect(), QRect()}},
      {"map alone at magnification 2",
       1,
       2,
       true,
       DefaultAR,
       {QRect(), QRect(0, 0, 1584, 1719), QRect(), QRect()}},
      // Height rnd(300) - 20; AR >= 1: the south-north profile takes the full width.
      {"profiles, tall range",
       2,
       1,
       true,
       DefaultAR,
       {QRect(), QRect(), QRect(0, 0, 721, 280), QRect(0, 280, 782, 280)}},
      {"profiles, square range",
       2,
       1,
       true,
       1.0,
       {QRect(), QRect(), QRect(0, 0, 782, 280), QRect(0, 280, 782, 280)}},
      {"profiles, wide range",
       2,
       1,
       true,
       0.5,
       {QRect(), QRect(), QRect(0, 0, 782, 280), QRect(0, 280, 391, 280)}},
      // The profiles use the magnification chosen in another layout.
      {"profiles at magnification 2",
       2,
       2,
       true,
       DefaultAR,
       {QRect(), QRect(), QRect(0, 0, 1450, 580), QRect(0, 580, 1574, 580)}},
  };
  // The full width of a profile is 792 x magnification - 10, so 782, or 1574 at magnification 2. A
  // ratio above 1 narrows the west-east profile, 782 / 1.08516 = 720.6 giving 721; a ratio below 1
  // narrows the south-north one, 782 x 0.5 = 391. The two widths thus keep the proportion of the
  // map's sides.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewLayout got =
        ComputeLayout(c.viewSet, DesignClient, c.magnification, c.fitToWidth, c.ar);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // For a hidden chart only the flag is compared; its rectangle may hold anything.
      EXPECT_EQ(got.Visible[i], !c.rect[i].isNull());
      if (!c.rect[i].isNull()) {
        EXPECT_EQ(got.Rect[i], c.rect[i]);
      }
    }
  }
}

// isHidden() reports an explicit hide only, so this works on a sheet that was not shown, where
// isVisible() would be false for all the charts. A hidden chart gives a null rectangle, whatever
// geometry it still has from an earlier layout.
QRect Geometry(const Chart* chart) {
  return chart->isHidden() ? QRect() : chart->geometry();
}

TEST(MapViews, StartsWithTheCornerChartOnly) {
  // ReplaceMaps is not called here: these are the settings before the first layout.
  MapState state = DefaultState(3);
  Sheet s(state);
  EXPECT_FALSE(s.views->Chart0->isHidden());
  EXPECT_TRUE(s.views->Chart1->isHidden());
  EXPECT_TRUE(s.views->Chart2->isHidden());
  EXPECT_TRUE(s.views->Chart3->isHidden());
  EXPECT_FALSE(s.views->Chart0->AxesVisible);
  EXPECT_EQ(s.views->Chart1->objectName(), QStringLiteral("Chart1"));
  EXPECT_TRUE(s.views->SeriesH0->PointDots);
  EXPECT_TRUE(s.views->SeriesW0->PenSmallDots);
  EXPECT_EQ(TeeDefaultCapacity, 64000u);
}

TEST(MapViews, ThreeViewLayout) {
  MapState state = DefaultState(3);
  Sheet s(state);
  s.views->ReplaceMaps(state, DesignClient, QStringLiteral("題"));
  MapViews& v = *s.views;
  EXPECT_NEAR(state.AspectRatio, 1.0851556, 1e-7);
  EXPECT_EQ(Geometry(v.Chart0), QRect(0, 0, 161, 142));
  EXPECT_EQ(Geometry(v.Chart1), QRect(161, 142, 594, 645));
  EXPECT_EQ(Geometry(v.Chart2), QRect(161, 0, 594, 161));
  EXPECT_EQ(Geometry(v.Chart3), QRect(0, 142, 161, 645));
  // No labels, no titles; the south-north profile turned beside the map.
  for (Chart* c : {v.Chart1, v.Chart2, v.Chart3}) {
    EXPECT_FALSE(c->TitleVisible);
    EXPECT_FALSE(c->BottomAxis.Labels);
    EXPECT_FALSE(c->LeftAxis.Labels);
  }
  // Titles are stored even while hidden: the caller's title, a full-width space, then the name of
  // the profile.
  EXPECT_EQ(v.Chart2->TitleText, QStringLiteral("題　東西断面図"));
  EXPECT_EQ(v.Chart3->TitleText, QStringLiteral("題　南北断面図"));
  // Chart3 stands to the left of the map, so the inverted axis puts 0 m on its right, next to the
  // map, and 3800 m at the far left. Its right axis has the latitude range of the map, and the
  // chart has the map's top and height.
  EXPECT_TRUE(v.Chart3->BottomAxis.Inverted);
  EXPECT_EQ(v.Chart3->BottomAxis.Minimum, 0);
  EXPECT_EQ(v.Chart3->BottomAxis.Maximum, 3800);
  EXPECT_EQ(v.Chart3->RightAxis.Minimum, 30);
  EXPECT_EQ(v.Chart3->RightAxis.Maximum, 46);
  EXPECT_FALSE(v.Chart3->RightAxis.Labels);
  EXPECT_EQ(v.Chart3->RightAxis.AxisPen.Width, 2);
  EXPECT_FALSE(v.Chart3->LeftAxis.AxisPen.Visible);
  EXPECT_EQ(v.Chart1->BottomAxis.Minimum, 128);
  EXPECT_EQ(v.Chart1->LeftAxis.Maximum, 46);
  // The sheet reaches the lower right corner of the map.
  EXPECT_GE(s.sheet->width(), 161 + 594);
  EXPECT_GE(s.sheet->height(), 142 + 645);
  // The map's lower right corner is the farthest point of this layout, 755 x 787. As a minimum
  // size it keeps the sheet from becoming smaller than the charts need.
  EXPECT_EQ(s.sheet->minimumSize(), QSize(161 + 594, 142 + 645));
}

TEST(MapViews, MapAloneAndProfilesAlone) {
  MapState state = DefaultState(1);
  Sheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QStringLiteral("題"));
  EXPECT_EQ(Geometry(v.Chart0), QRect());
  EXPECT_EQ(Geometry(v.Chart1), QRect(0, 0, 792, 859));
  EXPECT_EQ(Geometry(v.Chart2), QRect());
  EXPECT_TRUE(v.Chart1->TitleVisible);
  EXPECT_TRUE(v.Chart1->BottomAxis.Labels);
  EXPECT_EQ(v.Chart1->TitleText, QStringLiteral("題"));
  EXPECT_EQ(s.sheet->minimumSize(), QSize(792, 859));

  // After the three-view layout the profiles stand upright again.
  state.ViewSet = 3;
  v.ReplaceMaps(state, DesignClient, QStringLiteral("題"));
  state.ViewSet = 2;
  v.ReplaceMaps(state, DesignClient, QStringLiteral("題"));
  EXPECT_EQ(Geometry(v.Chart0), QRect());
  EXPECT_EQ(Geometry(v.Chart1), QRect());
  EXPECT_EQ(Geometry(v.Chart2), QRect(0, 0, 721, 280));
  EXPECT_EQ(Geometry(v.Chart3), QRect(0, 280, 782, 280));
  // On Chart3 these checks cover what layout 3 had changed: hidden title and labels, inverted
  // elevation, latitude on the right and no pen on the left axis.
  for (Chart* c : {v.Chart2, v.Chart3}) {
    EXPECT_TRUE(c->TitleVisible);
    EXPECT_TRUE(c->BottomAxis.Labels);
    EXPECT_TRUE(c->LeftAxis.Labels);
    EXPECT_FALSE(c->BottomAxis.Inverted);
    EXPECT_FALSE(c->RightAxis.Visible);
    EXPECT_EQ(c->LeftAxis.AxisValuesFormat, "###0m");
    EXPECT_EQ(c->LeftAxis.Maximum, 3800);
    EXPECT_TRUE(c->LeftAxis.AxisPen.Visible);
  }
  // This axis carried elevation, 0 to 3800, in the previous layout and must take over the
  // latitudes again.
  EXPECT_EQ(v.Chart3->BottomAxis.Minimum, 30);
  EXPECT_EQ(v.Chart3->BottomAxis.Maximum, 46);
}

TEST(MapViews, ReplaceMapsScrollsToTheTop) {
  MapState state = DefaultState(3);
  Sheet s(state);
  // The scroll bar needs a laid-out area to have its range, hence show() here and processEvents()
  // after the build. At magnification 4 the charts reach down to 567 + 2578 = 3145, so 500 is
  // within range. setValue() clamps silently, and a bar stuck at 0 would pass the final check
  // without any scrolling, which the assertion on 500 rules out.
  s.area->show();
  state.Magnification = 4;
  s.views->ReplaceMaps(state, DesignClient, QString());
  QCoreApplication::processEvents();
  s.area->verticalScrollBar()->setValue(500);
  ASSERT_EQ(s.area->verticalScrollBar()->value(), 500);
  s.views->ReplaceMaps(state, DesignClient, QString());
  EXPECT_EQ(s.area->verticalScrollBar()->value(), 0);
}

TEST(MapViews, ZoomCommands) {
  MapState state = DefaultState(3);
  Sheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  v.ShowMegaMapClick(state, DesignClient, QString());
  EXPECT_EQ(state.Magnification, 4);
  EXPECT_EQ(Geometry(v.Chart1), QRect(644, 567, 2376, 2578));
  v.ShowHeightFillClick(state, DesignClient, QString());
  EXPECT_EQ(state.Magnification, 1);
  EXPECT_FALSE(state.FitToWidth);
  EXPECT_EQ(Geometry(v.Chart1), QRect(112, 98, 415, 450));
  // Sets FitToWidth again, so a preceding fit to height does not carry over into the magnified
  // map.
  v.ShowBigMapClick(state, DesignClient, QString());
  EXPECT_EQ(state.Magnification, 2);
  EXPECT_TRUE(state.FitToWidth);
  v.ShowWidthFillClick(state, DesignClient, QString());
  EXPECT_EQ(Geometry(v.Chart1), QRect(161, 142, 594, 645));

  // The zoom re-runs only the layout: the map's longitude step goes back to 1.
  state.MeshSize = 3;
  v.SetGridType(state);
  // Confirms the finer step first, so that the 1 found afterwards can only come from the zoom.
  ASSERT_EQ(v.Chart1->BottomAxis.Increment, 0.125);
  v.ShowWidthFillClick(state, DesignClient, QString());
  EXPECT_EQ(v.Chart1->BottomAxis.Increment, 1);
  // Still the count from SetGridType, now combined with a step of 1. To get the lines of the mesh
  // order back, SetGridType has to run again after a zoom.
  EXPECT_EQ(v.Chart1->BottomAxis.MinorTickCount, 9);

  // The elevation steps go back to 500 m; the latitude steps, the grid pens and the minor
  // lines of the grid set-up stay.
  state.MeshSize = 1;
  v.SetGridType(state);
  ASSERT_EQ(v.Chart2->LeftAxis.Increment, 1000);
  ASSERT_EQ(v.Chart3->BottomAxis.Increment, 1000);
  v.ShowBigMapClick(state, DesignClient, QString());
  EXPECT_EQ(v.Chart2->LeftAxis.Increment, 500);
  EXPECT_EQ(v.Chart3->BottomAxis.Increment, 500);
  EXPECT_EQ(v.Chart1->LeftAxis.Increment, 2.0 / 3.0);
  EXPECT_EQ(v.Chart3->RightAxis.Increment, 2.0 / 3.0);
  for (const Axis* elevation : {&v.Chart2->LeftAxis, &v.Chart3->BottomAxis}) {
    EXPECT_TRUE(elevation->MinorGrid.Visible);
    EXPECT_EQ(elevation->MinorTickCount, 1);
  }
  EXPECT_TRUE(v.Chart1->BottomAxis.Grid.SmallDots);
  EXPECT_FALSE(v.Chart3->LeftAxis.Visible);  // the turned profile keeps its axes
  EXPECT_TRUE(v.Chart3->RightAxis.Visible);
  // Takes Magnification from 2 back to 1 with FitToWidth true: values that the two commands below
  // would change if they acted.
  v.ShowWidthFillClick(state, DesignClient, QString());

  // With the profiles alone every zoom command is inert, Magnification included.
  state.ViewSet = 2;
  v.ReplaceMaps(state, DesignClient, QString());
  const QRect before = Geometry(v.Chart3);
  v.ShowMegaMapClick(state, DesignClient, QString());
  v.ShowHeightFillClick(state, DesignClient, QString());
  EXPECT_EQ(state.Magnification, 1);
  EXPECT_TRUE(state.FitToWidth);
  EXPECT_EQ(Geometry(v.Chart3), before);
}

TEST(MapViews, ZoomBeforeAnyBuildOnlySetsTheFields) {
  // A range of 0 has no extent, which makes ReplaceMaps throw. The zoom command therefore has to
  // store its fields without attempting a layout.
  MapState state;  // nothing built: ViewSet 0, range 0
  Sheet s(state);
  EXPECT_NO_THROW(s.views->ShowBigMapClick(state, DesignClient, QString()));
  EXPECT_EQ(state.Magnification, 2);
  EXPECT_TRUE(s.views->Chart1->isHidden());
}

TEST(MapViews, RangeWithoutExtentThrowsAndKeepsTheViews) {
  MapState good = DefaultState(3);
  Sheet s(good);
  MapViews& v = *s.views;
  v.ReplaceMaps(good, DesignClient, QStringLiteral("題"));

  // Lambdas without captures convert to plain function pointers, so an entry holds just the change
  // it makes to a default state.
  struct Bad {
    const char* name;
    void (*change)(MapState&);
  } cases[] = {
      {"no longitude extent", [](MapState& m) { m.LonEast = m.LonWest; }},
      {"no latitude extent", [](MapState& m) { m.LatNorth = m.LatSouth; }},
      {"reversed longitudes", [](MapState& m) { m.LonEast = 120; }},
      {"ceiling 0", [](MapState& m) { m.HeightMax = 0; }},
      {"ratio 0", [](MapState& m) { m.LatLonRatio = 0; }},
      // Fitted to the height, a hair of latitude makes the map millions of pixels wide.
      {"view too wide",
       [](MapState& m) {
         // The ratio becomes about 1e-6 / 18 x 1.2208 = 6.8e-8. A map 600 pixels high would then
         // be some 8.8e9 pixels wide, more than the int coordinates of a QRect can hold. The
         // extent is still positive, so this case needs a check on the resulting size, not just on
         // the range.
         m.LatNorth = m.LatSouth + 1e-6;
         m.FitToWidth = false;
       }},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    MapState bad = DefaultState(1);  // another layout, so any change would show
    c.change(bad);
    // A marker no range here would produce. The ratio may be stored only once the layout is known
    // to work, or the caller's state would no longer match the charts on display.
    bad.AspectRatio = 7;
    try {
      v.ReplaceMaps(bad, DesignClient, QStringLiteral("別"));
      // Records the failure and carries on, so the checks on the unchanged views run even when
      // nothing was thrown.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
    EXPECT_EQ(bad.AspectRatio, 7);
    EXPECT_EQ(Geometry(v.Chart0), QRect(0, 0, 161, 142));
    EXPECT_EQ(Geometry(v.Chart1), QRect(161, 142, 594, 645));
    EXPECT_EQ(Geometry(v.Chart3), QRect(0, 142, 161, 645));
    // The failed call passed a different title, so a title set before the range check would show
    // here.
    EXPECT_EQ(v.Chart1->TitleText, QStringLiteral("題"));
  }
  // The message quotes both ranges, not just the faulty one, and whole degrees appear without
  // decimals.
  MapState flat = DefaultState(3);
  flat.LonEast = 128;
  try {
    v.ReplaceMaps(flat, DesignClient, QString());
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("作図の範囲が正しくありません: 経度 128〜128, 緯度 30〜46"));
  }
}

TEST(MapViews, CategoryTableRowsTakeTheMapSeriesStyle) {
  MapState state = DefaultState(3);
  Sheet s(state);
  MapViews& v = *s.views;
  // The style is set on SeriesH4 alone, before the fill. Finding it on SeriesW4 and SeriesS4 shows
  // that FillCategoryTable changes the series themselves besides storing pointers to them.
  v.SeriesH4->Style = PointerStyle::Star;
  v.SeriesH4->HorizSize = 5;
  v.SeriesH4->VertSize = 5;
  v.SeriesH4->FillColor = 0x00FF00;
  // Value-initialised, so a pointer that the fill does not set is null and not garbage; row 0 is
  // expected to have a null H.
  CategoryTable table{};
  v.FillCategoryTable(table);
  EXPECT_EQ(table[0].H, nullptr);
  EXPECT_EQ(table[1].H, v.SeriesH1);
  EXPECT_EQ(table[6].W, v.SeriesW6);
  EXPECT_EQ(table[3].S, v.SeriesS3);
  EXPECT_EQ(v.SeriesW4->Style, PointerStyle::Star);
  EXPECT_EQ(v.SeriesS4->HorizSize, 5);
  EXPECT_EQ(v.SeriesS4->FillColor, 0x00FF00u);
}

TEST(MapViews, PopupMenuCaptions) {
  MapState state = DefaultState(3);
  Sheet s(state);
  MapViews& v = *s.views;
  // Turns a menu into a list of texts with "-" for separators, so one comparison covers captions,
  // order and grouping.
  auto captions = [](QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
  };
  EXPECT_EQ(captions(v.PopupMenu1),
            (QStringList{"EMF形式でコピー", "BMP形式でコピー", "-", "凡例の左上指定",
                         "凡例を編集する", "-", "設定の表示・編集"}));
  // Differs from PopupMenu1 only in the last entry.
  EXPECT_EQ(captions(v.EditR0),
            (QStringList{"EMF形式でコピー", "BMP形式でコピー", "-", "凡例の左上指定",
                         "凡例を編集する", "-", "描画設定をやり直す"}));
  EXPECT_EQ(captions(v.PopupMenu2), (QStringList{"EMF形式でコピー", "BMP形式でコピー"}));
  EXPECT_EQ(captions(v.PopupMenu3), (QStringList{"EMF形式でコピー", "BMP形式でコピー"}));
}

// The context-menu request that follows a right press shows the chart's own menu.
TEST(MapViews, RightClickShowsTheChartsMenu) {
  MapState state = DefaultState(3);
  Sheet s(state);
  // A menu can only count as visible once it is really on screen, and mapToGlobal() below should
  // refer to a shown window.
  s.area->show();
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  struct Case {
    Chart* chart;
    QMenu* menu;
  } cases[] = {{v.Chart0, v.EditR0},
               {v.Chart1, v.PopupMenu1},
               {v.Chart2, v.PopupMenu2},
               {v.Chart3, v.PopupMenu3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart->objectName().toStdString());
    // The request goes straight to the chart, without a press before it. sendEvent() returns only
    // after the handler has finished, so the menu has to open without blocking; a handler waiting
    // in exec() would hold the test here until the menu closed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            c.chart->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(c.chart, &event);
    EXPECT_TRUE(c.menu->isVisible());
    for (const Case& other : cases) {
      if (other.menu != c.menu) {
        EXPECT_FALSE(other.menu->isVisible());
      }
    }
    // The next round expects the other three menus to be closed, so this one must not stay open.
    c.menu->hide();
  }
}

}  // namespace
}  // namespace velna
