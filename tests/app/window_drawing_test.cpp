// What the main window shows on the screen after the commands that change the views: the
// pixels are read back from the window's backing store, as the user would see them, with
// presses delivered as real mouse events.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/main_window.h"
#include "chart/chart.h"
#include "data/data_editor.h"
#include "data/legend_editor.h"
#include "data/record_store.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "settings/settings_board.h"
#include "views/map_views.h"

namespace velna {
namespace {

const QByteArray kBaseMap =
    "*H-MAP\r\n139.0,35.0\r\n139.5,35.5\r\n140.0,36.0\r\n*G-MAP\r\n"
    "*WE-PROF\r\n139.0,100\r\n139.5,800\r\n*SN-PROF\r\n35.0,200\r\n36.0,600\r\n*END\r\n";

// The marks' fill colours of a settings file with no marks: blue.
const QColor kMarkBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

class WindowDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    home = DefaultSettingsPath();
    QFile::remove(home);
    mapPath = Write("japan.mdt", kBaseMap);
    dataPath = Write("plants.grd", Cp932Encode(u"標本記録\r\n35.6812,139.7671,40\r\n"
                                               u"野外観察\r\n35.5,139.2,100\r\n"));
    onePoint = Write("one.grd", Cp932Encode(u"北の記録\r\n44.5,145.0,2500\r\n"));
  }
  void TearDown() override { QFile::remove(home); }

  QString Write(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  // The window shown, the board pointed at the fixtures, the three views built.
  void Build(TForm1& form) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Board->SetEditText(form.Board->EditMapFile, mapPath);
    form.Board->SetEditText(form.Board->EditGrdFile, dataPath);
    form.Board->NewMapBtn->click();
    ASSERT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
    ASSERT_EQ(form.State.ViewSet, 3);
    Settle();
  }

  // Lets every pending repaint reach the screen.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // What the screen shows of widget w (a child of the window).
  static QImage OnScreen(TForm1& form, const QWidget& w) {
    const QImage window = form.screen()->grabWindow(form.winId()).toImage();
    return window.copy(QRect(w.mapTo(&form, QPoint(0, 0)), w.size()));
  }
  static int CountColour(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    }
    return n;
  }
  static int Shown(TForm1& form, const QWidget& w, const QColor& colour) {
    return CountColour(OnScreen(form, w), colour);
  }

  QTemporaryDir dir;
  QString home, mapPath, dataPath, onePoint;
  ScriptedDialogHost host;
};

// Every command that plots again redraws every view that shows records, the two profiles
// included, without waiting for anything else to repaint them.
TEST_F(WindowDrawingTest, EveryPlottingPassRedrawsTheProfiles) {
  TForm1 form({}, &host);
  Build(form);
  for (Chart* view : {form.Views->Chart1, form.Views->Chart2, form.Views->Chart3}) {
    ASSERT_GT(Shown(form, *view, kMarkBlue), 0) << view->objectName().toStdString();
  }

  struct Step {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<Step> steps = {
      {"append after clearing",
       [&] {
         form.ClearPlotItem->trigger();
         Settle();
         for (Chart* view : {form.Views->Chart1, form.Views->Chart2, form.Views->Chart3}) {
           ASSERT_EQ(Shown(form, *view, kMarkBlue), 0) << view->objectName().toStdString();
         }
         host.OpenAnswers.push_back(onePoint);
         form.AddPlotItem->trigger();
       }},
      {"new load",
       [&] {
         host.OpenAnswers.push_back(dataPath);
         form.ReLoadGrd->trigger();
       }},
      {"the data editor's add",
       [&] {
         host.OpenAnswers.push_back(onePoint);
         form.Form2->BtnEdOpen->click();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    // What the store holds before the step, drawn: the profiles must change with the step.
    const QImage westEastBefore = OnScreen(form, *form.Views->Chart2);
    const QImage southNorthBefore = OnScreen(form, *form.Views->Chart3);
    step.Run();
    ASSERT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
    Settle();
    const QImage westEast = OnScreen(form, *form.Views->Chart2);
    const QImage southNorth = OnScreen(form, *form.Views->Chart3);
    EXPECT_GT(CountColour(westEast, kMarkBlue), 0);
    EXPECT_GT(CountColour(southNorth, kMarkBlue), 0);
    EXPECT_NE(westEast, westEastBefore);
    EXPECT_NE(southNorth, southNorthBefore);
  }
}

// The legend editor's colour labels show each row's fill colour inside the window, before
// and after a colour is chosen.
TEST_F(WindowDrawingTest, ColourLabelsShowTheFillColour) {
  TForm1 form({}, &host);
  Build(form);
  form.EditMarkItem->trigger();
  Settle();
  ASSERT_EQ(form.State.CategoryCount, 2);
  ClickLabel& row2 = *form.MrkEd->MrkColor[2];  // category 1
  EXPECT_GT(Shown(form, row2, kMarkBlue), 10);
  EXPECT_GT(Shown(form, *form.MrkEd->MrkColor[1], kMarkBlue), 10);

  host.ColorAnswers.push_back(kRed);
  QTest::mouseClick(&row2, Qt::LeftButton, {}, row2.rect().center());
  ASSERT_EQ(host.ColorAsked.size(), 1u);
  Settle();
  EXPECT_GT(Shown(form, row2, kRed), 10);
  EXPECT_EQ(Shown(form, row2, kMarkBlue), 0);
  EXPECT_GT(Shown(form, *form.MrkEd->MrkColor[1], kMarkBlue), 10);  // the other row keeps its own

  // The redraw stores it, and the next opening shows it again.
  form.MrkEd->BtnReDraw->click();
  EXPECT_EQ(form.State.CategoryMarks[1].FillColor, Colour(0x0000FF));
  form.EditMarkItem->trigger();
  Settle();
  EXPECT_GT(Shown(form, row2, kRed), 10);
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
}

// A press anywhere on the legend editor is the editor's own: the map below never sees it, so
// the legend stays where it was and the status bar keeps its read-out.
TEST_F(WindowDrawingTest, PressesOnTheLegendEditorStayThere) {
  TForm1 form({}, &host);
  Build(form);
  Chart& map = *form.Views->Chart1;
  // A left press on the map first: the legend's place and the read-out of that point.
  const QPoint pressed(map.CalcXPosValue(135.0), map.CalcYPosValue(34.0));
  QTest::mouseClick(&map, Qt::LeftButton, {}, pressed);
  const double lon = form.State.LegendLon, lat = form.State.LegendLat;
  ASSERT_NEAR(lon, 135.0, 0.1);
  const QString readout = form.PanelText(6);
  ASSERT_FALSE(readout.isEmpty());

  form.EditMarkItem->trigger();
  Settle();
  MrkEdPanel& panel = *form.MrkEd;
  struct Target {
    const char* Name;
    QWidget* Widget;
    QPoint At;
  };
  QCheckBox& rim = *panel.MarkRim[1];
  const std::vector<Target> targets = {
      {"colour label", panel.MrkColor[2], panel.MrkColor[2]->rect().center()},
      {"panel background", &panel, QPoint(panel.width() - 6, panel.height() / 2)},
      {"title", panel.Title, QPoint(2, 2)},
      {"check box beside its box", &rim, QPoint(rim.width() - 2, rim.height() / 2)},
  };
  host.ColorAnswers.push_back(kRed);
  for (const Target& target : targets) {
    SCOPED_TRACE(target.Name);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      QTest::mouseClick(target.Widget, button, {}, target.At);
      EXPECT_EQ(form.State.LegendLon, lon);
      EXPECT_EQ(form.State.LegendLat, lat);
      EXPECT_EQ(form.PanelText(6), readout);
    }
  }
  // The colour chosen by the press on the label, then the redraw: the legend goes to the
  // point pressed on the map, not to where the label was.
  ASSERT_EQ(host.ColorAsked.size(), 1u);
  panel.BtnReDraw->click();
  Settle();
  EXPECT_EQ(form.State.LegendX, map.CalcXPosValue(lon));
  EXPECT_EQ(form.State.LegendY, map.CalcYPosValue(lat));
  EXPECT_NEAR(form.State.LegendX, pressed.x(), 1);
  EXPECT_NEAR(form.State.LegendY, pressed.y(), 1);
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
}

// Placing the legend on the map from the corner leaves exactly one legend: the box on the
// map, the corner empty, and back again.
TEST_F(WindowDrawingTest, PlacingTheLegendLeavesOneLegend) {
  TForm1 form({}, &host);
  Build(form);
  Chart& map = *form.Views->Chart1;
  Chart& corner = *form.Views->Chart0;

  form.Views->SetLegendPos0->trigger();
  Settle();
  ASSERT_LE(form.State.LegendX, 0);
  EXPECT_GT(Shown(form, corner, kMarkBlue), 0);  // the corner list

  // The right press that opens the map's menu, then its "凡例の左上指定".
  const QPoint pressed(map.CalcXPosValue(131.0), map.CalcYPosValue(45.0));
  QTest::mousePress(&map, Qt::RightButton, {}, pressed);
  QTest::mouseRelease(&map, Qt::RightButton, {}, pressed);
  form.Views->SetLegendPos->trigger();
  Settle();
  EXPECT_GT(form.State.LegendX, 0);
  EXPECT_EQ(Shown(form, corner, kMarkBlue), 0);
  // The box on the map: its white inside with a mark at the pressed point.
  const QImage onMap = OnScreen(form, map);
  EXPECT_EQ(onMap.pixelColor(pressed).rgb(), QColor(Qt::black).rgb());  // the box's corner
  EXPECT_GT(CountColour(onMap.copy(QRect(pressed, QSize(40, 60))), kMarkBlue), 0);

  form.Views->SetLegendPos0->trigger();
  Settle();
  EXPECT_GT(Shown(form, corner, kMarkBlue), 0);
  EXPECT_EQ(CountColour(OnScreen(form, map).copy(QRect(pressed, QSize(40, 60))), kMarkBlue), 0);
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
}

}  // namespace
}  // namespace velna
