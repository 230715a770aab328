#include <gtest/gtest.h>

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
