// The map build without a window: a settings board that is never part of one, the views on a
// sheet, the record store and the category table, as the command line puts them together.
// What the window adds around the build (its menus, status bar, repaint) is tested with the
// window.
#include "settings/map_build.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPoint>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "chart/chart.h"
#include "chart/series.h"
#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "map_build_fixture.h"
#include "platform/cp932.h"
#include "platform/dialog_host.h"
#include "platform/guard.h"
#include "platform/profile_file.h"
#include "platform/progress.h"
#include "settings/settings_board.h"
#include "settings/settings_file.h"
#include "views/base_map.h"
#include "views/map_views.h"

namespace velna {
namespace {

using testing::Bytes;
using testing::DataBytes;
using testing::kBaseMap;
using testing::kCoastAndBoundaryEntries;
using testing::kCoastEntries;
using testing::kDataLines;
using testing::kProfileEntries;
using testing::ViewCounts;

// The main window's client size before it is first shown.
const QSize kClient(800, 649);

class MapBuildTest : public ::testing::Test {
 public:  // the case tables' set-up functions use the helpers too
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    mapPath = WriteFile("japan.mdt", kBaseMap);
    dataPath = WriteFile("plants.grd", DataBytes());
    Make();
  }

  // The parts as the window's start makes them: the views first (the board lies in front of
  // them), the state's start values, then the board on the defaults of a missing settings
  // file, shown on its sheet.
  void Make() {
    board = nullptr;
    views.reset();
    area = std::make_unique<QScrollArea>();
    auto* sheet = new QWidget;
    area->setWidget(sheet);
    state = MapState();
    categories = CategoryTable();
    store = std::make_unique<RecordStore>();
    open = FileDialogState();
    open.Filter = OpenDialogFilters();
    views = std::make_unique<MapViews>(sheet, area.get(), state);
    views->FillCategoryTable(categories);
    state.FitToWidth = true;
    state.LegendX = 50;
    state.LegendY = 50;
    state.Magnification = 1;
    board = new SettingBoard(sheet, state, SharedDialogs{host, open, save, colour});
    board->SetStatusText = [this](int panel, const QString& text) { panels[panel] = text; };
    ReadIniFile(ProfileFile(dir.filePath("none.ini")), *board, state);
    board->show();
  }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
  }

  void PointBoard(const QString& map, const QString& data) {
    board->SetEditText(board->EditMapFile, map);
    board->SetEditText(board->EditGrdFile, data);
  }
  void PointBoard() { PointBoard(mapPath, dataPath); }

  // The build as a command runs it: a failure is shown once and ends it.
  void Build() {
    RunGuarded(host, [this] {
      BuildMap(MapBuildParts{
          *board, *views, *store, categories, kClient, [this] { board->hide(); }, {}});
    });
  }

  std::vector<std::string> StoreLines() const { return testing::StoreLines(*store); }

  ViewCounts Counts() const {
    ViewCounts c;
    c.H0 = views->SeriesH0->Count();
    c.W0 = views->SeriesW0->Count();
    c.S0 = views->SeriesS0->Count();
    for (int k = 1; k <= MaxCategories; ++k) {
      c.H.push_back(categories[k].H->Count());
      c.W.push_back(categories[k].W->Count());
      c.S.push_back(categories[k].S->Count());
    }
    const Chart* charts[] = {views->Chart0, views->Chart1, views->Chart2, views->Chart3};
    for (int i = 0; i < 4; ++i) {
      c.Geometry.push_back(charts[i]->geometry());
      if (!charts[i]->isHidden()) c.Shown << QStringLiteral("Chart%1").arg(i);
    }
    return c;
  }

  std::size_t RecordsPlotted() const {
    std::size_t n = 0;
    for (int k = 1; k <= MaxCategories; ++k) {
      n += categories[k].H->Count() + categories[k].W->Count() + categories[k].S->Count();
    }
    return n;
  }

  QString ErrorsText() const { return host.Errors.join("\n"); }

  QTemporaryDir dir;
  QString mapPath, dataPath;
  ScriptedDialogHost host;
  FileDialogState open, save;
  ColorDialogState colour;
  MapState state;
  CategoryTable categories;
  std::unique_ptr<RecordStore> store;
  std::unique_ptr<QScrollArea> area;  // owns the sheet, the charts and the board
  std::unique_ptr<MapViews> views;
  SettingBoard* board = nullptr;
  std::map<int, QString> panels;
};

TEST_F(MapBuildTest, BuildFromTheBoardDrawsBaseMapAndRecords) {
  PointBoard();
  ASSERT_EQ(state.DataFileName, dataPath);
  Build();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_TRUE(host.OpenAsked.empty());  // the base map exists: no dialog
  EXPECT_TRUE(board->isHidden());
  EXPECT_EQ(state.MapFileName, mapPath);

  const ViewCounts c = Counts();
  EXPECT_EQ(c.Shown, QStringList({"Chart0", "Chart1", "Chart2", "Chart3"}));
  EXPECT_EQ(c.H0, std::size_t(kCoastEntries));  // boundaries off on the default board
  EXPECT_EQ(c.W0, std::size_t(kProfileEntries));
  EXPECT_EQ(c.S0, std::size_t(kProfileEntries));
  EXPECT_EQ(c.H, std::vector<std::size_t>({3, 2, 0, 0, 0, 0}));
  EXPECT_EQ(c.W, c.H);
  EXPECT_EQ(c.S, c.H);
  EXPECT_TRUE(categories[2].H->Active);
  EXPECT_FALSE(categories[3].H->Active);
  EXPECT_EQ(state.CategoryCount, 2);
  EXPECT_EQ(state.LegendNames[1], Bytes(u"標本記録 "));  // the blank before the comment
  EXPECT_EQ(state.LegendNames[2], Bytes(u"野外観察"));
  // The coast lines in the map's own coordinates, the break where the separator stood.
  EXPECT_DOUBLE_EQ(views->SeriesH0->X(0), 139.0);
  EXPECT_DOUBLE_EQ(views->SeriesH0->Y(2), 36.0);
  EXPECT_TRUE(views->SeriesH0->IsNull(3));
  EXPECT_DOUBLE_EQ(views->SeriesH0->X(4), 140.5);

  const std::vector<std::string> lines = StoreLines();
  ASSERT_EQ(lines.size(), std::size_t(kDataLines));
  EXPECT_EQ(lines[0], Bytes(u"標本記録 ").toStdString());
  EXPECT_EQ(lines[1], "53394512");
  EXPECT_EQ(lines[4], "5339");
  EXPECT_EQ(lines[7], "36.1,140.1");
  EXPECT_EQ(board->EditGrdFile->text(), dataPath);
  // The board's status texts come with the build, window or not.
  EXPECT_EQ(panels[0], "plants.grd");
  EXPECT_EQ(panels[2], "3次");
  EXPECT_EQ(panels[4], "なし");
}

TEST_F(MapBuildTest, EachViewSetShowsItsViewsAndFillsOnlyTheirSeries) {
  struct Case {
    bool horizon, profile;
    int viewSet;
    QStringList shown;
    std::size_t h0, w0, h1, w1;
  };
  const Case cases[] = {
      {true, false, 1, {"Chart1"}, kCoastEntries, 0, 3, 0},
      {false, true, 2, {"Chart2", "Chart3"}, 0, kProfileEntries, 0, 3},
      {true,
       true,
       3,
       {"Chart0", "Chart1", "Chart2", "Chart3"},
       kCoastEntries,
       kProfileEntries,
       3,
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.viewSet);
    Make();
    PointBoard();
    board->HorizonMap->setChecked(k.horizon);
    board->ProfileMap->setChecked(k.profile);
    Build();
    ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
    EXPECT_EQ(state.ViewSet, k.viewSet);
    const ViewCounts c = Counts();
    EXPECT_EQ(c.Shown, k.shown);
    EXPECT_EQ(c.H0, k.h0);
    EXPECT_EQ(c.W0, k.w0);
    EXPECT_EQ(c.H[0], k.h1);
    EXPECT_EQ(c.W[0], k.w1);
    EXPECT_EQ(c.S[0], k.w1);
    EXPECT_EQ(store->Count(), kDataLines);
  }
}

TEST_F(MapBuildTest, MissingBaseMapAsksForOneInItsFolder) {
  const QString other = WriteFile("other.mdt", kBaseMap);
  // Cancelled: the views are laid out, the base map cannot be read, no records come.
  PointBoard();
  ASSERT_TRUE(QFile::remove(mapPath));  // named on the board, gone by the build
  board->MScale1->setChecked(true);
  store->Append("earlier line");
  Build();
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].FilterIndex, 2);
  EXPECT_EQ(host.OpenAsked[0].InitialDir, dir.path());
  ASSERT_EQ(host.Errors.size(), 1) << ErrorsText().toStdString();
  EXPECT_EQ(host.Errors[0], mapPath + " を開けません");
  {
    const ViewCounts c = Counts();
    EXPECT_EQ(c.Shown, QStringList({"Chart0", "Chart1", "Chart2", "Chart3"}));
    EXPECT_GT(c.Geometry[1].width(), 0);
    // The first-order grid lines are set up, dotted.
    EXPECT_TRUE(views->Chart1->BottomAxis.Grid.Visible);
    EXPECT_TRUE(views->Chart1->BottomAxis.Grid.SmallDots);
    EXPECT_EQ(c.H0 + c.W0 + c.S0, 0u);
    EXPECT_EQ(RecordsPlotted(), 0u);
    EXPECT_EQ(StoreLines(), std::vector<std::string>({"earlier line"}));
    EXPECT_TRUE(board->isHidden());
  }
  // Answered: the build goes on with the file picked, and the board shows it.
  WriteFile("japan.mdt", kBaseMap);
  host = ScriptedDialogHost();
  Make();
  PointBoard();
  ASSERT_TRUE(QFile::remove(mapPath));
  host.OpenAnswers.push_back(other);
  Build();
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].FilterIndex, 2);
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_EQ(board->EditMapFile->text(), other);
  EXPECT_EQ(state.MapFileName, other);
  const ViewCounts c = Counts();
  EXPECT_EQ(c.H0, std::size_t(kCoastEntries));
  EXPECT_EQ(c.H, std::vector<std::size_t>({3, 2, 0, 0, 0, 0}));
}

TEST_F(MapBuildTest, FailedStepStopsTheBuildWhereItFailed) {
  struct Case {
    const char* name;
    std::function<void(MapBuildTest&)> arrange;
    QString error;
    bool boardHidden;
    QStringList shown;
    std::size_t h0;
  };
  const Case cases[] = {
      {"conversion error in the base map",
       [](MapBuildTest& t) {
         const QString bad = t.WriteFile("bad.mdt",
                                         "*H-MAP\r\n139.0,35.0\r\n139.5,35.5\r\n139.7,abc\r\n"
                                         "140.0,36.0\r\n*END\r\n");
         t.PointBoard(bad, t.dataPath);
       },
       "'abc' は浮動小数点数ではありません",
       true,
       {"Chart0", "Chart1", "Chart2", "Chart3"},
       2},
      {"unreadable board field",
       [](MapBuildTest& t) {
         t.PointBoard(t.mapPath, t.dataPath);
         t.board->EditGH2->setText("38OO");
       },
       "'38OO' は浮動小数点数ではありません",
       false,       // the board is not taken, so not hidden
       {"Chart0"},  // the blank corner chart of the start; nothing laid out
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    host = ScriptedDialogHost();
    Make();
    k.arrange(*this);
    store->Append("earlier line");
    Build();
    ASSERT_EQ(host.Errors.size(), 1) << ErrorsText().toStdString();
    EXPECT_EQ(host.Errors[0], k.error);
    EXPECT_EQ(board->isHidden(), k.boardHidden);
    const ViewCounts c = Counts();
    EXPECT_EQ(c.Shown, k.shown);
    EXPECT_EQ(c.H0, k.h0);  // the points read before the fault stay
    EXPECT_EQ(RecordsPlotted(), 0u);
    EXPECT_EQ(StoreLines(), std::vector<std::string>({"earlier line"}));
  }
}

TEST_F(MapBuildTest, EmptyDataFieldDrawsTheBaseMapAndKeepsTheStore) {
  PointBoard(mapPath, QString());
  store->Append(Bytes(u"標本記録"));
  store->Append("53394512");
  Build();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  const ViewCounts c = Counts();
  EXPECT_EQ(c.H0, std::size_t(kCoastEntries));
  EXPECT_EQ(c.W0, std::size_t(kProfileEntries));
  EXPECT_EQ(RecordsPlotted(), 0u);
  EXPECT_EQ(state.CategoryCount, 0);
  EXPECT_EQ(StoreLines(), std::vector<std::string>({Bytes(u"標本記録").toStdString(), "53394512"}));
  EXPECT_EQ(panels[0], "");
}

TEST_F(MapBuildTest, SecondBuildWithAnUnchangedBoardGivesTheSameViews) {
  PointBoard();
  board->Prefecture->setChecked(true);
  Build();
  const ViewCounts first = Counts();
  EXPECT_EQ(first.H0, std::size_t(kCoastAndBoundaryEntries));
  board->ReSetItemClick();
  Build();
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_EQ(Counts(), first);
  EXPECT_EQ(store->Count(), kDataLines);  // replaced, not appended
  EXPECT_EQ(state.CategoryCount, 2);
}

// Everything of the build's parts a build may change, with the pictures of the views: what a
// cancelled build must leave as it found it.
struct BuildLook {
  MapState State;
  QString MapField, DataField;
  bool BoardHidden = false;
  QPoint BoardPos;
  QSize SheetSize;
  std::vector<std::string> Lines;
  ViewCounts Counts;
  std::vector<std::array<Axis, 4>> Axes;  // Chart0..Chart3
  QStringList Titles;
  // The map lines point by point: x, y, colour, break; and the pens.
  std::vector<std::vector<std::tuple<double, double, Colour, bool>>> MapLines;
  std::vector<int> PenWidths;
  std::vector<QImage> Pictures;  // each view drawn on its own, then the whole sheet on screen
  bool operator==(const BuildLook&) const = default;
};

// Lines of a data file: a category and count grid-square codes.
QByteArray ManyRecords(const char* category, int count) {
  QByteArray bytes = QByteArray(category) + "\r\n";
  for (int i = 0; i < count; ++i) bytes += QByteArray::number(53394500 + i % 90) + "\r\n";
  return bytes;
}

// A base map of many coast-line points.
QByteArray ManyCoastPoints(int count) {
  QByteArray bytes = "*H-MAP\r\n";
  for (int i = 0; i < count; ++i) bytes += "139." + QByteArray::number(i % 1000) + ",35.5\r\n";
  return bytes;
}

class CancelledBuildTest : public MapBuildTest {
 public:
  BuildLook Look() {
    BuildLook look;
    // The pictures first: a drawing of the map sets the legend's place in the state.
    for (Chart* chart : {views->Chart0, views->Chart1, views->Chart2, views->Chart3}) {
      look.Pictures.push_back(chart->CopyBitmap());
      look.Axes.push_back({chart->BottomAxis, chart->LeftAxis, chart->RightAxis, chart->TopAxis});
      look.Titles << chart->TitleText;
    }
    look.Pictures.push_back(area->grab().toImage());
    look.State = state;
    look.MapField = board->EditMapFile->text();
    look.DataField = board->EditGrdFile->text();
    look.BoardHidden = board->isHidden();
    look.BoardPos = board->pos();
    look.SheetSize = area->widget()->size();
    look.Lines = StoreLines();
    look.Counts = Counts();
    for (const LineSeries* s : {views->SeriesH0, views->SeriesW0, views->SeriesS0}) {
      auto& points = look.MapLines.emplace_back();
      for (std::size_t i = 0; i < s->Count(); ++i)
        points.emplace_back(s->X(i), s->Y(i), s->PointColor(i), s->IsNull(i));
      look.PenWidths.push_back(s->PenWidth);
    }
    return look;
  }

  // The scripted progress, with the sheet drawn at every report as the progress dialog lets
  // the window repaint while the build runs: the views' pictures of the half-built map must
  // not outlive a cancel.
  class Repainting : public Progress {
   public:
    Repainting(std::shared_ptr<Progress> scripted, QWidget& sheet)
        : scripted_(std::move(scripted)), sheet_(sheet) {}
    void Begin(const QString& step, std::int64_t total) override { scripted_->Begin(step, total); }
    bool Advance(std::int64_t done) override {
      if (sheet_.isVisible()) sheet_.grab();
      return scripted_->Advance(done);
    }

   private:
    std::shared_ptr<Progress> scripted_;
    QWidget& sheet_;
  };

  bool BuildWithProgress() {
    return RunGuarded(host, [this] {
      BuildMap(MapBuildParts{
          *board,
          *views,
          *store,
          categories,
          kClient,
          [this] { board->hide(); },
          {},
          nullptr,
          {},
          std::make_shared<Repainting>(host.StartProgress(QStringLiteral("build")), *area)});
    });
  }

  // A board that differs from the first build in everything the build takes: the precision,
  // the grid lines, the boundaries, the range, the ceiling, the map-line width and both files.
  void ChangeBoard(const QString& map, const QString& data) {
    board->ReSetItemClick();
    board->GScale10->setChecked(true);
    board->MScale2->setChecked(true);
    board->Prefecture->setChecked(true);
    board->SetEditText(board->EditGX1, QStringLiteral("138.30"));
    board->SetEditText(board->EditGX2, QStringLiteral("141.00"));
    board->SetEditText(board->EditGY1, QStringLiteral("34.30"));
    board->SetEditText(board->EditGY2, QStringLiteral("36.30"));
    board->SetEditText(board->EditGH2, QStringLiteral("2500"));
    board->MapLWBtnClick();
    PointBoard(map, data);
  }
};

// A build cancelled while it reads the base map, reads the records or plots them leaves the
// map state, the board, the layout with its axes and grid-square lines, the map lines, the
// points and the store as they were, and the views draw the same pixels; no message is
// shown. The same build without the cancel then draws its new map.
TEST_F(CancelledBuildTest, CancelAtEachStepLeavesEverythingAsBefore) {
  area->resize(kClient);
  area->show();
  PointBoard();
  ASSERT_TRUE(BuildWithProgress()) << ErrorsText().toStdString();
  ASSERT_EQ(state.CategoryCount, 2);
  const QString bigMap = WriteFile("large.mdt", ManyCoastPoints(20000));
  const QString bigData = WriteFile("big.grd", ManyRecords("Large ones", 200000));

  struct Case {
    QString Step;
    std::int64_t Done;  // where the cancel comes: bytes or lines into the step
  };
  const Case cases[] = {
      {ReadingBaseMapStep(), 100000}, {ReadingDataStep(), 1 << 20}, {PlottingStep(), 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step.toStdString());
    ChangeBoard(bigMap, bigData);
    const BuildLook before = Look();
    ASSERT_FALSE(before.BoardHidden);
    host.CancelAtStep = c.Step;
    host.CancelAtDone = c.Done;
    EXPECT_FALSE(BuildWithProgress());
    EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
    EXPECT_EQ(host.ProgressSteps.back(), c.Step);
    const BuildLook after = Look();
    EXPECT_EQ(after.State, before.State);
    EXPECT_EQ(after.MapField, before.MapField);
    EXPECT_EQ(after.DataField, before.DataField);
    EXPECT_FALSE(after.BoardHidden);
    EXPECT_EQ(after.BoardPos, before.BoardPos);
    EXPECT_EQ(after.SheetSize, before.SheetSize);
    EXPECT_EQ(after.Lines, before.Lines);
    EXPECT_EQ(after.Counts, before.Counts);
    EXPECT_EQ(after.Axes, before.Axes);
    EXPECT_EQ(after.Titles, before.Titles);
    EXPECT_EQ(after.MapLines, before.MapLines);
    EXPECT_EQ(after.PenWidths, before.PenWidths);
    ASSERT_EQ(after.Pictures.size(), before.Pictures.size());
    for (std::size_t i = 0; i < after.Pictures.size(); ++i)
      EXPECT_TRUE(after.Pictures[i] == before.Pictures[i]) << "picture " << i;
  }

  // Not cancelled, the same build reads both large files and draws something else.
  host.CancelAtStep.clear();
  const BuildLook before = Look();
  ASSERT_TRUE(BuildWithProgress()) << ErrorsText().toStdString();
  const BuildLook after = Look();
  EXPECT_EQ(store->Count(), 200001);
  EXPECT_EQ(state.CategoryCount, 1);
  EXPECT_EQ(state.GridSize, 10);
  EXPECT_EQ(views->SeriesH0->Count(), 20000u);
  EXPECT_TRUE(board->isHidden());
  EXPECT_NE(after.Axes, before.Axes);
  EXPECT_FALSE(after.Pictures[1] == before.Pictures[1]);
}

// A build that fails (not cancelled) with a progress keeps what its steps gave, as without
// one: the new layout, the base-map points read before the fault, the records of the build
// before.
TEST_F(CancelledBuildTest, FailureWithAProgressKeepsWhatTheStepsGave) {
  PointBoard();
  ASSERT_TRUE(BuildWithProgress()) << ErrorsText().toStdString();
  const auto lines = StoreLines();
  const ViewCounts first = Counts();
  const QString bad = WriteFile(
      "bad.mdt", "*H-MAP\r\n139.0,35.0\r\n139.5,35.5\r\n139.7,abc\r\n140.0,36.0\r\n*END\r\n");
  ChangeBoard(bad, dataPath);
  EXPECT_FALSE(BuildWithProgress());
  ASSERT_EQ(host.Errors.size(), 1);
  EXPECT_EQ(host.Errors[0], "'abc' は浮動小数点数ではありません");
  EXPECT_EQ(views->SeriesH0->Count(), 2u);
  EXPECT_EQ(state.GridSize, 10);
  EXPECT_EQ(state.MapFileName, bad);
  EXPECT_DOUBLE_EQ(views->Chart1->BottomAxis.Minimum, 138.5);
  EXPECT_EQ(StoreLines(), lines);
  EXPECT_EQ(Counts().H, first.H);
  EXPECT_TRUE(board->isHidden());
}

}  // namespace
}  // namespace velna
