/*
 * Emits MouseDown straight from the charts and checks what reaches the shared map state and the
 * status bar. A press stores the pressed position in LegendLon and LegendLat, and a left press
 * also writes the status panels. The legend menu actions then work from those two fields, and
 * drawing the map turns them into the pixel position LegendX and LegendY. The tests therefore call
 * ReplaceMaps first, mostly draw next so that pixels and values can be converted, and only then
 * press.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <map>
#include <vector>

#include "overlay_fixture.h"
#include "views/pointer_readout.h"
#include "views_fixture.h"

namespace velna {
namespace {

using testing::DefaultState;
using testing::DesignClient;
using testing::DrawInto;
using testing::DrawWhole;
using testing::WritableSheet;

// What the read-out wrote to the status bar, in order.
struct StatusLog {
  // Gets one entry per write, so repeated or misordered writes show up here, while the map below
  // keeps just the latest text of a panel.
  std::vector<int> order;
  std::map<int, QString> text;
  // The callback captures this, so the log must stay in place for as long as the views may report
  // to it.
  void Bind(MapViews& v) {
    v.SetStatusText = [this](int panel, const QString& t) {
      order.push_back(panel);
      text[panel] = t;
    };
  }
};

// Compared with the whole order vector, so a press passes only if it writes these panels once each
// and in this sequence.
const std::vector<int> AllPanels = {6, 8, 10, 12};

TEST(PointerReadout, Texts) {
  // Half a degree is 0.5 x 60 = 30 minutes, with no seconds left over.
  EXPECT_EQ(AngleReadout(35.5), QStringLiteral("35ﾟ30'00\""));
  // The degrees are cut toward zero, -1.5 to -1, and the remaining -0.5 gives -30 minutes, so the
  // sign appears on both parts.
  EXPECT_EQ(AngleReadout(-1.5), QStringLiteral("-1ﾟ-30'00\""));
  EXPECT_EQ(ElevationReadout(1234.6), QStringLiteral("1235"));
  // Five digits before the point no longer fit in four significant ones, so the exponent form
  // takes over.
  EXPECT_EQ(ElevationReadout(12345), QStringLiteral("1.235E4"));
}

// A map zoomed in enough that one pixel is well inside a standard square's tenth.
MapState TokyoMap() {
  MapState state = DefaultState(1);
  state.LonWest = 139;
  state.LonEast = 141;
  state.LatSouth = 35;
  state.LatNorth = 36.5;
  return state;
}

TEST(PointerReadout, LeftPressOnTheMap) {
  MapState state = TokyoMap();
  WritableSheet s(state);
  MapViews& v = *s.views;
  StatusLog log;
  log.Bind(v);
  v.ReplaceMaps(state, DesignClient, QString());
  DrawWhole(*v.Chart1);
  const int x = v.Chart1->CalcXPosValue(139.767);
  const int y = v.Chart1->CalcYPosValue(35.681);
  // Seeded so that the empty text expected below proves a write; a panel missing from the map
  // would read as empty anyway.
  log.text[10] = QStringLiteral("old");
  emit v.Chart1->MouseDown(Qt::LeftButton, Qt::ShiftModifier, x, y);

  // The position went through whole pixels and back, hence a tolerance instead of equality.
  EXPECT_NEAR(state.LegendLon, 139.767, 0.002);
  EXPECT_NEAR(state.LegendLat, 35.681, 0.002);
  EXPECT_EQ(log.order, AllPanels);
  // Standard grid square code: 35.681 x 1.5 = 53.52 gives 53 and 139.767 - 100 gives 39; the
  // remainders in eighths give 4 and 6, and the tenths of those give 1 and 1.
  EXPECT_EQ(log.text[12], QStringLiteral(" 53394611"));
  EXPECT_EQ(log.text[10], QString());
  EXPECT_TRUE(log.text[6].startsWith(QStringLiteral("35ﾟ40'"))) << log.text[6].toStdString();
  EXPECT_EQ(log.text[6], AngleReadout(state.LegendLat));
  EXPECT_EQ(log.text[8], AngleReadout(state.LegendLon));
  // 0.767 x 60 = 46.02 minutes, so a pixel's loss may turn 46 into 45; only the tens digit is
  // certain.
  EXPECT_TRUE(log.text[8].startsWith(QStringLiteral("139ﾟ4")));
}

TEST(PointerReadout, CodeSouthOf667DegreesHasSevenDigits) {
  MapState state = DefaultState(1);
  state.LonWest = 130;
  state.LonEast = 132;
  state.LatSouth = 5;
  state.LatNorth = 7;
  WritableSheet s(state);
  MapViews& v = *s.views;
  StatusLog log;
  log.Bind(v);
  v.ReplaceMaps(state, DesignClient, QString());
  DrawWhole(*v.Chart1);
  // 6 N: 6 x 1.5 = 9, one digit; 131.05 E.
  emit v.Chart1->MouseDown(Qt::LeftButton, {}, v.Chart1->CalcXPosValue(131.07),
                           v.Chart1->CalcYPosValue(6.03));
  // 6.03 x 1.5 = 9.045 gives a single 9 with no zero in front, then 131 - 100 gives 31. Pressing
  // slightly north of 6 keeps pixel rounding from dropping the product below 9.
  ASSERT_EQ(log.text[12].size(), 8);  // the blank and seven digits
  EXPECT_EQ(log.text[12].left(4), QStringLiteral(" 931"));
}

TEST(PointerReadout, WestEastProfile) {
  MapState state = DefaultState(2);
  state.HeightMax = 1234.6;  // the profile's top row reads exactly this
  WritableSheet s(state);
  MapViews& v = *s.views;
  StatusLog log;
  log.Bind(v);
  v.ReplaceMaps(state, DesignClient, QString());
  DrawWhole(*v.Chart2);
  log.text[6] = log.text[12] = QStringLiteral("old");
  emit v.Chart2->MouseDown(Qt::LeftButton, {}, v.Chart2->CalcXPosValue(135.5),
                           v.Chart2->ScreenMapping().Pixels(AxisSide::Left).IStartPos);
  // On a profile LegendLat holds the elevation. The press is on the axis's first pixel, which maps
  // to the maximum itself, so equality can be asked for.
  EXPECT_DOUBLE_EQ(state.LegendLat, 1234.6);
  EXPECT_NEAR(state.LegendLon, 135.5, 0.03);
  EXPECT_EQ(log.order, AllPanels);
  EXPECT_EQ(log.text[10], QStringLiteral("1235 m"));
  EXPECT_EQ(log.text[6], QString());
  EXPECT_EQ(log.text[12], QString());
  EXPECT_EQ(log.text[8], AngleReadout(state.LegendLon));
}

// This profile has no longitude: LegendLon takes the latitude and LegendLat the elevation, and the
// longitude panel is emptied.
TEST(PointerReadout, SouthNorthProfileInBothLayouts) {
  for (int viewSet : {2, 3}) {
    SCOPED_TRACE(viewSet);
    MapState state = DefaultState(viewSet);
    state.HeightMax = 1234.6;
    WritableSheet s(state);
    MapViews& v = *s.views;
    StatusLog log;
    log.Bind(v);
    v.ReplaceMaps(state, DesignClient, QString());
    DrawWhole(*v.Chart3);
    Chart& c = *v.Chart3;
    // The highest elevation: the top row when upright, the left column when turned.
    int x, y;
    if (viewSet == 2) {
      x = c.CalcXPosValue(40);
      y = c.ScreenMapping().Pixels(AxisSide::Left).IStartPos;
    } else {
      x = c.ScreenMapping().Pixels(AxisSide::Bottom).IStartPos;
      y = c.CalcYPosValue(40);
    }
    log.text[8] = log.text[12] = QStringLiteral("old");
    emit c.MouseDown(Qt::LeftButton, {}, x, y);
    EXPECT_NEAR(state.LegendLon, 40, 0.05);  // the latitude
    EXPECT_DOUBLE_EQ(state.LegendLat, 1234.6);
    EXPECT_EQ(log.order, AllPanels);
    // No blank before the unit here, unlike the west-east profile's text.
    EXPECT_EQ(log.text[10], QStringLiteral("1235m"));
    EXPECT_EQ(log.text[6], AngleReadout(state.LegendLon));
    EXPECT_EQ(log.text[8], QString());
    EXPECT_EQ(log.text[12], QString());
  }
}

TEST(PointerReadout, SouthNorthProfileWithoutProfilesStoresNothing) {
  MapState state = DefaultState(1);
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  state.LegendLon = 131;
  state.LegendLat = 33;
  emit v.Chart3->MouseDown(Qt::RightButton, {}, 10, 10);
  EXPECT_EQ(state.LegendLon, 131);
  EXPECT_EQ(state.LegendLat, 33);
}

TEST(PointerReadout, OtherButtonsOnlyMoveTheLegendPosition) {
  MapState state = DefaultState(3);
  WritableSheet s(state);
  MapViews& v = *s.views;
  StatusLog log;
  log.Bind(v);
  v.ReplaceMaps(state, DesignClient, QString());
  for (Chart* c : {v.Chart1, v.Chart2, v.Chart3}) DrawWhole(*c);
  struct Press {
    Chart* chart;
    Qt::MouseButton button;
  } presses[] = {{v.Chart1, Qt::RightButton},
                 {v.Chart1, Qt::MiddleButton},
                 {v.Chart2, Qt::RightButton},
                 {v.Chart3, Qt::MiddleButton}};
  for (const Press& p : presses) {
    // A value no view can yield, so any change shows that the press stored something.
    state.LegendLon = state.LegendLat = -999;
    emit p.chart->MouseDown(p.button, {}, 50, 60);
    EXPECT_NE(state.LegendLon, -999);
    EXPECT_NE(state.LegendLat, -999);
  }
  EXPECT_TRUE(log.order.empty());
  // Without a status bar bound a left press still stores the position.
  v.SetStatusText = nullptr;
  // The press handler has to cope with an unset SetStatusText and still store the position.
  emit v.Chart1->MouseDown(Qt::LeftButton, {}, v.Chart1->CalcXPosValue(140),
                           v.Chart1->CalcYPosValue(35));
  EXPECT_NEAR(state.LegendLon, 140, 0.05);
}

// A drawing into another surface (an export: a figure of another size, placed elsewhere)
// works on a mapping of its own; a press on each view reads what it read before, and the
// screen's picture is not drawn again for it.
TEST(PointerReadout, ReadsAsBeforeAfterAnExportOfAnotherSize) {
  for (int viewSet : {1, 2, 3}) {
    SCOPED_TRACE(viewSet);
    MapState state = DefaultState(viewSet);
    WritableSheet s(state);
    MapViews& v = *s.views;
    StatusLog log;
    log.Bind(v);
    v.ReplaceMaps(state, DesignClient, QString());
    for (Chart* c : {v.Chart1, v.Chart2, v.Chart3}) {
      if (c->isHidden()) continue;
      DrawWhole(*c);
      // Clearing the texts first keeps an earlier press from standing in for a panel that is no
      // longer written.
      auto press = [&] {
        log.text.clear();
        emit c->MouseDown(Qt::LeftButton, {}, c->width() / 3, c->height() / 2);
        return std::make_pair(log.text, std::make_pair(state.LegendLon, state.LegendLat));
      };
      const auto before = press();
      // A copy, not a reference: the mapping as it was before the export has to survive for the
      // comparisons.
      const ChartMapping screen = c->ScreenMapping();
      // The uneven extra keeps the figure from being an exact multiple of the screen's size.
      const QSize figure = c->size() * 2 + QSize(123, 45);
      ChartMapping drawn;
      DrawInto(*c, figure + QSize(60, 70), QRect(QPoint(60, 70), figure), &drawn);
      ASSERT_NE(drawn.PlotRect(), screen.PlotRect());  // the export had its own pixels
      EXPECT_EQ(c->ScreenMapping().PlotRect(), screen.PlotRect());
      EXPECT_EQ(c->CalcXPosValue(state.LonWest), screen.CalcXPosValue(state.LonWest));
      EXPECT_EQ(press(), before);
    }
  }
}

TEST(LegendPlacing, RightPressThenTheMapMenuPutsTheBoxThere) {
  MapState state = DefaultState(3);
  state.CategoryCount = 1;
  state.LegendNames[1] = "Abies";
  // Colours hold blue in the high byte, so 0xFF0000 here is read back from the image as 0x0000FF.
  state.CategoryMarks[1] = CategoryMark{0, 3, 0xFF0000, 0};
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  s.area->show();  // the map is redrawn at once only when shown
  QCoreApplication::processEvents();
  // A leftover point: the redraw triggered by the menu must empty the series, which the count of 0
  // confirms.
  v.Series1->AddXY(0, 0, 0);

  const int x = 200, y = 150;
  emit v.Chart1->MouseDown(Qt::RightButton, {}, x, y);
  v.SetLegendPos->trigger();
  // Checked before DrawWhole, so the values come from the redraw the menu action caused; pixel to
  // degrees and back must return the same pixel.
  EXPECT_EQ(state.LegendX, x);
  EXPECT_EQ(state.LegendY, y);
  EXPECT_EQ(v.Series1->Count(), 0u);
  const QImage map = DrawWhole(*v.Chart1);
  EXPECT_EQ(testing::At(map, x, y), testing::BlackRgb);
  EXPECT_EQ(testing::At(map, x + 20, y + 24), 0x0000FFu);  // the blue mark
}

TEST(LegendPlacing, CornerMenuSendsTheLegendBack) {
  MapState state = DefaultState(3);
  state.CategoryCount = 1;
  state.LegendNames[1] = "Abies";
  state.CategoryMarks[1] = CategoryMark{0, 3, 0xFF0000, 0};
  state.LegendLon = 135;
  state.LegendLat = 40;
  WritableSheet s(state);
  MapViews& v = *s.views;
  v.ReplaceMaps(state, DesignClient, QString());
  DrawWhole(*v.Chart1);
  // The legend has to start on the map, or sending it away would prove nothing.
  ASSERT_GT(state.LegendX, 0);

  v.SetLegendPos0->trigger();  // not shown: nothing is repainted
  EXPECT_EQ(state.LegendLon, 0.0);
  EXPECT_EQ(state.LegendLat, 0.0);
  EXPECT_EQ(state.LegendX, -1);
  EXPECT_EQ(state.LegendY, -1);
  const QImage corner = DrawWhole(*v.Chart0);
  EXPECT_EQ(testing::At(corner, 24, 44), 0x0000FFu);
  const QImage map = DrawWhole(*v.Chart1);
  // Longitude 0 lies far west of the map's edge at 128, so drawing computes a negative LegendX and
  // leaves the box out.
  EXPECT_LT(state.LegendX, 0);
  EXPECT_EQ(
      testing::CountPixels(map, map.rect(), [](const QColor& c) { return c == QColor(0, 0, 255); }),
      0);

  // Shown, the map is redrawn at once: its drawing recomputes LegendX from longitude 0.
  s.area->show();
  QCoreApplication::processEvents();
  state.LegendX = 5;
  v.SetLegendPos0->trigger();
  // Below -1, not merely negative: -1 is what the action itself writes, so a smaller value can
  // only come from the redraw. Longitude 0 is 128 / 18, about 7 map widths, left of the west edge.
  EXPECT_LT(state.LegendX, -1);
}

}  // namespace
}  // namespace velna
