// The settings board: taking it into the map state, the ratio, the file fields, the
// colour and width buttons, the view check boxes and the field limits.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>

#include "board_fixture.h"
#include "geo/angle.h"
#include "platform/convert.h"
#include "platform/guard.h"

namespace velna {
namespace {

using SettingBoardTest = BoardTest;

// Sentinel edges, so a test sees which ones a build changed.
void MarkRange(MapState& s) {
  // Four different negative values, outside the ranges the cases expect, so an edge written into
  // the wrong field shows up as well as one not written.
  s.LonWest = -1;
  s.LatSouth = -2;
  s.LonEast = -3;
  s.LatNorth = -4;
}

// The length of the south-west code decides the source for all four edges. "533" has three
// characters, so the degree fields win even though "5440" beside it is a full code. With four or
// more, west and south come from the first code and east and north from the second.
TEST_F(SettingBoardTest, RangeComesFromTheCodeFieldsOrTheDegreeFields) {
  struct Case {
    const char* sw;
    const char* ne;
    double west, south, east, north;
  };
  // NaN marks an edge that must stay as it was. It never equals itself, so the loop has to find it
  // with std::isnan rather than ==.
  const double keep = NAN;
  // Worked codes: "5339" gives south 53 / 1.5 = 35 1/3 and west 100 + 39 = 139. "5440" starts at
  // 36 and 140, and its north-east corner adds 2/3 and 1 degree. Two more digits split the cell
  // into eighths: in "533946" row 4 and column 6 end at 5/12 degree north and 7/8 degree east of
  // the corner of "5339".
  const Case cases[] = {
      // Degrees-and-minutes fields (128.00 .. 146.00, 30.00 .. 46.00) below 4 characters.
      {"", "", 128, 30, 146, 46},
      {"533", "5440", 128, 30, 146, 46},
      // Codes from 4 characters: the south-west corner of one, the north-east of the other.
      {"5339", "5440", 139, 35 + 1.0 / 3, 141, 36 + 2.0 / 3},
      {"533945", "533946", 139 + 5.0 / 8, 35 + 1.0 / 3 + 4.0 / 12, 139 + 7.0 / 8,
       35 + 1.0 / 3 + 5.0 / 12},
      // South-west fails: nothing changes. North-east fails: east and north stay.
      {"53x9", "5440", keep, keep, keep, keep},
      {"5339", "54x0", 139, 35 + 1.0 / 3, keep, keep},
  };
  // The same values in the same order as MarkRange sets them: west, south, east, north. Change
  // both together.
  const double kept[] = {-1, -2, -3, -4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sw);
    // Marked again for every case, or an edge left over from the case before could pass for one
    // that was kept.
    MarkRange(state);
    board->EditSWGrid->setText(QString::fromLatin1(c.sw));
    board->EditNEGrid->setText(QString::fromLatin1(c.ne));
    board->GetDataFromScr();
    const double got[] = {state.LonWest, state.LatSouth, state.LonEast, state.LatNorth};
    const double want[] = {c.west, c.south, c.east, c.north};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i], std::isnan(want[i]) ? kept[i] : want[i], 1e-9) << "edge " << i;
    }
  }
}

// One build with a mix of values set here and values the board already holds, checked in the
// state, the status panels and the menu checks.
TEST_F(SettingBoardTest, TakesEveryFieldIntoTheMapState) {
  const QString map = WriteFile("japan.mdt", "*END\r\n");
  board->SetEditText(board->EditMapFile, map);
  board->SetEditText(board->EditGrdFile, WriteFile("plants.grd", "53394512\r\n"));
  board->SetEditText(board->EditLabelX, "135.30");
  SettingBoard::SetRadioChecked(board->GScale12, true);
  SettingBoard::SetRadioChecked(board->MScale2, true);
  board->Prefecture->setChecked(true);
  board->ProfileMap->setChecked(false);
  board->MshColorBt->SetFontColor(0x00FF00);
  board->GetDataFromScr();
  EXPECT_EQ(state.GridSize, 12);
  EXPECT_EQ(state.MeshSize, 2);
  EXPECT_EQ(state.HeightMax, 3800);
  EXPECT_EQ(state.HeightMin, 0);
  // Read from the ratio field, not worked out anew: latitudes 30 and 46 would give 1.2998 by the
  // formula in the ratio test below.
  EXPECT_DOUBLE_EQ(state.LatLonRatio, 1.2208);
  // Digits after the point are minutes: 135.30 is 135 degrees 30 minutes, so 135.5.
  EXPECT_DOUBLE_EQ(state.LegendLon, 135.5);
  EXPECT_DOUBLE_EQ(state.LegendLat, 32);
  // 1 stands for HorizonMap alone, since ProfileMap was switched off above; with both on the value
  // is 3.
  EXPECT_EQ(state.ViewSet, 1);
  EXPECT_EQ(state.MapFileName, map);
  EXPECT_EQ(state.CoastColor, 0u);
  EXPECT_EQ(state.MeshColor, 0x00FF00u);
  EXPECT_EQ(panels[0], "plants.grd");
  EXPECT_EQ(panels[2], "1/2");
  EXPECT_EQ(panels[4], "2次");
  // One build reports the menu checks exactly once. The assertion stops the test here, because
  // menuChecks means nothing without that call.
  ASSERT_EQ(menuCheckCalls, 1);
  // The precision menu has its own order: its entry 0 belongs to size code 12, so neither the code
  // nor the place of the button can serve as index.
  EXPECT_TRUE(menuChecks.Precision[0]);   // PlotSize12
  EXPECT_FALSE(menuChecks.Precision[1]);  // PlotSize1
  EXPECT_TRUE(menuChecks.GridLines[2]);   // SecondMeshLine
  EXPECT_FALSE(menuChecks.GridLines[0]);  // NoMeshLine
  EXPECT_TRUE(menuChecks.PrefLines);
}

TEST_F(SettingBoardTest, PrecisionAndGridLineOrderAndTheirStatusTexts) {
  struct Case {
    QRadioButton* button;
    int code;
    const char* text;
  };
  // The codes are not a running index: 10 and 12 follow 5, and the text must be chosen by code.
  const Case precision[] = {{board->GScale0, 0, "・"},    {board->GScale1, 1, "3次"},
                            {board->GScale2, 2, "2倍"},   {board->GScale5, 5, "5倍"},
                            {board->GScale10, 10, "2次"}, {board->GScale12, 12, "1/2"}};
  for (const Case& c : precision) {
    // Only the new button is set; the one before it has to go off by itself for the code to come
    // out right.
    SettingBoard::SetRadioChecked(c.button, true);
    board->GetDataFromScr();
    EXPECT_EQ(state.GridSize, c.code);
    EXPECT_EQ(panels[2], QString::fromUtf8(c.text));
  }
  const Case mesh[] = {{board->MScale0, 0, "なし"},
                       {board->MScale1, 1, "1次"},
                       {board->MScale2, 2, "2次"},
                       {board->MScale3, 3, "3次"}};
  for (const Case& c : mesh) {
    SettingBoard::SetRadioChecked(c.button, true);
    board->GetDataFromScr();
    EXPECT_EQ(state.MeshSize, c.code);
    EXPECT_EQ(panels[4], QString::fromUtf8(c.text));
  }
  // No button checked at all.
  SettingBoard::SetRadioChecked(board->GScale12, false);
  // The loops above ended on GScale12 and MScale3, so these two are the ones to clear.
  SettingBoard::SetRadioChecked(board->MScale3, false);
  // Qt ignores setChecked(false) on the checked button of an exclusive group, so this makes sure
  // the helper really cleared it before the build is judged.
  EXPECT_FALSE(board->GScale12->isChecked());
  board->GetDataFromScr();
  EXPECT_EQ(state.GridSize, 0);
  EXPECT_EQ(state.MeshSize, 0);
  // The code is 0, as for "none", yet the menu entry stays off: the check follows the button, not
  // the code.
  EXPECT_FALSE(menuChecks.GridLines[0]);  // NoMeshLine
  EXPECT_FALSE(menuChecks.GridLines[3]);  // ThirdMeshLine
}

// Fields are taken one after another straight into the state, and the first unreadable one throws.
// What came before it stays taken and what comes after is untouched; there is no rollback.
TEST_F(SettingBoardTest, UnreadableFieldStopsWithItsMessageAndKeepsWhatWasTaken) {
  struct Case {
    QLineEdit* edit;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {board->EditGX2, "14x", "'14x' は整数ではありません"},
      {board->EditGH2, "3,800", "'3,800' は浮動小数点数ではありません"},
      {board->EditI2K, "", "'' は浮動小数点数ではありません"},
      {board->EditLabelY, "北", "'北' は整数ではありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString before = c.edit->text();
    board->SetEditText(c.edit, QString::fromUtf8(c.text));
    // A fresh state with odd values in three fields, so each check below tells a value taken in
    // this pass from one left alone.
    state = MapState();
    state.LonEast = -3;
    state.HeightMax = -5;
    state.ViewSet = 9;
    SettingBoard::SetRadioChecked(board->GScale5, true);
    // Caught by hand instead of with EXPECT_THROW, because the message text is checked too.
    // ADD_FAILURE does not leave the loop, so the field is still restored below.
    try {
      board->GetDataFromScr();
      ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
      EXPECT_EQ(ErrorMessage(e), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(state.GridSize, 5);  // taken before the failing field
    EXPECT_EQ(state.ViewSet, 9);   // after it: unchanged
    EXPECT_EQ(state.LonWest, 128);
    // The east edge is read before the height and the ratio. A bad EditGX2 therefore leaves
    // LonEast and HeightMax alone, while the other three cases fail only after 146 was stored.
    if (c.edit == board->EditGX2) {
      EXPECT_EQ(state.LonEast, -3);
      EXPECT_EQ(state.HeightMax, -5);
    } else {
      EXPECT_EQ(state.LonEast, 146);
    }
    // Without this the bad text would stay, and the next case would stop at "14x" before reaching
    // its own field.
    board->SetEditText(c.edit, before);
  }
  // The menu is updated only once all fields were read, so no failed build reaches it.
  EXPECT_EQ(menuCheckCalls, 0);
}

TEST_F(SettingBoardTest, RatioFromTheMiddleLatitude) {
  struct Case {
    const char* south;
    const char* north;
    const char* ratio;
  };
  // Each case changes the north field at least, so typing recalculates.
  const Case cases[] = {{"20.00", "30.00", "1.1178"},
                        {"30.00", "40.00", "1.2458"},
                        {"30.00", "46.00", "1.2998"},
                        {"35.30", "35.30", "1.2543"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    // Typed: each latitude change recalculates the ratio.
    board->EditGY1->setText(QString::fromLatin1(c.south));
    board->EditGY2->setText(QString::fromLatin1(c.north));
    EXPECT_EQ(board->EditI2K->text(), QString::fromLatin1(c.ratio));
    const double phi = (DdMmToDegrees(c.south) + DdMmToDegrees(c.north)) / 2;
    // The state keeps the full value while the field shows four decimals, hence the much tighter
    // tolerance here.
    EXPECT_NEAR(state.LatLonRatio, 0.0004 * phi * phi - 0.0112 * phi + 1.1478, 1e-12);
  }
  // A click on the label after the field was edited by hand.
  board->SetEditText(board->EditI2K, "9");
  emit board->LabelRatio->Clicked();
  EXPECT_EQ(board->EditI2K->text(), "1.2543");
  EXPECT_TRUE(host.Errors.isEmpty());
}

TEST_F(SettingBoardTest, UnreadableLatitudeWhileTypingIsReportedOnce) {
  board->EditI2K->setText("1.5");
  board->EditGY1->setText("");
  ASSERT_EQ(host.Errors.size(), 1);
  EXPECT_EQ(host.Errors[0], "'' は整数ではありません");
  // Middle of 3 and 46 is 24.5: 0.2401 - 0.2744 + 1.1478 = 1.1135. A half-typed but readable
  // latitude is used at once and adds no message.
  board->EditGY1->setText("3");
  EXPECT_EQ(host.Errors.size(), 1);
  EXPECT_EQ(board->EditI2K->text(), "1.1135");  // 3.00 and 46.00 read again
  board->EditGY2->setText("4x");
  EXPECT_EQ(host.Errors.size(), 2);
  EXPECT_EQ(board->EditI2K->text(), "1.1135");
}

TEST_F(SettingBoardTest, FileFieldsHoldOnlyExistingFiles) {
  WriteFile("here.grd", "53394512\r\n");
  const QString map = WriteFile("japan.mdt", "*END\r\n");
  board->EditGrdFile->setText("here.grd");  // a bare name is looked up in the current folder
  EXPECT_EQ(state.DataFileName, "here.grd");
  // A missing file empties both the field and the state; the earlier "here.grd" is not kept.
  board->EditGrdFile->setText("gone.grd");
  EXPECT_EQ(board->EditGrdFile->text(), "");
  EXPECT_EQ(state.DataFileName, "");
  board->EditMapFile->setText(map);
  EXPECT_EQ(state.MapFileName, map);
  board->EditMapFile->setText(dir.path());  // a folder is no file
  EXPECT_EQ(board->EditMapFile->text(), "");
  EXPECT_EQ(state.MapFileName, "");
}

TEST_F(SettingBoardTest, FileButtonsOpenTheSharedDialog) {
  const QString map = WriteFile("japan.mdt", "*END\r\n");
  const QString grd = WriteFile("plants.grd", "53394512\r\n");
  open.InitialDir = "/somewhere";
  // Handed out in order, one per click; std::nullopt is the user cancelling.
  host.OpenAnswers = {map, grd, std::nullopt};
  board->BtnGetMapFile->click();
  EXPECT_EQ(host.OpenAsked.back().FilterIndex, 2);
  EXPECT_EQ(host.OpenAsked.back().FileName, "*.mdt");
  EXPECT_EQ(host.OpenAsked.back().InitialDir, "/somewhere");
  EXPECT_EQ(board->EditMapFile->text(), map);
  EXPECT_EQ(state.MapFileName, map);
  // The data button starts in the folder of the current data file, which takes precedence over the
  // shared InitialDir that the map button used.
  state.DataFileName = dir.filePath("sub/old.grd");
  board->BtnGetDataFile->click();
  EXPECT_EQ(host.OpenAsked.back().FilterIndex, 3);
  EXPECT_EQ(host.OpenAsked.back().FileName, "*.grd");
  EXPECT_EQ(host.OpenAsked.back().InitialDir, dir.filePath("sub"));
  EXPECT_EQ(board->EditGrdFile->text(), grd);
  EXPECT_EQ(state.DataFileName, grd);
  board->BtnGetDataFile->click();  // cancelled: nothing changes
  EXPECT_EQ(state.DataFileName, grd);
}

TEST_F(SettingBoardTest, ColourButtonsStartFromTheLastChosenColour) {
  host.ColorAnswers = {QColor(255, 0, 0), std::nullopt, QColor(0, 0, 255)};
  emit board->MapColorBt->Clicked();
  // Stored with red in the lowest byte, the reverse of the usual RRGGBB: pure red is 0x0000FF and
  // pure blue, below, 0xFF0000.
  EXPECT_EQ(state.CoastColor, 0x0000FFu);
  EXPECT_EQ(board->MapColorBt->FontColor(), 0x0000FFu);
  emit board->SubColorBt->Clicked();  // cancelled
  EXPECT_EQ(state.BoundaryColor, 0u);
  emit board->MshColorBt->Clicked();
  EXPECT_EQ(state.MeshColor, 0xFF0000u);
  ASSERT_EQ(host.ColorAsked.size(), 3u);
  // The last chosen colour is shared by the buttons: the second dialog opens with the red picked
  // for the coast. The third does too, since a cancelled dialog leaves it alone.
  EXPECT_EQ(host.ColorAsked[1].Color, QColor(255, 0, 0));
  EXPECT_EQ(host.ColorAsked[2].Color, QColor(255, 0, 0));
}

TEST_F(SettingBoardTest, WidthButtonSwapsOneAndTwo) {
  state.MapLineWidth = 1;
  emit board->MapLWBtn->Clicked();
  EXPECT_EQ(state.MapLineWidth, 2);
  EXPECT_EQ(board->MapLWBtn->text(), "━幅");
  emit board->MapLWBtn->Clicked();
  EXPECT_EQ(state.MapLineWidth, 1);
  EXPECT_EQ(board->MapLWBtn->text(), "─幅");
  // Any other width a settings file held becomes the thin line, without overflow.
  state.MapLineWidth = std::numeric_limits<int>::min();
  // A plain swap by 3 - width would overflow for this value, which is undefined for a signed int.
  emit board->MapLWBtn->Clicked();
  EXPECT_EQ(state.MapLineWidth, 1);
}

TEST_F(SettingBoardTest, OneViewCheckBoxIsAlwaysOn) {
  board->HorizonMap->click();  // off
  EXPECT_FALSE(board->HorizonMap->isChecked());
  EXPECT_TRUE(board->ProfileMap->isChecked());
  board->ProfileMap->click();  // the only one on: the other comes on
  EXPECT_TRUE(board->HorizonMap->isChecked());
  EXPECT_FALSE(board->ProfileMap->isChecked());
  board->GetDataFromScr();
  EXPECT_EQ(state.ViewSet, 1);
  board->ProfileMap->click();
  board->GetDataFromScr();
  EXPECT_EQ(state.ViewSet, 3);
}

TEST_F(SettingBoardTest, CancelHidesAndResetShowsAtTheTopOfTheSheet) {
  // Shown first so the scroll bar can have a range: setValue clamps to it, and a bar stuck at 0
  // would make the last check pass for nothing.
  area->show();
  board->move(300, 900);
  area->verticalScrollBar()->setValue(500);
  board->SetEditText(board->EditGX1, "129.00");
  board->BtnSettingCancel->click();
  EXPECT_TRUE(board->isHidden());
  EXPECT_EQ(board->EditGX1->text(), "129.00");  // kept for the next build
  board->ReSetItemClick();
  EXPECT_FALSE(board->isHidden());
  EXPECT_EQ(board->pos(), QPoint(100, 80));
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

TEST_F(SettingBoardTest, FieldLimitsApplyToTypingOnly) {
  const std::pair<QLineEdit*, int> limits[] = {
      {board->EditTitle, 80},  {board->EditIniFile, 36}, {board->EditMapFile, 36},
      {board->EditGrdFile, 0}, {board->EditGY2, 6},      {board->EditGX1, 8},
      {board->EditGX2, 8},     {board->EditGY1, 6},      {board->EditSWGrid, 6},
      {board->EditNEGrid, 6},  {board->EditGH2, 6},      {board->EditI2K, 6},
      {board->EditLabelY, 6},  {board->EditLabelX, 8}};
  for (auto [edit, limit] : limits) {
    EXPECT_EQ(SettingBoard::MaxLength(edit), limit) << edit->objectName().toStdString();
  }
  board->EditSWGrid->setText("5339");
  // Puts the cursor at the end without selecting, so insert appends instead of replacing the text.
  board->EditSWGrid->end(false);
  // 4 + 4 characters exceed 6, and the whole insertion is dropped, not cut to "533945". The "45"
  // below fits exactly.
  board->EditSWGrid->insert("4512");  // typed beyond six characters: refused
  EXPECT_EQ(board->EditSWGrid->text(), "5339");
  board->EditSWGrid->insert("45");
  EXPECT_EQ(board->EditSWGrid->text(), "533945");
  // The program may set longer texts: a long path is kept whole.
  const QString map = WriteFile(QString(60, u'm') + ".mdt", "*END\r\n");
  board->SetEditText(board->EditMapFile, map);
  EXPECT_EQ(board->EditMapFile->text(), map);
}

TEST_F(SettingBoardTest, CodeFieldsAreGreyAndTheRangeGroupIsACompass) {
  EXPECT_EQ(board->size(), QSize(639, 392));
  EXPECT_EQ(board->RangeGroup->title(), "作図の範囲を経緯度・地理区画で指定");
  EXPECT_EQ(board->EditSWGrid->palette().color(QPalette::Base), QColor(192, 192, 192));
  EXPECT_EQ(board->EditNEGrid->palette().color(QPalette::Base), QColor(192, 192, 192));
  auto centre = [](QWidget* w) { return w->geometry().center(); };
  // Widget y grows downwards, so the smaller y is the one further north.
  EXPECT_LT(centre(board->EditGY2).y(), centre(board->EditGX1).y());     // north above
  EXPECT_LT(centre(board->EditGX1).y(), centre(board->EditGY1).y());     // south below
  EXPECT_LT(centre(board->EditGX1).x(), centre(board->EditGX2).x());     // west left of east
  EXPECT_GT(centre(board->EditNEGrid).x(), centre(board->EditGY2).x());  // NE right of north
  EXPECT_LT(centre(board->EditSWGrid).x(), centre(board->EditGY1).x());  // SW left of south
  // No two controls of the board overlap.
  QList<QWidget*> controls;
  for (QWidget* w : board->findChildren<QWidget*>()) {
    if (!w->isHidden()) controls << w;
  }
  for (int i = 0; i < controls.size(); ++i) {
    for (int j = i + 1; j < controls.size(); ++j) {
      // Geometry is relative to the parent, so only siblings can be compared; this also skips a
      // group box against the controls inside it.
      if (controls[i]->parentWidget() != controls[j]->parentWidget()) continue;
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << controls[i]->objectName().toStdString() << " / "
          << controls[j]->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace velna
