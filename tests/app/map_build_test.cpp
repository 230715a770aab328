// The map build as the main window runs it: the window's part around it, the display-option
// menus and zoom that rebuild or re-lay it, and the commands on the records that replot it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../settings/map_build_fixture.h"
#include "app/main_window.h"
#include "chart/chart.h"
#include "chart/series.h"
#include "data/data_editor.h"
#include "data/data_file.h"
#include "data/legend_editor.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "data/record_text_view.h"
#include "export/figure_export.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "settings/settings_board.h"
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
using testing::StoreLines;
using testing::ViewCounts;

class MapBuildTest : public ::testing::Test {
 public:  // the case tables' set-up functions use the helpers too
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    home = DefaultSettingsPath();  // no settings file: the board starts on its defaults
    QFile::remove(home);
    mapPath = WriteFile("japan.mdt", kBaseMap);
    dataPath = WriteFile("plants.grd", DataBytes());
  }
  void TearDown() override { QFile::remove(home); }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
  }

  // The board pointed at the fixtures.
  static void PointBoard(TForm1& form, const QString& map, const QString& data) {
    form.Board->SetEditText(form.Board->EditMapFile, map);
    form.Board->SetEditText(form.Board->EditGrdFile, data);
  }
  void PointBoard(TForm1& form) { PointBoard(form, mapPath, dataPath); }

  static std::vector<Chart*> Charts(TForm1& form) {
    return {form.Views->Chart0, form.Views->Chart1, form.Views->Chart2, form.Views->Chart3};
  }

  static ViewCounts Counts(TForm1& form) {
    ViewCounts c;
    c.H0 = form.Views->SeriesH0->Count();
    c.W0 = form.Views->SeriesW0->Count();
    c.S0 = form.Views->SeriesS0->Count();
    for (int k = 1; k <= MaxCategories; ++k) {
      c.H.push_back(form.Categories[k].H->Count());
      c.W.push_back(form.Categories[k].W->Count());
      c.S.push_back(form.Categories[k].S->Count());
    }
    const std::vector<Chart*> charts = Charts(form);
    for (int i = 0; i < 4; ++i) {
      c.Geometry.push_back(charts[i]->geometry());
      if (!charts[i]->isHidden()) c.Shown << QStringLiteral("Chart%1").arg(i);
    }
    return c;
  }

  static std::size_t RecordsPlotted(TForm1& form) {
    std::size_t n = 0;
    for (int k = 1; k <= MaxCategories; ++k) {
      n += form.Categories[k].H->Count() + form.Categories[k].W->Count() +
           form.Categories[k].S->Count();
    }
    return n;
  }

  static QStringList Checked(const std::vector<QAction*>& actions) {
    QStringList names;
    for (QAction* a : actions) {
      if (a->isChecked()) names << a->objectName();
    }
    return names;
  }
  static std::vector<QAction*> GridLineItems(TForm1& form) {
    return {form.NoMeshLine, form.FirstMeshLine, form.SecondMeshLine, form.ThirdMeshLine};
  }
  static std::vector<QAction*> PrecisionItems(TForm1& form) {
    return {form.PlotSize12, form.PlotSize1,  form.PlotSize2,
            form.PlotSize5,  form.PlotSize10, form.PlotSize0};
  }

  QString ErrorsText() const { return host.Errors.join("\n"); }

  QTemporaryDir dir;
  QString home, mapPath, dataPath;
  ScriptedDialogHost host;
};

// The build itself (its steps, failures, the missing base map) is tested without a window
// with the settings; here the window's part around it.
TEST_F(MapBuildTest, NewMapButtonBuildsAndTheWindowShowsTheResult) {
  TForm1 form({}, &host);
  PointBoard(form);
  ASSERT_EQ(form.State.DataFileName, dataPath);
  form.Board->NewMapBtn->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_TRUE(host.OpenAsked.empty());  // the base map exists: no dialog
  EXPECT_TRUE(form.Board->isHidden());
  EXPECT_EQ(form.State.MapFileName, mapPath);

  const ViewCounts c = Counts(form);
  EXPECT_EQ(c.Shown, QStringList({"Chart0", "Chart1", "Chart2", "Chart3"}));
  EXPECT_EQ(c.H0, std::size_t(kCoastEntries));  // boundaries off on the default board
  EXPECT_EQ(c.H, std::vector<std::size_t>({3, 2, 0, 0, 0, 0}));
  EXPECT_EQ(form.Store->Count(), kDataLines);

  EXPECT_EQ(form.PanelText(0), "plants.grd");
  EXPECT_EQ(form.PanelText(2), "3次");
  EXPECT_EQ(form.PanelText(4), "なし");
  EXPECT_TRUE(form.EditMenu->isEnabled());
}

// The File and Edit menus' exports report to the dialog host's progress; a cancel there (as
// the dialog's button gives it) writes nothing, leaves the clipboard alone and shows no box.
TEST_F(MapBuildTest, ExportsFromTheMenusCanBeCancelled) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  auto contents = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QString emf = WriteFile("old.emf", "an older figure");
  const QString pdf = dir.filePath("plants-3D.pdf");
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));

  host.CancelAtStep = FigureDrawingStep();
  host.SaveAnswers = {emf, pdf};
  host.SaveFilterAnswers = {4, 1};  // the metafile's filter, then PDF
  form.SaveToEMFItem->trigger();
  form.SaveFigureItem->trigger();
  form.CopyEMFItem->trigger();
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_EQ(host.ProgressTitles.count(QStringLiteral("図を書き出す")), 3);
  EXPECT_EQ(contents(emf), QByteArray("an older figure"));
  EXPECT_FALSE(QFileInfo::exists(pdf));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{"japan.mdt", "old.emf", "plants.grd"}));
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

  host.CancelAtStep.clear();
  host.SaveAnswers = {emf, pdf};
  host.SaveFilterAnswers = {4, 1};
  form.SaveToEMFItem->trigger();
  form.SaveFigureItem->trigger();
  form.CopyEMFItem->trigger();
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_TRUE(contents(emf).startsWith(QByteArray("\x01\x00\x00\x00", 4)));
  EXPECT_TRUE(contents(pdf).startsWith("%PDF"));
  EXPECT_TRUE(clipboard->mimeData()->hasFormat(QStringLiteral("image/x-emf")));
}

// A field the build cannot read leaves the board on screen and the window as it was.
TEST_F(MapBuildTest, UnreadableBoardFieldKeepsTheBoardShown) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->EditGH2->setText("38OO");
  form.Board->NewMapBtn->click();
  ASSERT_EQ(host.Errors.size(), 1) << ErrorsText().toStdString();
  EXPECT_EQ(host.Errors[0], "'38OO' は浮動小数点数ではありません");
  EXPECT_FALSE(form.Board->isHidden());
  EXPECT_EQ(Counts(form).Shown, QStringList({"Chart0"}));
}

// A build that fails after the board was taken but before the base map is drawn shows the
// board again with the message, where the range or the file can be put right.
TEST_F(MapBuildTest, FailureBeforeTheBaseMapShowsTheBoardAgain) {
  struct Case {
    const char* Name;
    std::function<void(MapBuildTest&, TForm1&)> Arrange;
    QString Error;
  };
  const std::vector<Case> cases = {
      {"range running backwards",
       [](MapBuildTest& t, TForm1& form) {
         t.PointBoard(form);
         form.Board->SetEditText(form.Board->EditGX2, QStringLiteral("127.00"));
       },
       QStringLiteral("作図の範囲が正しくありません: 経度 128〜127, 緯度 30〜46")},
      {"no base map named, dialog cancelled",
       [](MapBuildTest& t, TForm1& form) { t.PointBoard(form, QString(), t.dataPath); },
       QStringLiteral("地形図ファイルが指定されていません")},
      {"base map that does not convert",
       [](MapBuildTest& t, TForm1& form) {
         t.PointBoard(form, t.WriteFile("bad.mdt", "*H-MAP\r\n139.0,abc\r\n*END\r\n"), t.dataPath);
       },
       QStringLiteral("'abc' は浮動小数点数ではありません")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    host = ScriptedDialogHost();
    TForm1 form({}, &host);
    c.Arrange(*this, form);
    form.Board->NewMapBtn->click();
    ASSERT_EQ(host.Errors.size(), 1) << ErrorsText().toStdString();
    EXPECT_EQ(host.Errors[0], c.Error);
    EXPECT_FALSE(form.Board->isHidden());
    EXPECT_EQ(form.Board->pos(), QPoint(100, 80));
  }
}

// A cancelled build leaves the window as it was before the command, to the pixel: the board
// back where it stood with its fields and choices, the status panels and the message over
// them, the menu's check marks, the map, its lines and points. Cancelled at each step, from
// the board and from a display-option item; then the same build, not cancelled, draws.
TEST_F(MapBuildTest, CancelledBuildLeavesTheWindowAsItWas) {
  QApplication::setCursorFlashTime(0);  // a blinking caret would differ between two pictures
  TForm1 form({}, &host);
  form.show();

  QByteArray map = "*H-MAP\r\n";
  for (int i = 0; i < 20000; ++i) map += "139." + QByteArray::number(i % 1000) + ",35.5\r\n";
  const QString bigMap = WriteFile("large.mdt", map);
  QByteArray data = "Large ones\r\n";
  for (int i = 0; i < 200000; ++i) data += QByteArray::number(53394500 + i % 90) + "\r\n";
  const QString bigData = WriteFile("big.grd", data);

  struct Shell {
    QImage Picture;
    MapState State;
    QStringList Panels;
    QString Message;
    QStringList Checked;
    std::vector<std::string> Lines;
    ViewCounts Counts;
  };
  auto take = [&form] {
    QCoreApplication::processEvents();  // every repaint asked for is done
    Shell s;
    s.Picture = form.grab().toImage();
    s.State = form.State;
    for (int i = 0; i < TForm1::PanelCount; ++i) s.Panels << form.PanelText(i);
    s.Message = form.StatusBar1->currentMessage();
    std::vector<QAction*> items = PrecisionItems(form);
    for (QAction* a : GridLineItems(form)) items.push_back(a);
    items.push_back(form.PrefLines);
    s.Checked = Checked(items);
    s.Lines = StoreLines(*form.Store);
    s.Counts = Counts(form);
    return s;
  };
  auto expectSame = [](const Shell& after, const Shell& before) {
    EXPECT_TRUE(after.Picture == before.Picture);
    EXPECT_TRUE(after.State == before.State);
    EXPECT_EQ(after.Panels, before.Panels);
    EXPECT_EQ(after.Message, before.Message);
    EXPECT_EQ(after.Checked, before.Checked);
    EXPECT_EQ(after.Lines, before.Lines);
    EXPECT_EQ(after.Counts, before.Counts);
  };

  // The first build cancelled: the board over the blank sheet, as at the start.
  {
    PointBoard(form, mapPath, bigData);
    const Shell before = take();
    host.CancelAtStep = PlottingStep();
    host.CancelAtDone = 100000;
    form.Board->NewMapBtn->click();
    EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
    expectSame(take(), before);
    EXPECT_EQ(Counts(form).Shown, QStringList({"Chart0"}));
  }

  // A record that does not plot, so the status bar's message stands over the panels.
  host.CancelAtStep.clear();
  PointBoard(form, mapPath, WriteFile("first.grd", DataBytes() + Bytes(u"35.9,東経,300\r\n")));
  form.Board->NewMapBtn->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  ASSERT_FALSE(form.StatusBar1->currentMessage().isEmpty());

  struct Case {
    QString Step;
    std::int64_t Done;
  };
  const Case cases[] = {
      {ReadingBaseMapStep(), 100000}, {ReadingDataStep(), 1 << 20}, {PlottingStep(), 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Step.toStdString());
    // From the board: another precision, grid lines, boundaries, range and both files.
    form.ReSetItem->trigger();
    form.Board->GScale10->setChecked(true);
    form.Board->MScale2->setChecked(true);
    form.Board->Prefecture->setChecked(true);
    form.Board->SetEditText(form.Board->EditGX1, QStringLiteral("138.30"));
    form.Board->SetEditText(form.Board->EditGX2, QStringLiteral("141.00"));
    PointBoard(form, bigMap, bigData);
    const Shell before = take();
    host.CancelAtStep = c.Step;
    host.CancelAtDone = c.Done;
    form.Board->NewMapBtn->click();
    EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
    EXPECT_EQ(host.ProgressSteps.back(), c.Step);
    expectSame(take(), before);
    EXPECT_FALSE(form.Board->isHidden());

    // From the menu, with the board put away: the item's choice goes back on the board too.
    form.Board->BtnSettingCancel->click();
    const Shell beforeItem = take();
    const BoardChoices choices = form.Board->Choices();
    form.PlotSize12->trigger();
    EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
    expectSame(take(), beforeItem);
    EXPECT_EQ(form.Board->Choices(), choices);
    EXPECT_TRUE(form.Board->isHidden());
  }

  // Not cancelled: the board's build reads both large files.
  host.CancelAtStep.clear();
  form.ReSetItem->trigger();
  const Shell before = take();
  form.Board->NewMapBtn->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  const Shell after = take();
  EXPECT_TRUE(form.Board->isHidden());
  EXPECT_EQ(form.State.GridSize, 10);
  EXPECT_EQ(form.Store->Count(), 200001);
  EXPECT_EQ(form.Views->SeriesH0->Count(), 20000u);
  EXPECT_EQ(form.PanelText(0), "big.grd");
  EXPECT_FALSE(after.Picture == before.Picture);
}

// ---- display options ----

TEST_F(MapBuildTest, GridLineItemsHoldOneBoardButtonAtATime) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_EQ(Checked(GridLineItems(form)), QStringList({"NoMeshLine"}));
  struct Step {
    QAction* TForm1::*item;
    int meshSize;
    QStringList checked;
    const char* panel;
  };
  const Step steps[] = {
      {&TForm1::FirstMeshLine, 1, {"FirstMeshLine"}, "1次"},
      {&TForm1::ThirdMeshLine, 3, {"ThirdMeshLine"}, "3次"},  // chosen while the first is on
      {&TForm1::SecondMeshLine, 2, {"SecondMeshLine"}, "2次"},
      {&TForm1::SecondMeshLine, 0, {}, "なし"},  // chosen while ticked: none at all
      {&TForm1::ThirdMeshLine, 3, {"ThirdMeshLine"}, "3次"},
      {&TForm1::ThirdMeshLine, 0, {}, "なし"},
      {&TForm1::NoMeshLine, 0, {"NoMeshLine"}, "なし"},
      {&TForm1::FirstMeshLine, 1, {"FirstMeshLine"}, "1次"},
      {&TForm1::FirstMeshLine, 0, {}, "なし"},
  };
  for (const Step& s : steps) {
    QAction* item = form.*(s.item);
    SCOPED_TRACE(item->objectName().toStdString() + " -> " + std::to_string(s.meshSize));
    item->trigger();
    ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
    EXPECT_EQ(form.State.MeshSize, s.meshSize);
    EXPECT_EQ(Checked(GridLineItems(form)), s.checked);
    const QRadioButton* buttons[] = {form.Board->MScale0, form.Board->MScale1, form.Board->MScale2,
                                     form.Board->MScale3};
    int ticked = 0;
    for (const QRadioButton* b : buttons) ticked += b->isChecked() ? 1 : 0;
    EXPECT_EQ(ticked, s.checked.size());
    EXPECT_EQ(form.PanelText(4), QString::fromUtf8(s.panel));
    EXPECT_EQ(form.Views->Chart1->BottomAxis.Grid.Visible, s.meshSize != 0);
    EXPECT_EQ(form.Store->Count(), kDataLines);  // every item builds the map
    EXPECT_EQ(form.Categories[1].H->Count(), 3u);
  }
}

TEST_F(MapBuildTest, BoundaryItemTogglesTheBoundariesOfTheBaseMap) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_FALSE(form.PrefLines->isChecked());
  form.PrefLines->trigger();
  EXPECT_TRUE(form.Board->Prefecture->isChecked());
  EXPECT_TRUE(form.PrefLines->isChecked());
  EXPECT_EQ(form.Views->SeriesH0->Count(), std::size_t(kCoastAndBoundaryEntries));
  form.PrefLines->trigger();
  EXPECT_FALSE(form.Board->Prefecture->isChecked());
  EXPECT_FALSE(form.PrefLines->isChecked());
  EXPECT_EQ(form.Views->SeriesH0->Count(), std::size_t(kCoastEntries));
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
}

TEST_F(MapBuildTest, PrecisionItemsTickTheirBoardButtonAndRebuild) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  const ViewCounts before = Counts(form);
  ASSERT_EQ(Checked(PrecisionItems(form)), QStringList({"PlotSize1"}));

  // Chosen while ticked: the same map again.
  form.PlotSize1->trigger();
  EXPECT_EQ(form.State.GridSize, 1);
  EXPECT_EQ(Checked(PrecisionItems(form)), QStringList({"PlotSize1"}));
  EXPECT_EQ(Counts(form), before);
  EXPECT_EQ(form.Store->Count(), kDataLines);

  struct Case {
    QAction* TForm1::*item;
    QRadioButton* SettingBoard::*button;
    int gridSize;
    const char* panel;
  };
  const Case cases[] = {
      {&TForm1::PlotSize12, &SettingBoard::GScale12, 12, "1/2"},
      {&TForm1::PlotSize2, &SettingBoard::GScale2, 2, "2倍"},
      {&TForm1::PlotSize5, &SettingBoard::GScale5, 5, "5倍"},
      {&TForm1::PlotSize10, &SettingBoard::GScale10, 10, "2次"},
      {&TForm1::PlotSize0, &SettingBoard::GScale0, 0, "・"},
      {&TForm1::PlotSize1, &SettingBoard::GScale1, 1, "3次"},
  };
  for (const Case& k : cases) {
    QAction* item = form.*(k.item);
    SCOPED_TRACE(item->objectName().toStdString());
    item->trigger();
    EXPECT_TRUE((form.Board->*(k.button))->isChecked());
    EXPECT_EQ(form.State.GridSize, k.gridSize);
    EXPECT_EQ(Checked(PrecisionItems(form)), QStringList({item->objectName()}));
    EXPECT_EQ(form.PanelText(2), QString::fromUtf8(k.panel));
    // The coordinate records are plotted at every precision.
    EXPECT_EQ(form.Categories[2].H->Count(), 2u);
  }
  EXPECT_EQ(Counts(form), before);
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
}

TEST_F(MapBuildTest, ViewItemsChooseTheViewsAndNeverCarryACheckMark) {
  TForm1 form({}, &host);
  PointBoard(form);
  struct Case {
    QAction* TForm1::*item;
    int viewSet;
    bool horizon, profile;
    QStringList shown;
  };
  const Case cases[] = {
      {&TForm1::ShowHorizon, 1, true, false, {"Chart1"}},
      {&TForm1::ShowVertical, 2, false, true, {"Chart2", "Chart3"}},
      {&TForm1::ShowAll, 3, true, true, {"Chart0", "Chart1", "Chart2", "Chart3"}},
      {&TForm1::ShowVertical, 2, false, true, {"Chart2", "Chart3"}},
      {&TForm1::ShowHorizon, 1, true, false, {"Chart1"}},
  };
  for (const Case& k : cases) {
    QAction* item = form.*(k.item);
    SCOPED_TRACE(item->objectName().toStdString());
    item->trigger();
    ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
    EXPECT_EQ(form.State.ViewSet, k.viewSet);
    EXPECT_EQ(form.Board->HorizonMap->isChecked(), k.horizon);
    EXPECT_EQ(form.Board->ProfileMap->isChecked(), k.profile);
    EXPECT_EQ(Counts(form).Shown, k.shown);
    EXPECT_TRUE(form.Board->isHidden());
    EXPECT_EQ(form.Categories[1].H->Count(), k.horizon ? 3u : 0u);
    EXPECT_EQ(form.Categories[1].W->Count(), k.profile ? 3u : 0u);
    for (QAction* a : {form.ShowAll, form.ShowHorizon, form.ShowVertical}) {
      EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
    }
  }
}

TEST_F(MapBuildTest, DoubleClickOnAProfileShowsTheHorizontalMapAlone) {
  for (int profile : {2, 3}) {
    SCOPED_TRACE(profile);
    TForm1 form({}, &host);
    PointBoard(form);
    form.Board->NewMapBtn->click();
    ASSERT_EQ(form.State.ViewSet, 3);
    Chart* chart = profile == 2 ? form.Views->Chart2 : form.Views->Chart3;
    emit chart->DoubleClicked();
    EXPECT_EQ(form.State.ViewSet, 1);
    EXPECT_FALSE(form.Board->ProfileMap->isChecked());
    EXPECT_EQ(Counts(form).Shown, QStringList({"Chart1"}));
    EXPECT_EQ(form.Categories[1].H->Count(), 3u);
  }
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
}

TEST_F(MapBuildTest, ZoomLeavesTheProfilesAloneAndEnlargesTheThreeViewMap) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.ShowVertical->trigger();
  ASSERT_EQ(form.State.ViewSet, 2);
  const ViewCounts profiles = Counts(form);
  for (QAction* zoom : {form.ShowBigMap, form.ShowMegaMap, form.ShowHeightFill}) {
    SCOPED_TRACE(zoom->objectName().toStdString());
    zoom->trigger();
    EXPECT_EQ(form.State.Magnification, 1);
    EXPECT_TRUE(form.State.FitToWidth);
    EXPECT_EQ(Counts(form), profiles);
  }

  form.ShowAll->trigger();
  const ViewCounts normal = Counts(form);
  form.ShowBigMap->trigger();
  EXPECT_EQ(form.State.Magnification, 2);
  const ViewCounts big = Counts(form);
  EXPECT_EQ(big.Geometry[1].width(), 2 * normal.Geometry[1].width());
  EXPECT_NEAR(big.Geometry[1].height(), 2 * normal.Geometry[1].height(), 1);
  // Only the layout again: the base map and the records stay.
  EXPECT_EQ(big.H0, normal.H0);
  EXPECT_EQ(big.H, normal.H);
  form.ShowWidthFill->trigger();
  EXPECT_EQ(form.State.Magnification, 1);
  EXPECT_EQ(Counts(form).Geometry, normal.Geometry);
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
}

// ---- commands on the records ----

TEST_F(MapBuildTest, ReadingDataFilesReplotsAppendsAndReplaces) {
  const QString added = WriteFile("added.grd", Bytes(u"追加記録\r\n35.9,139.9,300\r\n"));
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_EQ(form.State.CategoryCount, 2);

  // Cancelled: the store as it stands is plotted again.
  form.Store->Append("36.2,140.2,20");
  form.ReLoadGrd->trigger();
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].FilterIndex, 3);
  EXPECT_EQ(host.OpenAsked[0].InitialDir, dir.path());
  EXPECT_EQ(form.Store->Count(), kDataLines + 1);
  EXPECT_EQ(form.Categories[2].H->Count(), 3u);

  // Appended: the categories go on from those already held; the data field stays.
  host.OpenAnswers.push_back(added);
  form.AddPlotItem->trigger();
  EXPECT_EQ(form.Store->Count(), kDataLines + 3);
  EXPECT_EQ(form.State.CategoryCount, 3);
  EXPECT_EQ(form.State.LegendNames[3], Bytes(u"追加記録"));
  EXPECT_EQ(form.Categories[3].H->Count(), 1u);
  EXPECT_EQ(form.Categories[1].H->Count(), 3u);
  EXPECT_EQ(form.Board->EditGrdFile->text(), dataPath);
  EXPECT_EQ(form.State.DataFileName, dataPath);

  // Replaced: the file alone, and the data field names it.
  host.OpenAnswers.push_back(added);
  form.ReLoadGrd->trigger();
  EXPECT_EQ(StoreLines(*form.Store),
            std::vector<std::string>({Bytes(u"追加記録").toStdString(), "35.9,139.9,300"}));
  EXPECT_EQ(form.State.CategoryCount, 1);
  EXPECT_EQ(form.State.LegendNames[1], Bytes(u"追加記録"));
  EXPECT_EQ(form.Categories[1].H->Count(), 1u);
  EXPECT_EQ(form.Categories[2].H->Count(), 0u);
  EXPECT_EQ(form.Board->EditGrdFile->text(), added);
  EXPECT_EQ(form.State.DataFileName, added);
  // The base map is not read again by these commands.
  EXPECT_EQ(form.Views->SeriesH0->Count(), std::size_t(kCoastEntries));
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
}

// The profiles get the new points as the map does, so they are painted again with it.
TEST_F(MapBuildTest, ReadingADataFileRepaintsEveryView) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.show();
  form.Board->NewMapBtn->click();
  QCoreApplication::processEvents();
  struct PaintCounter : QObject {
    std::map<QObject*, int> Paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++Paints[watched];
      return false;
    }
  } counter;
  for (Chart* chart : Charts(form)) chart->installEventFilter(&counter);
  host.OpenAnswers.push_back(dataPath);
  form.ReLoadGrd->trigger();
  QCoreApplication::processEvents();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  for (Chart* chart : Charts(form)) {
    EXPECT_GT(counter.Paints[chart], 0) << chart->objectName().toStdString();
  }
}

// After the build and after every other plotting pass the status bar's last panel says how
// many records did not plot; a pass where all plot empties it.
TEST_F(MapBuildTest, StatusBarCountsTheRecordsThatDidNotPlot) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_TRUE(form.StatusBar1->currentMessage().isEmpty());

  const QString bad =
      WriteFile("bad.grd", Bytes(u"悪い記録\r\n35.9,東経,300\r\n35.9,139.9,300\r\n"));
  host.OpenAnswers.push_back(bad);
  form.AddPlotItem->trigger();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  const qsizetype plotted = form.LastReport.PlottedCount();
  EXPECT_EQ(form.StatusBar1->currentMessage(),
            QStringLiteral("%1 件を描画, 1 件は描画されません").arg(plotted));
  ASSERT_EQ(form.LastReport.Skipped.size(), 1u);
  EXPECT_EQ(form.LastReport.Skipped[0].Line, kDataLines + 1);
  EXPECT_EQ(form.LastReport.Skipped[0].Fault, RecordFault::BadLongitude);
  // A read-out brings the panels back.
  form.SetPanelText(6, QStringLiteral(" 35ﾟ30'"));
  EXPECT_TRUE(form.StatusBar1->currentMessage().isEmpty());
}

TEST_F(MapBuildTest, ClearingEmptiesStoreAndSeries) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_GT(RecordsPlotted(form), 0u);
  form.ClearPlotItem->trigger();
  EXPECT_EQ(form.Store->Count(), 0);
  EXPECT_EQ(RecordsPlotted(form), 0u);
  EXPECT_EQ(form.State.CategoryCount, 0);
  for (int k = 1; k <= MaxCategories; ++k) EXPECT_FALSE(form.Categories[k].H->Active) << k;
  EXPECT_EQ(form.Views->SeriesH0->Count(), std::size_t(kCoastEntries));
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
}

TEST_F(MapBuildTest, DroppedFileIsAppendedAndTheNextBuildReadsItAlone) {
  const QString dropped = WriteFile("dropped.grd", Bytes(u"追加記録\r\n35.9,139.9,300\r\n"));
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(dataPath)});
  form.DropFiles(mime);
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_EQ(form.State.DataFileName, NativePath(dropped));
  EXPECT_EQ(form.Board->EditGrdFile->text(), dataPath);  // the field is left alone
  EXPECT_EQ(form.Store->Count(), kDataLines + 2);        // only the first file of the drop
  EXPECT_EQ(form.State.CategoryCount, 3);
  EXPECT_EQ(form.Categories[3].H->Count(), 1u);
  EXPECT_EQ(form.Categories[1].H->Count(), 3u);

  form.ReSetItem->trigger();
  form.Board->NewMapBtn->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_EQ(form.Store->Count(), 2);
  EXPECT_EQ(form.State.CategoryCount, 1);
  EXPECT_EQ(form.Categories[1].H->Count(), 1u);
  EXPECT_EQ(form.Board->EditGrdFile->text(), NativePath(dropped));
  EXPECT_EQ(form.State.DataFileName, NativePath(dropped));
  EXPECT_EQ(form.PanelText(0), "dropped.grd");
}

TEST_F(MapBuildTest, DataEditorDrawPlotsTheEditedText) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  form.EdDataItem->trigger();
  ASSERT_TRUE(form.Form2->isVisible());
  ASSERT_EQ(form.Form2->Memo1->PlainText().count('\n'), kDataLines);

  // The second category goes; the first gets one record more.
  form.Form2->Memo1->SelectAll();
  form.Form2->Memo1->InsertText(
      QStringLiteral("標本記録\n53394512\n35.6812,139.7671,40\n36.0,140.0\n"));
  form.Form2->BtnReDrawMap->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_FALSE(form.Form2->isVisible());
  EXPECT_EQ(form.State.CategoryCount, 1);
  EXPECT_EQ(form.Categories[1].H->Count(), 3u);
  EXPECT_EQ(form.Categories[2].H->Count(), 0u);
  EXPECT_EQ(form.State.LegendNames[1], Bytes(u"標本記録"));
  EXPECT_EQ(form.Store->Count(), 4);
  EXPECT_EQ(form.Store->Line(3).toByteArray(), QByteArray("36.0,140.0"));

  // The next build reads the data file again: the unsaved edit is replaced.
  form.ReSetItem->trigger();
  form.Board->NewMapBtn->click();
  EXPECT_EQ(form.Store->Count(), kDataLines);
  EXPECT_EQ(form.Categories[2].H->Count(), 2u);

  // The editor's "add" reads like a new load: the file replaces the text and names the field.
  const QString added = WriteFile("added.grd", Bytes(u"追加記録\r\n35.9,139.9,300\r\n"));
  form.EdDataItem->trigger();
  host.OpenAnswers.push_back(added);
  form.Form2->BtnEdOpen->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  ASSERT_EQ(host.OpenAsked.size(), 1u);
  EXPECT_EQ(host.OpenAsked[0].FilterIndex, 3);
  EXPECT_EQ(form.Store->Count(), 2);
  QCoreApplication::processEvents();  // the open editor shows the new lines after the command
  EXPECT_EQ(form.Form2->Memo1->PlainText(), QStringLiteral("追加記録\n35.9,139.9,300\n"));
  EXPECT_EQ(form.State.CategoryCount, 1);
  EXPECT_EQ(form.Categories[1].H->Count(), 1u);
  EXPECT_EQ(form.Board->EditGrdFile->text(), added);
}

}  // namespace
}  // namespace velna

namespace velna {
namespace {

TEST_F(MapBuildTest, LegendEditorOpensFromEveryMenuAndItsRedrawReplots) {
  TForm1 form({}, &host);
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_EQ(form.State.CategoryCount, 2);
  // The category table reaches the editor's controls; row 1 shows the last category.
  for (int k = 1; k <= MaxCategories; ++k) ASSERT_NE(form.Categories[k].CBoxMark, nullptr) << k;
  for (QAction* item : {form.EditMarkItem, form.Views->EditLegend, form.Views->EditLegend0}) {
    form.MrkEd->hide();
    item->trigger();
    EXPECT_FALSE(form.MrkEd->isHidden()) << item->objectName().toStdString();
  }
  // A new shape for category 1 (row 2) reaches its points at the redraw.
  form.Categories[2].CBoxMark->setCurrentIndex(7);  // row 2 is category 1
  form.MrkEd->BtnReDraw->click();
  EXPECT_TRUE(form.MrkEd->isHidden());
  EXPECT_EQ(form.State.CategoryMarks[1].Style, 7);
  EXPECT_EQ(form.Categories[1].H->Style, PointerStyle::Diamond);
  EXPECT_EQ(form.Categories[1].H->Count(), 3u);
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();

  // A new name for category 2 (row 1) is its header line now, and is saved with the data.
  form.EditMarkItem->trigger();
  form.Categories[1].EditLegName->setText(QStringLiteral("野外観察 2001"));
  form.MrkEd->BtnReDraw->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
  EXPECT_EQ(form.State.LegendNames[2], Bytes(u"野外観察 2001"));
  EXPECT_EQ(form.Categories[2].H->Count(), 2u);
  const QString saved = dir.filePath("saved.grd");
  host.SaveAnswers.push_back(saved);
  form.SavePlotItem->trigger();
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_EQ(lines.size(), kDataLines + 1);
  EXPECT_EQ(lines[5], Bytes(u"野外観察 2001\r"));
  EXPECT_EQ(lines[0], Bytes(u"標本記録 \r"));
}

}  // namespace
}  // namespace velna

namespace velna {
namespace {

TEST_F(MapBuildTest, FigureExportWritesTheMetafileAndLeavesTheScreenMappingAlone) {
  TForm1 form({}, &host);
  form.show();
  PointBoard(form);
  form.Board->NewMapBtn->click();
  ASSERT_EQ(form.State.ViewSet, 3);
  QCoreApplication::processEvents();  // the screen drawing
  const int columnOnScreen = form.Views->Chart1->CalcXPosValue(140);

  const QString figure = dir.filePath("figure.emf");
  host.SaveAnswers.push_back(figure);
  form.SaveToEMFItem->trigger();
  ASSERT_EQ(host.SaveAsked.size(), 1u);
  EXPECT_EQ(host.SaveAsked[0].FilterIndex, 4);
  EXPECT_EQ(host.SaveAsked[0].FileName, "plants-3D.emf");
  QFile file(figure);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GE(bytes.size(), 108);
  EXPECT_EQ(bytes[0], 1);  // the header record comes first
  EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF"));
  // The export drew into a figure of its own size; a press still reads the screen's pixels,
  // with no repaint in between.
  EXPECT_EQ(form.Views->Chart1->CalcXPosValue(140), columnOnScreen);
  EXPECT_EQ(form.Views->Chart1->ScreenMapping().PlotRect(),
            form.Views->Chart1->Mapping().PlotRect());

  // The same figure as PNG: the name proposed with the first filter's extension, the format
  // from the filter chosen, the resolution asked with 300 dpi selected, the physical size kept.
  const QString png = dir.filePath("figure.png");
  host.SaveAnswers.push_back(png);
  host.SaveFilterAnswers.push_back(3);
  host.ChoiceAnswers.push_back(1);  // 150 dpi
  form.SaveFigureItem->trigger();
  ASSERT_EQ(host.SaveAsked.size(), 2u);
  EXPECT_EQ(host.SaveAsked[1].FileName, "plants-3D.pdf");
  ASSERT_EQ(host.SaveAsked[1].Filter.size(), 3u);
  EXPECT_EQ(host.SaveAsked[1].Filter[2].Pattern, "*.png");
  ASSERT_EQ(host.ChoiceAsked.size(), 1u);
  EXPECT_EQ(host.ChoiceAsked[0].Items, QStringList({"96", "150", "300", "600"}));
  EXPECT_EQ(host.ChoiceAsked[0].Index, 2);
  const QImage image(png);
  const QSize figureSize =
      LayoutForViewSet(3, form.State.AspectRatio, form.State.Magnification).Size;
  EXPECT_EQ(image.size(), FigurePixels(figureSize, 150));
  EXPECT_EQ(image.width(), int(std::lround(figureSize.width() * 150 / 96.0)));
  EXPECT_NEAR(image.dotsPerMeterX(), 150 / 0.0254, 1);
  EXPECT_EQ(form.Views->Chart1->CalcXPosValue(140), columnOnScreen);
  // The next save proposes the format chosen last.
  host.SaveAnswers.push_back(std::nullopt);
  form.SaveFigureItem->trigger();
  EXPECT_EQ(host.SaveAsked.back().FileName, "plants-3D.png");
  EXPECT_TRUE(host.Errors.isEmpty()) << ErrorsText().toStdString();
}

}  // namespace
}  // namespace velna
