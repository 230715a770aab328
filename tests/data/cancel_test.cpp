// Long work cancelled through its progress: a load leaves the store as it was, a plotting
// pass leaves the category series as they were.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/data_commands.h"
#include "data/data_file.h"
#include "data/plotting.h"
#include "data_test_util.h"
#include "platform/dialog_host.h"

namespace velna {
namespace {

using test::CategorySeries;
using test::JapanState;
using test::Lines;
using test::WriteBytes;

// A data file of two categories and enough code records to fill several read chunks and
// several slices of the plotting pass.
QByteArray LargeData(int records) {
  QByteArray data = "Big one ; note\r\n";
  for (int i = 0; i < records; ++i) {
    if (i == records / 2) data += "Big two\r\n";
    data += QByteArray::number(53394500 + i % 100) + ".0" + QByteArray::number(i % 10) + "\r\n";
  }
  return data;
}

// Everything of a series that a pass sets.
struct SeriesPicture {
  std::vector<double> X, Y;
  std::vector<Colour> Colours;
  bool Active;
  PointerStyle Style;
  int HorizSize, VertSize;
  Colour Fill, Rim;
  bool operator==(const SeriesPicture&) const = default;
};

std::vector<SeriesPicture> Picture(const CategoryTable& table) {
  std::vector<SeriesPicture> pictures;
  for (int k = 1; k <= MaxCategories; ++k) {
    for (const PointSeries* s : {table[k].H, table[k].W, table[k].S}) {
      SeriesPicture p{{},           {},          {},           s->Active,  s->Style,
                      s->HorizSize, s->VertSize, s->FillColor, s->RimColor};
      for (std::size_t i = 0; i < s->Count(); ++i) {
        p.X.push_back(s->X(i));
        p.Y.push_back(s->Y(i));
        p.Colours.push_back(s->PointColor(i));
      }
      pictures.push_back(std::move(p));
    }
  }
  return pictures;
}

class CancelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    bigFile = dir.filePath(QStringLiteral("big.grd"));
    WriteBytes(bigFile, LargeData(300000));
  }
  QTemporaryDir dir;
  QString bigFile;
  ScriptedDialogHost host;
};

// Replacing and appending, cancelled after the first megabyte: the same lines as before,
// the board's field not set. The same load not cancelled reads the whole file, so the
// cancel is what kept the store.
TEST_F(CancelTest, CancelledLoadLeavesTheStoreAsItWas) {
  for (const bool replace : {true, false}) {
    SCOPED_TRACE(replace ? "replace" : "append");
    RecordStore store;
    store.Append("Kept ");
    store.Append("53394512");
    const auto before = Lines(store);
    int fieldSet = 0;
    const auto field = [&](const QString&) { ++fieldSet; };

    host.CancelAtStep = ReadingDataStep();
    host.CancelAtDone = 1 << 20;
    auto progress = host.StartProgress(QStringLiteral("load"));
    EXPECT_THROW(LoadDataFile(store, bigFile, replace, field, progress.get()), WorkCancelled);
    EXPECT_EQ(Lines(store), before);
    EXPECT_EQ(fieldSet, 0);
    EXPECT_EQ(host.ProgressSteps.back(), ReadingDataStep());
    EXPECT_EQ(host.ProgressTotals.back(), QFileInfo(bigFile).size());

    host.CancelAtStep.clear();
    LoadDataFile(store, bigFile, replace, field, progress.get());
    EXPECT_EQ(store.Count(), (replace ? 0 : 2) + 300002);
    EXPECT_EQ(fieldSet, replace ? 1 : 0);
  }
}

// A plotting pass cancelled half-way leaves what the pass before it drew: points, marks,
// active flags, the category count and the legend names; no report is made.
TEST_F(CancelTest, CancelledPlottingPassLeavesTheCategorySeriesAsTheyWere) {
  RecordStore store;
  MapState state = JapanState();
  CategorySeries series;
  PlotViews views;
  for (const char* line :
       {"First ", "53394512.05", "35.6812,139.7671,40", "Second", "52350000.10", "Third one"})
    store.Append(line);
  PlotOnMap(store, state, series.table, views);
  const auto before = Picture(series.table);
  const int categories = state.CategoryCount;
  const auto names = state.LegendNames;
  ASSERT_EQ(categories, 3);

  LoadDataFile(store, bigFile, true);
  state.CategoryMarks[1].Size = 9;
  state.CategoryMarks[1].FillColor = 0x123456;
  int reports = 0;
  views.Reported = [&](const RecordReport&) { ++reports; };
  host.CancelAtStep = PlottingStep();
  host.CancelAtDone = 200000;
  views.WorkProgress = host.StartProgress(QStringLiteral("plot"));
  EXPECT_THROW(PlotOnMap(store, state, series.table, views), WorkCancelled);
  EXPECT_EQ(Picture(series.table), before);
  EXPECT_EQ(state.CategoryCount, categories);
  EXPECT_EQ(state.LegendNames, names);
  EXPECT_EQ(reports, 0);

  // Not cancelled, the same pass draws the large file.
  host.CancelAtStep.clear();
  PlotOnMap(store, state, series.table, views);
  EXPECT_EQ(state.CategoryCount, 2);
  EXPECT_EQ(series.table[1].H->Count() + series.table[2].H->Count(), 300000u);
  EXPECT_EQ(reports, 1);
}

// The read command: a cancelled reading plots nothing and keeps the store; the drop the same.
TEST_F(CancelTest, CancelledCommandsKeepStoreAndSeries) {
  RecordStore store;
  MapState state = JapanState();
  CategorySeries series;
  store.Append("First ");
  store.Append("53394512.05");
  PlotViews views;
  PlotOnMap(store, state, series.table, views);
  const auto before = Picture(series.table);
  const auto lines = Lines(store);

  host.CancelAtStep = ReadingDataStep();
  host.CancelAtDone = 1 << 20;
  views.WorkProgress = host.StartProgress(QStringLiteral("read"));
  EXPECT_THROW(ReadGrdFile(store, PlotTarget{state, series.table, views}, false, bigFile, {}),
               WorkCancelled);
  EXPECT_EQ(Lines(store), lines);
  EXPECT_EQ(Picture(series.table), before);
  EXPECT_THROW(WMDropFiles(store, PlotTarget{state, series.table, views}, bigFile), WorkCancelled);
  EXPECT_EQ(Lines(store), lines);
  EXPECT_EQ(Picture(series.table), before);
}

}  // namespace
}  // namespace velna
