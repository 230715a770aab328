#include "data/legend_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <stdexcept>

#include "data/plotting.h"
#include "data_test_util.h"
#include "platform/cp932.h"
#include "platform/dialog_host.h"
#include "platform/guard.h"

namespace velna {
namespace {

using test::CategorySeries;
using test::JapanState;

constexpr Colour kBlue = 0xFF0000;
constexpr Colour kRed = 0x0000FF;

// What a row of the panel shows.
struct RowView {
  int Shape;
  QString ShapeText;
  QString Size;
  Colour Fill;
  bool Rim;
  QString Name;
  bool operator==(const RowView&) const = default;
};

void PrintTo(const RowView& v, std::ostream* os) {
  *os << "{shape " << v.Shape << " '" << v.ShapeText.toStdString() << "', size '"
      << v.Size.toStdString() << "', fill " << std::hex << v.Fill << std::dec << ", rim " << v.Rim
      << ", name '" << v.Name.toStdString() << "'}";
}

class LegendEditorTest : public testing::Test {
 protected:
  LegendEditorTest() {
    panel.OnPlotOnMap = [this] { ++replots; };
  }

  RowView Row(int r) const {
    return {panel.CBoxMark[r]->currentIndex(), panel.CBoxMark[r]->currentText(),
            panel.CBoxSize[r]->currentText(),  LabelFontColor(*panel.MrkColor[r]),
            panel.MarkRim[r]->isChecked(),     panel.EditLegName[r]->text()};
  }
  // Three categories with distinct marks and names.
  void ThreeCategories() {
    state.CategoryCount = 3;
    state.LegendNames[1] = Cp932Encode(u"ヤマザクラ");
    state.LegendNames[2] = Cp932Encode(u"オオシマザクラ");
    state.LegendNames[3] = Cp932Encode(u"カスミザクラ");
  }
  // A left click on a widget, as the user makes it.
  static void Click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }

  MapState state = JapanState();
  ScriptedDialogHost host;
  ColorDialogState colorDialog;
  QWidget chart;  // the horizontal map's chart the panel lies on
  MrkEdPanel panel{state, host, colorDialog, &chart};
  int replots = 0;
};

TEST_F(LegendEditorTest, MakeUpAndStartState) {
  EXPECT_EQ(panel.parentWidget(), &chart);
  EXPECT_EQ(panel.objectName(), QStringLiteral("MrkEdPanel"));
  EXPECT_EQ(panel.geometry(), QRect(4, 0, 381, 221));
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(panel.Title->text(), QStringLiteral("分布図凡例の編集"));
  EXPECT_EQ(panel.Heading->text(), QStringLiteral("形　　大きさ　色　縁取り　　凡例"));
  EXPECT_EQ(panel.BtnCancel->text(), QStringLiteral("取消"));
  EXPECT_EQ(panel.BtnReDraw->text(), QStringLiteral("再描画"));
  EXPECT_EQ(panel.BtnCancel->objectName(), QStringLiteral("BtnCancel"));
  EXPECT_EQ(panel.BtnReDraw->objectName(), QStringLiteral("BtnReDraw"));

  const QStringList shapes = {"□", "○", "△", "▽", "＋", "×", "＊", "◇"};
  const QStringList sizes = {" 1", " 2", " 3", " 4", " 5", " 6", " 8", "10", "12", "16", "20"};
  const int initialShape[] = {0, 0, 1, 2, 4, 5, 6};
  for (int r = 1; r <= 6; ++r) {
    SCOPED_TRACE(r);
    const QString n = QString::number(r);
    EXPECT_EQ(panel.CBoxMark[r]->objectName(), "CBoxMark" + n);
    EXPECT_EQ(panel.CBoxSize[r]->objectName(), "CBoxSize" + n);
    EXPECT_EQ(panel.MrkColor[r]->objectName(), "MrkColor" + n);
    EXPECT_EQ(panel.MarkRim[r]->objectName(), "MarkRim" + n);
    EXPECT_EQ(panel.EditLegName[r]->objectName(), "EditLegName" + n);
    for (QComboBox* combo : {panel.CBoxMark[r], panel.CBoxSize[r]}) {
      EXPECT_TRUE(combo->isEditable());
      EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
    }
    QStringList shapeItems, sizeItems;
    for (int i = 0; i < panel.CBoxMark[r]->count(); ++i)
      shapeItems << panel.CBoxMark[r]->itemText(i);
    for (int i = 0; i < panel.CBoxSize[r]->count(); ++i)
      sizeItems << panel.CBoxSize[r]->itemText(i);
    EXPECT_EQ(shapeItems, shapes);
    EXPECT_EQ(sizeItems, sizes);
    EXPECT_EQ(panel.MrkColor[r]->text(), QStringLiteral("■"));
    EXPECT_EQ(panel.MrkColor[r]->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(panel.MarkRim[r]->text(), QStringLiteral("縁"));
    EXPECT_EQ(Row(r), (RowView{initialShape[r], shapes[initialShape[r]], " 4", kBlue, true, ""}));
  }
}

// Rows 24 pixels apart; within a row and between rows nothing overlaps, and everything lies
// inside the panel, below the heading.
TEST_F(LegendEditorTest, ControlsDoNotOverlap) {
  std::vector<QWidget*> controls = {panel.Title, panel.Heading, panel.BtnCancel, panel.BtnReDraw};
  for (int r = 1; r <= 6; ++r) {
    EXPECT_EQ(panel.CBoxMark[r]->y(), panel.CBoxMark[1]->y() + 24 * (r - 1));
    for (QWidget* w :
         std::initializer_list<QWidget*>{panel.CBoxMark[r], panel.CBoxSize[r], panel.MrkColor[r],
                                         panel.MarkRim[r], panel.EditLegName[r]}) {
      EXPECT_EQ(w->y(), panel.CBoxMark[r]->y()) << w->objectName().toStdString();
      controls.push_back(w);
    }
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    EXPECT_TRUE(panel.contentsRect().contains(controls[i]->geometry()))
        << controls[i]->objectName().toStdString();
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << controls[i]->objectName().toStdString() << " / "
          << controls[j]->objectName().toStdString();
    }
  }
}

TEST_F(LegendEditorTest, WithNoCategoriesOpensEmptyAndRedrawOnlyHidesAndReplots) {
  state.CategoryCount = 0;
  const MapState before = state;
  std::vector<RowView> shown;
  for (int r = 1; r <= 6; ++r) shown.push_back(Row(r));

  panel.EditMarkItemClick();
  EXPECT_FALSE(panel.isHidden());
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(Row(r), shown[std::size_t(r - 1)]) << r;

  panel.BtnReDraw->click();
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(replots, 1);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(state.CategoryMarks[k].Style, before.CategoryMarks[k].Style);
    EXPECT_EQ(state.CategoryMarks[k].Size, before.CategoryMarks[k].Size);
    EXPECT_EQ(state.LegendNames[k], before.LegendNames[k]);
  }
  EXPECT_TRUE(host.Errors.isEmpty());
}

// The last category in the top row; rows below the categories keep what they showed.
TEST_F(LegendEditorTest, RowsShowCategoriesInReverseAndRowsBelowKeepTheirText) {
  panel.EditLegName[5]->setText(QStringLiteral("前の名前"));
  panel.CBoxSize[6]->setEditText(QStringLiteral("16"));
  const RowView row4 = Row(4), row5 = Row(5), row6 = Row(6);

  ThreeCategories();
  // JapanState: Style k, Size k + 1, rims black on odd categories.
  panel.EditMarkItemClick();
  EXPECT_EQ(Row(1), (RowView{3, "▽", "4", state.CategoryMarks[3].FillColor, true, "カスミザクラ"}));
  EXPECT_EQ(Row(2),
            (RowView{2, "△", "3", state.CategoryMarks[2].FillColor, false, "オオシマザクラ"}));
  EXPECT_EQ(Row(3), (RowView{1, "○", "2", state.CategoryMarks[1].FillColor, true, "ヤマザクラ"}));
  EXPECT_EQ(Row(4), row4);
  EXPECT_EQ(Row(5), row5);
  EXPECT_EQ(Row(6), row6);
}

TEST_F(LegendEditorTest, RedrawStoresEachRowIntoItsCategory) {
  ThreeCategories();
  const MapState before = state;
  panel.EditMarkItemClick();
  // The user changes the top row (category 3): diamond, a size not among the items, red,
  // no rim, a new name.
  panel.CBoxMark[1]->setCurrentIndex(7);
  panel.CBoxSize[1]->setEditText(QStringLiteral("7"));
  host.ColorAnswers.push_back(QColor(Qt::red));
  panel.MrkColor1Click();
  panel.MarkRim[1]->setChecked(false);
  panel.EditLegName[1]->setText(QStringLiteral("ミヤマザクラ"));
  // Category 1 (row 3): a size with leading blanks, rim ticked.
  panel.CBoxSize[3]->setEditText(QStringLiteral("  12"));
  panel.MarkRim[3]->setChecked(true);
  EXPECT_EQ(state.CategoryMarks[3].Style, before.CategoryMarks[3].Style)
      << "nothing changes before the redraw";

  panel.BtnReDraw->click();
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join(u'\n').toStdString();
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(replots, 1);
  const CategoryMark& m3 = state.CategoryMarks[3];
  EXPECT_EQ(m3.Style, 7);
  EXPECT_EQ(m3.Size, 7);
  EXPECT_EQ(m3.FillColor, kRed);
  EXPECT_EQ(m3.RimColor, kRed) << "no rim: the rim takes the fill colour";
  EXPECT_EQ(state.LegendNames[3], Cp932Encode(u"ミヤマザクラ"));
  EXPECT_EQ(state.CategoryMarks[1].Size, 12);
  EXPECT_EQ(state.CategoryMarks[1].RimColor, 0u);
  // Category 2 went through the editor untouched and is unchanged.
  const CategoryMark& m2 = state.CategoryMarks[2];
  EXPECT_EQ(m2.Style, before.CategoryMarks[2].Style);
  EXPECT_EQ(m2.Size, before.CategoryMarks[2].Size);
  EXPECT_EQ(m2.FillColor, before.CategoryMarks[2].FillColor);
  EXPECT_EQ(m2.RimColor, before.CategoryMarks[2].RimColor);
  EXPECT_EQ(state.LegendNames[2], before.LegendNames[2]);
  // Categories beyond the count are not read.
  for (int k = 4; k <= 6; ++k)
    EXPECT_EQ(state.CategoryMarks[k].Style, before.CategoryMarks[k].Style);
}

// The editor produces only a black rim (0) or none (the fill colour); a black fill without
// rim is the same as a black rim, and shows ticked the next time.
TEST_F(LegendEditorTest, BlackFillWithoutRimStoresBlackRim) {
  state.CategoryCount = 1;
  panel.EditMarkItemClick();
  SetLabelFontColor(*panel.MrkColor[1], 0);
  panel.MarkRim[1]->setChecked(false);
  panel.BtnReDrawClick();
  EXPECT_EQ(state.CategoryMarks[1].FillColor, 0u);
  EXPECT_EQ(state.CategoryMarks[1].RimColor, 0u);
  panel.EditMarkItemClick();
  EXPECT_TRUE(panel.MarkRim[1]->isChecked());
}

TEST_F(LegendEditorTest, SizeThatIsNotAnIntegerStopsTheRedrawWhereItFailed) {
  ThreeCategories();
  const MapState before = state;
  panel.EditMarkItemClick();
  for (int r = 1; r <= 3; ++r) panel.CBoxMark[r]->setCurrentIndex(7);  // all to diamonds
  panel.CBoxSize[2]->setEditText(QStringLiteral("abc"));               // category 2 fails

  panel.BtnReDraw->click();
  EXPECT_EQ(host.Errors, QStringList{QStringLiteral("'abc' は整数ではありません")});
  EXPECT_FALSE(panel.isHidden());
  EXPECT_EQ(replots, 0);
  EXPECT_EQ(state.CategoryMarks[1].Style, 7) << "handled before the failing row";
  EXPECT_EQ(state.CategoryMarks[2].Style, before.CategoryMarks[2].Style);
  EXPECT_EQ(state.CategoryMarks[2].Size, before.CategoryMarks[2].Size);
  EXPECT_EQ(state.CategoryMarks[3].Style, before.CategoryMarks[3].Style);

  // Other texts that are not integers, through the same message.
  struct Case {
    QString text;
    QString shown;
  };
  const Case cases[] = {
      {"", "''"}, {"7 ", "'7 '"}, {"3.5", "'3.5'"}, {"７", "'７'"}, {"한", "'한'"},
  };
  for (const Case& c : cases) {
    host.Errors.clear();
    panel.CBoxSize[2]->setEditText(c.text);
    panel.BtnReDraw->click();
    EXPECT_EQ(host.Errors, QStringList{c.shown + QStringLiteral(" は整数ではありません")});
    EXPECT_FALSE(panel.isHidden());
  }
  EXPECT_EQ(replots, 0);
  // Corrected, the redraw goes through.
  host.Errors.clear();
  panel.CBoxSize[2]->setEditText(QStringLiteral("5"));
  panel.BtnReDraw->click();
  EXPECT_TRUE(host.Errors.isEmpty());
  EXPECT_EQ(state.CategoryMarks[2].Size, 5);
  EXPECT_EQ(replots, 1);
}

TEST_F(LegendEditorTest, ColourDialogStartsFromTheLastChoiceAndSetsOnlyItsRow) {
  colorDialog.Color = Qt::green;
  ThreeCategories();
  panel.EditMarkItemClick();
  const Colour row3 = LabelFontColor(*panel.MrkColor[3]);

  host.ColorAnswers = {QColor(Qt::red), std::nullopt};
  Click(panel.MrkColor[2]);  // the user's click reaches MrkColor2Click
  ASSERT_EQ(host.ColorAsked.size(), 1u);
  EXPECT_EQ(host.ColorAsked[0].Color, QColor(Qt::green));
  EXPECT_EQ(LabelFontColor(*panel.MrkColor[2]), kRed);
  EXPECT_EQ(LabelFontColor(*panel.MrkColor[3]), row3);

  panel.MrkColor2Click();  // cancelled
  ASSERT_EQ(host.ColorAsked.size(), 2u);
  EXPECT_EQ(host.ColorAsked[1].Color, QColor(Qt::red));
  EXPECT_EQ(LabelFontColor(*panel.MrkColor[2]), kRed);

  EXPECT_NE(state.CategoryMarks[2].FillColor, kRed) << "only the redraw stores it";
  panel.BtnReDrawClick();
  EXPECT_EQ(state.CategoryMarks[2].FillColor, kRed);
}

TEST_F(LegendEditorTest, CancelHidesAndKeepsRowsAndMarks) {
  ThreeCategories();
  const MapState before = state;
  panel.EditMarkItemClick();
  panel.CBoxSize[1]->setEditText(QStringLiteral("20"));
  panel.BtnCancel->click();
  EXPECT_TRUE(panel.isHidden());
  EXPECT_EQ(replots, 0);
  EXPECT_EQ(state.CategoryMarks[3].Size, before.CategoryMarks[3].Size);
  EXPECT_EQ(panel.CBoxSize[1]->currentText(), QStringLiteral("20"));
}

// A shape that names no item, typed or from a settings file, is stored as -1 and drawn as
// the square.
TEST_F(LegendEditorTest, ShapeOutsideTheItemsIsStoredAsMinusOne) {
  state.CategoryCount = 2;
  state.CategoryMarks[1].Style = 9;  // as a settings file may hold
  panel.EditMarkItemClick();
  EXPECT_EQ(Row(2).Shape, -1);
  EXPECT_EQ(Row(2).ShapeText, QString());
  panel.CBoxMark[1]->setEditText(QStringLiteral("x"));
  panel.BtnReDrawClick();
  EXPECT_EQ(state.CategoryMarks[1].Style, -1);
  EXPECT_EQ(state.CategoryMarks[2].Style, -1);
  EXPECT_EQ(MarkShape(-1), PointerStyle::Rectangle);

  // A typed text that is exactly an item selects it.
  panel.EditMarkItemClick();
  panel.CBoxMark[1]->setEditText(QStringLiteral("＊"));
  panel.BtnReDrawClick();
  EXPECT_EQ(state.CategoryMarks[2].Style, 6);
}

TEST_F(LegendEditorTest, LegendNamesCrossAsCp932) {
  state.CategoryCount = 2;
  // A header with a byte that is not CP932 survives the editor untouched.
  const QByteArray broken("\x82\xA0\xFF abc", 7);
  state.LegendNames[1] = broken;
  state.LegendNames[2] = Cp932Encode(u"ソメイヨシノ");
  panel.EditMarkItemClick();
  EXPECT_EQ(panel.EditLegName[1]->text(), QStringLiteral("ソメイヨシノ"));
  panel.EditLegName[1]->setText(QStringLiteral("〜ヨシノ"));  // the JIS-style wave dash
  panel.BtnReDrawClick();
  EXPECT_EQ(state.LegendNames[1], broken);
  EXPECT_EQ(state.LegendNames[2], QByteArray("\x81\x60\x83\x88\x83\x56\x83\x6D"));

  // A name CP932 cannot hold is reported; its category keeps its old mark.
  panel.EditMarkItemClick();
  panel.CBoxSize[1]->setEditText(QStringLiteral("9"));
  panel.EditLegName[1]->setText(QStringLiteral("벚나무"));
  panel.BtnReDraw->click();
  ASSERT_EQ(host.Errors.size(), 1);
  EXPECT_TRUE(host.Errors[0].contains(QStringLiteral("벚나무"))) << host.Errors[0].toStdString();
  EXPECT_FALSE(panel.isHidden());
  EXPECT_NE(state.CategoryMarks[2].Size, 9);
}

// With the replot of the main window: the new marks reach every point, and a name typed in
// the editor becomes its category's header line, so the replot names the category with it.
// The line keeps its place; every other line keeps its bytes.
TEST_F(LegendEditorTest, ReplotAppliesTheMarksAndATypedNameRewritesItsHeaderLine) {
  RecordStore store;
  const QByteArray lines[] = {"53394512",  // before the first header
                              Cp932Encode(u"ヤマザクラ"),
                              "53394512.05",
                              QByteArray("\x82\xA0\xFF broken", 10),  // category 2, not CP932
                              "35.5,139.25",
                              Cp932Encode(u"オオシマザクラ"),
                              "5339"};
  for (const QByteArray& line : lines) store.Append(line);
  CategorySeries series;
  panel.Store = &store;
  panel.OnPlotOnMap = [&] {
    ++replots;
    PlotOnMap(store, state, series.table, PlotViews{});
  };
  PlotOnMap(store, state, series.table, PlotViews{});
  ASSERT_EQ(state.CategoryCount, 3);

  panel.EditMarkItemClick();
  // Row 3 is category 1, row 1 category 3.
  panel.CBoxMark[3]->setCurrentIndex(4);  // upright cross, drawn in the point colour
  SetLabelFontColor(*panel.MrkColor[3], kRed);
  panel.MarkRim[3]->setChecked(true);
  panel.EditLegName[3]->setText(QStringLiteral("別の名前"));
  panel.EditLegName[1]->setText(QStringLiteral("\tタブで始まる名前"));  // a tab starts a header
  panel.BtnReDraw->click();
  ASSERT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();

  ASSERT_EQ(replots, 1);
  const PointSeries& h = *series.table[1].H;
  ASSERT_EQ(h.Count(), 1u);
  EXPECT_EQ(h.Style, PointerStyle::Cross);
  EXPECT_EQ(h.FillColor, kRed);
  EXPECT_EQ(h.PointColor(0), 0u) << "a ticked rim draws the cross in black";
  EXPECT_EQ(state.LegendNames[1], Cp932Encode(u"別の名前"));
  EXPECT_EQ(state.LegendNames[3], Cp932Encode(u"\tタブで始まる名前"));
  EXPECT_EQ(state.CategoryCount, 3);
  std::vector<std::string> expected;
  for (const QByteArray& line : lines) expected.push_back(line.toStdString());
  expected[1] = Cp932Encode(u"別の名前").toStdString();
  expected[5] = Cp932Encode(u"\tタブで始まる名前").toStdString();
  EXPECT_EQ(test::Lines(store), expected);

  // The next pass, and the next opening of the editor, keep the typed names.
  PlotOnMap(store, state, series.table, PlotViews{});
  EXPECT_EQ(state.LegendNames[1], Cp932Encode(u"別の名前"));
  panel.EditMarkItemClick();
  EXPECT_EQ(panel.EditLegName[3]->text(), QStringLiteral("別の名前"));
}

// A name that would not start a header line is refused with the reason; the rows before it
// have taken their values, the store and its category are as they were.
TEST_F(LegendEditorTest, NameThatCannotBeAHeaderLineIsRefused) {
  RecordStore store;
  store.Append(Cp932Encode(u"ヤマザクラ"));
  store.Append("53394512.05");
  store.Append(Cp932Encode(u"オオシマザクラ"));
  const std::vector<std::string> before = test::Lines(store);
  panel.Store = &store;
  CategorySeries series;
  PlotOnMap(store, state, series.table, PlotViews{});
  ASSERT_EQ(state.CategoryCount, 2);
  struct Case {
    QString Name;
    QString Reason;
  };
  const Case cases[] = {
      {"", "名前がありません"},
      {" Prunus", "空白や数字で始まる名前は分類の見出しになりません"},
      {"2001 survey", "空白や数字で始まる名前は分類の見出しになりません"},
      {"Herb.", "6 バイト (全角 3 文字) 以上にしてください"},
      {"サク", "6 バイト (全角 3 文字) 以上にしてください"},
      {"Prunus; 2001", "「;」から後はデータファイルの注釈になります"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    host.Errors.clear();
    replots = 0;
    panel.EditMarkItemClick();
    panel.CBoxSize[2]->setEditText(QStringLiteral("9"));  // row 2: category 1, read first
    panel.EditLegName[1]->setText(c.Name);                // row 1: category 2
    panel.BtnReDraw->click();
    ASSERT_EQ(host.Errors.size(), 1);
    EXPECT_EQ(host.Errors[0], QStringLiteral("凡例名 '%1' は使えません: %2").arg(c.Name, c.Reason));
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(replots, 0);
    EXPECT_EQ(state.CategoryMarks[1].Size, 9);
    EXPECT_EQ(state.LegendNames[2], Cp932Encode(u"オオシマザクラ"));
    EXPECT_EQ(test::Lines(store), before);
  }
  // Three full-width characters are 6 bytes: a header.
  panel.EditLegName[1]->setText(QStringLiteral("サクラ"));
  host.Errors.clear();
  panel.BtnReDraw->click();
  EXPECT_TRUE(host.Errors.isEmpty()) << host.Errors.join("\n").toStdString();
  EXPECT_EQ(test::Lines(store)[2], Cp932Encode(u"サクラ").toStdString());
}

TEST_F(LegendEditorTest, CategoryTableGetsThePanelsControls) {
  CategorySeries series;
  CategoryTable table = series.table;
  panel.FillCategoryTable(table);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(table[n].CBoxMark, panel.CBoxMark[n]);
    EXPECT_EQ(table[n].CBoxSize, panel.CBoxSize[n]);
    EXPECT_EQ(table[n].MrkColor, panel.MrkColor[n]);
    EXPECT_EQ(table[n].MarkRim, panel.MarkRim[n]);
    EXPECT_EQ(table[n].EditLegName, panel.EditLegName[n]);
    EXPECT_EQ(table[n].H, series.table[n].H);
    EXPECT_EQ(table[n].S, series.table[n].S);
  }
  // Row 0 is not used.
  EXPECT_EQ(table[0].CBoxMark, nullptr);
}

}  // namespace
}  // namespace velna
