#include "data/plotting.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "data/data_commands.h"
#include "data/data_file.h"
#include "data_test_util.h"

namespace velna {
namespace {

using test::CategorySeries;
using test::JapanState;
using test::WriteBytes;

// A value as the views receive it: through a 32-bit float.
double F(double v) {
  return double(float(v));
}

struct Point {
  double x, y;
  Colour colour;
  bool operator==(const Point&) const = default;
};

std::vector<Point> Points(const PointSeries* s) {
  std::vector<Point> points;
  for (std::size_t i = 0; i < s->Count(); ++i)
    points.push_back({s->X(i), s->Y(i), s->PointColor(i)});
  return points;
}

void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ", colour " << p.colour << ")";
}

class PlotOnMapTest : public testing::Test {
 protected:
  void Store(std::initializer_list<const char*> lines) {
    store.Clear();
    for (const char* line : lines) store.Append(line);
  }
  void Plot() { PlotOnMap(store, state, series.table, views); }
  const CategoryRow& Row(int k) const { return series.table[k]; }
  std::size_t Total() const {
    std::size_t n = 0;
    for (int k = 1; k <= MaxCategories; ++k)
      n += Row(k).H->Count() + Row(k).W->Count() + Row(k).S->Count();
    return n;
  }

  RecordStore store;
  MapState state = JapanState();
  CategorySeries series;
  PlotViews views;
};

// The road of one record: a header opens category 1, a code record with an elevation code
// becomes one point in each view, with the category's mark.
TEST_F(PlotOnMapTest, CodeRecordWithElevation) {
  Store({"Herbarium records ", "53394512.05"});
  int legendRedraws = 0;
  views.RedrawLegend = [&] {
    ++legendRedraws;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  };
  Plot();
  EXPECT_EQ(state.CategoryCount, 1);
  EXPECT_EQ(state.LegendNames[1], QByteArray("Herbarium records "));
  const double lat = 8563.0 / 240, lon = 4469.0 / 32;
  const Colour rim = state.CategoryMarks[1].RimColor;
  EXPECT_EQ(Points(Row(1).H), (std::vector<Point>{{F(lon), F(lat), rim}}));
  EXPECT_EQ(Points(Row(1).W), (std::vector<Point>{{F(lon), 550, rim}}));
  EXPECT_EQ(Points(Row(1).S), (std::vector<Point>{{550, F(lat), rim}}));
  for (const PointSeries* s : {Row(1).H, Row(1).W, Row(1).S}) {
    EXPECT_TRUE(s->Active);
    EXPECT_EQ(s->Style, MarkShapeTable[1]);
    EXPECT_EQ(s->HorizSize, 2);
    EXPECT_EQ(s->VertSize, 2);
    EXPECT_EQ(s->FillColor, state.CategoryMarks[1].FillColor);
    EXPECT_EQ(s->RimColor, rim);
  }
  EXPECT_FALSE(Row(2).H->Active);
  EXPECT_EQ(legendRedraws, 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PlotOnMapTest, CoordinateRecordsPassThroughFloat) {
  state.GridSize = 0;
  Store({"Field notes", "35.6812,139.7671,40", "35.6812,139.7671,-5", "35.6812,139.7671"});
  Plot();
  const Colour rim = state.CategoryMarks[1].RimColor;
  const Point map{F(139.7671), F(35.6812), rim};
  EXPECT_NE(map.x, 139.7671);
  EXPECT_EQ(Points(Row(1).H), (std::vector<Point>{map, map, map}));
  // Below 0 m: the map only. Without elevation: 8888 m in both profiles.
  EXPECT_EQ(Points(Row(1).W), (std::vector<Point>{{map.x, 40, rim}, {map.x, 8888, rim}}));
  EXPECT_EQ(Points(Row(1).S), (std::vector<Point>{{40, map.y, rim}, {8888, map.y, rim}}));

  // Exactly 0 m is an elevation like any other: both profiles take it.
  Store({"Field notes", "35.6812,139.7671,0"});
  Plot();
  EXPECT_EQ(Points(Row(1).W), (std::vector<Point>{{map.x, 0, rim}}));
  EXPECT_EQ(Points(Row(1).S), (std::vector<Point>{{0, map.y, rim}}));
}

TEST_F(PlotOnMapTest, ProfilesOnlySwapTheSouthNorthAxes) {
  views.HorizonMap = false;
  state.GridSize = 0;
  Store({"Field notes", "35.5,139.25,1234"});
  Plot();
  EXPECT_EQ(Row(1).H->Count(), 0u);
  EXPECT_TRUE(Row(1).H->Active);
  const Colour rim = state.CategoryMarks[1].RimColor;
  EXPECT_EQ(Points(Row(1).W), (std::vector<Point>{{139.25, 1234, rim}}));
  EXPECT_EQ(Points(Row(1).S), (std::vector<Point>{{35.5, 1234, rim}}));
}

TEST_F(PlotOnMapTest, WithoutProfilesTheirSeriesStayEmptyButActive) {
  views.ProfileMap = false;
  Store({"Herbarium", "53394512.05", "Field notes", "35.5,139.25,100"});
  Plot();
  EXPECT_EQ(state.CategoryCount, 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(Row(k).H->Count(), 1u);
    EXPECT_EQ(Row(k).W->Count(), 0u);
    EXPECT_EQ(Row(k).S->Count(), 0u);
    EXPECT_TRUE(Row(k).W->Active);
    EXPECT_TRUE(Row(k).S->Active);
  }
}

TEST_F(PlotOnMapTest, WhichLinesAreHeaders) {
  Store({
      "53394512",          // before the first header: not plotted
      "35.5,139.25",       // the same
      "\x8d\xa1\x96\xd8",  // two full-width characters, 4 bytes: ignored
      "Herbarium",         // category 1
      "53394512",          //
      "\x8d\xa1\x96\xd8",  // ignored: the next record stays in category 1
      "53394513",          //
      "5339",              // too short
      "3,139",             // 5 bytes: ignored, though it would read as a coordinate record
      "Herb.",             // 5 bytes: ignored, no new category
      "3,139.",            // 6 bytes: a record of category 1
      "\t53394512",        // a tab starts a header (category 2)
      "-35.1,139.2",       // a minus sign too (category 3)
      ".53394512",         // and a point (category 4)
      " 35.5,139.25",      // a blank starts a record (category 4)
  });
  Plot();
  EXPECT_EQ(state.CategoryCount, 4);
  EXPECT_EQ(Row(1).H->Count(), 3u);
  EXPECT_NEAR(Row(1).H->X(2), 139.0, 0.01);  // the 6-byte record, snapped to its square
  EXPECT_NEAR(Row(1).H->Y(2), 3.0, 0.01);
  EXPECT_EQ(Row(2).H->Count(), 0u);
  EXPECT_EQ(Row(3).H->Count(), 0u);
  EXPECT_EQ(Row(4).H->Count(), 1u);
  EXPECT_EQ(state.LegendNames[2], QByteArray("\t53394512"));
  EXPECT_EQ(state.LegendNames[3], QByteArray("-35.1,139.2"));
}

TEST_F(PlotOnMapTest, SeventhHeaderEndsThePass) {
  Store({"Cat 1 ", "53394512", "Cat 2 ", "Cat 3 ", "Cat 4 ", "Cat 5 ", "Cat 6 ", "53394512",
         "Cat 7 ", "53394512", "Cat 8 "});
  Plot();
  EXPECT_EQ(state.CategoryCount, 6);
  EXPECT_EQ(state.LegendNames[6], QByteArray("Cat 6 "));
  EXPECT_EQ(Row(1).H->Count(), 1u);
  EXPECT_EQ(Row(6).H->Count(), 1u);
  EXPECT_EQ(Total(), 6u);  // two records, each in the map and both profiles
}

TEST_F(PlotOnMapTest, BadLinesAreSkippedAndThePassGoesOn) {
  Store({"Herbarium",
         "5339N4512",           // the letter at position 5 does not convert
         "53394512.",           // a point without elevation code
         "53394512 ",           // a blank at position 9
         "35.5,139.25,1200,x",  // four fields
         "35.5,,100",           // empty longitude
         "abc,def",             // a header, in fact (category 2)
         "99999999",            // outside the drawing range
         "53394512N.05"});      // the letter goes, the record plots
  Plot();
  EXPECT_EQ(state.CategoryCount, 2);
  EXPECT_EQ(Row(1).H->Count(), 0u);
  EXPECT_EQ(Row(2).H->Count(), 1u);
  EXPECT_EQ(Row(2).W->Y(0), 550);
}

TEST_F(PlotOnMapTest, EveryPassStartsAfresh) {
  Store({"Herbarium", "53394512", "53394512", "Field notes", "53394513"});
  Plot();
  EXPECT_EQ(Row(1).H->Count(), 2u);  // two records of the same square: two points
  Store({"Other name", "53394513"});
  Plot();
  EXPECT_EQ(state.CategoryCount, 1);
  EXPECT_EQ(state.LegendNames[1], QByteArray("Other name"));
  EXPECT_EQ(Row(1).H->Count(), 1u);
  EXPECT_FALSE(Row(2).H->Active);
  EXPECT_EQ(Row(2).H->Count(), 0u);

  store.Clear();
  Plot();
  EXPECT_EQ(state.CategoryCount, 0);
  EXPECT_EQ(Total(), 0u);
  for (int k = 1; k <= MaxCategories; ++k)
    EXPECT_FALSE(Row(k).H->Active || Row(k).W->Active || Row(k).S->Active);
}

TEST_F(PlotOnMapTest, ClearPlotItemEmptiesStoreAndSeries) {
  Store({"Herbarium", "53394512"});
  Plot();
  ClearPlotItemClick(store, state, series.table);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(state.CategoryCount, 0);
  EXPECT_EQ(Total(), 0u);
  EXPECT_FALSE(Row(1).H->Active);
}

// From the file to the views: the comment rule decides what plotting sees.
TEST_F(PlotOnMapTest, CommentsInTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.grd"));
  WriteBytes(path,
             "; survey 2001\r\n"
             "Herbarium ; 2001\r\n"
             "53394512 ;note\r\n"    // the blank before the comment breaks the code
             "35.5,139.2 ;note\r\n"  // a number may carry blanks
             "5339;note\r\n");
  LoadDataFile(store, path, true);
  state.GridSize = 0;
  Plot();
  EXPECT_EQ(state.CategoryCount, 1);
  EXPECT_EQ(state.LegendNames[1], QByteArray("Herbarium "));
  EXPECT_EQ(Points(Row(1).H),
            (std::vector<Point>{{F(139.2), 35.5, state.CategoryMarks[1].RimColor}}));
}

// Appending a second file continues the categories of the first; headers beyond the sixth
// end the pass.
TEST_F(PlotOnMapTest, AppendingContinuesTheCategories) {
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.grd"));
  const QString second = dir.filePath(QStringLiteral("second.grd"));
  WriteBytes(first, "Species A\n53394512\nSpecies B\n53394512\nSpecies C\n53394512\n");
  WriteBytes(second,
             "Species D\n53394512\nSpecies E\n53394512\nSpecies F\n53394512\n"
             "Species G\n53394512\n");
  PlotTarget target{state, series.table, views};
  ReadGrdFile(store, target, false, first, {});
  WMDropFiles(store, target, {second, first, first});
  EXPECT_EQ(state.DataFileName, second);
  EXPECT_EQ(store.Count(), 14);  // only the first dropped file was read
  EXPECT_EQ(state.CategoryCount, 6);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(Row(k).H->Count(), 1u) << k;
  EXPECT_EQ(state.LegendNames[4], QByteArray("Species D"));
  EXPECT_EQ(state.LegendNames[6], QByteArray("Species F"));
}

TEST_F(PlotOnMapTest, ReadGrdFileCancelledStillPlotsAndFailedReadDoesNot) {
  Store({"Herbarium", "53394512"});
  PlotTarget target{state, series.table, views};
  ReadGrdFile(store, target, false, QString(), {});
  EXPECT_EQ(Row(1).H->Count(), 1u);

  // A replacing read (the editor's "add") of a missing file: the field still takes the
  // name, the store stays, and nothing is plotted.
  ClearDotMaps(state, series.table);
  QStringList field;
  EXPECT_THROW(ReadGrdFile(store, target, false, QStringLiteral("/no/such/file.grd"),
                           [&](const QString& n) { field << n; }),
               std::runtime_error);
  EXPECT_EQ(Total(), 0u);
  EXPECT_EQ(field, QStringList{QStringLiteral("/no/such/file.grd")});
  EXPECT_THROW(WMDropFiles(store, target, {QStringLiteral("/no/such/file.grd")}),
               std::runtime_error);
  EXPECT_EQ(state.DataFileName, QStringLiteral("/no/such/file.grd"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // restored after the failed drop
  EXPECT_EQ(Total(), 0u);
  EXPECT_EQ(store.Count(), 2);
}

// The record report: every line that does not plot is listed with its reason, the others
// are counted per category; the status text says how many of each.
TEST_F(PlotOnMapTest, ReportNamesEveryLineThatDidNotPlotAndWhy) {
  state.GridSize = 1;  // the standard square: 8 digits needed, a ninth digit 5 rejected
  Store({
      "53394512",           // 0: before the first header
      "Camellia japonica",  // 1: header of category 1
      "53394512.05",        // 2: plotted
      "35.5,abc,100",       // 3: longitude no number
      " x5.5,139.5",        // 4: latitude no number (a blank starts a record)
      "35.5,139.5,high",    // 5: elevation no number
      "5339x512",           // 6: code no number
      "53394512.x",         // 7: elevation code no number
      "533945",             // 8: too short for the standard square
      "533945125",          // 9: ninth digit 5 names no standard square
      "533945121234",       // 10: eleven digits or more
      "30224512",           // 11: outside the drawing range (20..46 N, 122..154 E)
      "45.25,141.5,100",    // 12: plotted
      "Category 2",
      "Category 3",
      "Category 4",
      "Category 5",
      "Category 6",        // 13-17
      "53394512",          // 18: plotted in category 6
      "Seventh category",  // 19: after the sixth
      "53394512",          // 20: after the sixth
      "short",             // 21: five bytes: no record, not listed
  });
  state.LatSouth = 21;  // 30224512 lies at 20.1 N
  RecordReport report;
  int passes = 0;
  views.Reported = [&](const RecordReport& r) {
    report = r;
    ++passes;
  };
  Plot();
  ASSERT_EQ(passes, 1);
  struct Expected {
    qsizetype line;
    SkipReason reason;
    RecordFault fault;
  };
  const Expected expected[] = {
      {0, SkipReason::NoCategoryYet, RecordFault::None},
      {3, SkipReason::Record, RecordFault::BadLongitude},
      {4, SkipReason::Record, RecordFault::BadLatitude},
      {5, SkipReason::Record, RecordFault::BadElevation},
      {6, SkipReason::Record, RecordFault::BadCode},
      {7, SkipReason::Record, RecordFault::BadElevationCode},
      {8, SkipReason::Record, RecordFault::CodeTooShort},
      {9, SkipReason::Record, RecordFault::RejectedNinthDigit},
      {10, SkipReason::Record, RecordFault::CodeTooLong},
      {11, SkipReason::Record, RecordFault::OutsideRange},
      {19, SkipReason::AfterSixthCategory, RecordFault::None},
      {20, SkipReason::AfterSixthCategory, RecordFault::None},
  };
  ASSERT_EQ(report.Skipped.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(report.Skipped[i].Line, expected[i].line) << i;
    EXPECT_EQ(report.Skipped[i].Reason, expected[i].reason) << i;
    EXPECT_EQ(report.Skipped[i].Fault, expected[i].fault) << i;
    EXPECT_FALSE(ReasonText(report.Skipped[i]).isEmpty());
  }
  EXPECT_EQ(report.Plotted[1], 2);
  EXPECT_EQ(report.Plotted[6], 1);
  EXPECT_EQ(report.PlottedCount(), 3);
  EXPECT_EQ(Row(1).H->Count() + Row(6).H->Count(), 3u);
  EXPECT_EQ(state.CategoryCount, 6);  // the seventh header opens no category
  EXPECT_EQ(ReportSummary(report), QStringLiteral("3 件を描画, 12 件は描画されません"));
  EXPECT_EQ(SkippedLineText(store, report.Skipped[1]),
            QStringLiteral("4 行目: 35.5,abc,100: 経度が数値ではありません"));

  // A store where everything plots says nothing.
  Store({"Camellia japonica", "53394512.05"});
  Plot();
  EXPECT_TRUE(report.Skipped.empty());
  EXPECT_EQ(ReportSummary(report), QString());
}

}  // namespace
}  // namespace velna
