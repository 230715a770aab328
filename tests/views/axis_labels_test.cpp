#include <gtest/gtest.h>

#include <QImage>

#include "platform/convert.h"
#include "views/axis_labels.h"
#include "views_fixture.h"

namespace velna {
namespace {

using testing::DefaultState;
using testing::Sheet;

const QString Deg(1, QChar(DegreeMark));

TEST(AxisLabelText, Rewrite) {
  struct Case {
    const char* text;
    QString want;
  } cases[] = {
      {"128", "128" + Deg},
      {"146", "146" + Deg},
      {"30.0", "30" + Deg},
      {"30.7", " "},
      {"31.3", " "},
      {"32.0", "32" + Deg},
      {"128.1", " "},
      {"0", "0" + Deg},
      {"-0.0", "0" + Deg},
      {"-5", "-5" + Deg},
      {"1500m", "1500m"},
      {"0m", "0m"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AxisLabelText(QString::fromLatin1(c.text), true), c.want);
  }
  EXPECT_EQ(Deg, QStringLiteral("ﾟ"));
  EXPECT_EQ(AxisLabelText(QStringLiteral("30.0"), false), QStringLiteral("30.0"));
}

// Labels as the chart formats them: a longitude step of 1/8 degree gives 128ﾟ, seven blanks,
// 129ﾟ; the latitude step of 40 minutes gives 30ﾟ, two blanks, 32ﾟ.
TEST(AxisLabelText, FormattedSteps) {
  QStringList lon;
  for (int i = 0; i <= 8; ++i) {
    lon << AxisLabelText(QString::fromStdString(FormatFloat("###.#", 128 + i * 0.125)), true);
  }
  EXPECT_EQ(lon, (QStringList{"128" + Deg, " ", " ", " ", " ", " ", " ", " ", "129" + Deg}));
  QStringList lat;
  for (int i = 0; i <= 3; ++i) {
    lat << AxisLabelText(QString::fromStdString(FormatFloat("##.0", 30 + i * (2.0 / 3.0))), true);
  }
  EXPECT_EQ(lat, (QStringList{"30" + Deg, " ", " ", "32" + Deg}));
}

// Each view's handler rewrites only in the layout where that view shows its labels.
TEST(AxisLabelHandlers, ByLayout) {
  MapState state = DefaultState(1);
  Sheet s(state);
  MapViews& v = *s.views;
  auto label = [](Chart* chart, const char* text) {
    QString t = QString::fromLatin1(text);
    chart->OnGetAxisLabel(chart->BottomAxis, t);
    return t;
  };
  struct Case {
    int viewSet;
    QString map, westEast, southNorth;
  } cases[] = {
      {1, "30" + Deg, "30.0", "30.0"},
      {2, "30.0", "30" + Deg, "30" + Deg},
      {3, "30.0", "30.0", "30.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewSet);
    state.ViewSet = c.viewSet;  // read at every drawing
    EXPECT_EQ(label(v.Chart1, "30.0"), c.map);
    EXPECT_EQ(label(v.Chart2, "30.0"), c.westEast);
    EXPECT_EQ(label(v.Chart3, "30.0"), c.southNorth);
    EXPECT_EQ(label(v.Chart2, "1500m"), QStringLiteral("1500m"));
  }
}

}  // namespace
}  // namespace velna

namespace velna {
namespace {

// The horizontal map alone over 128-146 E, 30-46 N, painted: degree labels at both ends of
// both axes (128ﾟ and 146ﾟ under the map's first and last columns, 30ﾟ and 46ﾟ beside its
// bottom and top rows), whole inside the view, whatever the grid-line order.
TEST(AxisLabelsDrawn, HorizontalMapAloneLabelsTheEndsOfItsRange) {
  for (int meshSize : {0, 1, 2, 3}) {
    SCOPED_TRACE(meshSize);
    MapState state = testing::DefaultState(1);
    state.MeshSize = meshSize;
    testing::Sheet s(state);
    MapViews& v = *s.views;
    v.ReplaceMaps(state, testing::DesignClient, QString());
    v.SetGridType(state);
    Chart& map = *v.Chart1;
    QImage image(map.size(), QImage::Format_RGB32);
    map.render(&image);
    auto aqua = [&](QRect r) {
      r &= image.rect();
      int n = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
          const QColor c(image.pixel(x, y));
          n += c.red() < 160 && c.green() > 200 && c.blue() > 200;
        }
      return n;
    };
    const QRect plot = map.PlotRect();
    const int below = plot.bottom() + 4;
    // Under the first and the last column: both halves of a label.
    for (int column : {plot.left(), plot.right()}) {
      EXPECT_GT(aqua(QRect(column - 16, below, 14, 20)), 5) << column;
      EXPECT_GT(aqua(QRect(column + 2, below, 14, 20)), 5) << column;
    }
    // Beside the bottom and the top row: a label reaching above and below the row.
    for (int row : {plot.bottom(), plot.top()}) {
      EXPECT_GT(aqua(QRect(plot.left() - 40, row - 7, 36, 6)), 3) << row;
      EXPECT_GT(aqua(QRect(plot.left() - 40, row + 1, 36, 6)), 3) << row;
    }
    // Nothing cut at the view's edges.
    EXPECT_EQ(aqua(QRect(0, 0, 1, image.height())) +
                  aqua(QRect(image.width() - 1, 0, 1, image.height())) +
                  aqua(QRect(0, image.height() - 1, image.width(), 1)),
              0);
  }
}

}  // namespace
}  // namespace velna
