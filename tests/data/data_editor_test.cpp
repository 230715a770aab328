#include "data/data_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "data/data_file.h"
#include "data/plotting.h"
#include "data/record_report_list.h"
#include "data/record_text_view.h"
#include "data_test_util.h"

namespace velna {
namespace {

using test::CategorySeries;
using test::JapanState;
using test::Lines;
using test::ReadBytes;
using test::WriteBytes;
using Strings = std::vector<std::string>;

class TForm2Test : public testing::Test {
 protected:
  void Store(std::initializer_list<const char*> lines) {
    store.Clear();
    for (const char* line : lines) store.Append(line);
  }
  // The user types text at the given line and column.
  void Type(int line, int column, const QString& text) {
    form.Memo1->SetCaret({line, column});
    form.Memo1->InsertText(text);
  }
  void Plot() { PlotOnMap(store, state, series.table, PlotViews{}); }
  QString Panel(int i) const { return form.StatusPanel[i]->text(); }

  ScriptedDialogHost host;  // declared before the window, which runs its buttons through it
  RecordStore store;
  TForm2 form{store, host};
  MapState state = JapanState();
  CategorySeries series;
  QTemporaryDir dir;
};

TEST_F(TForm2Test, MakeUp) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Velna Data Editor"));
  EXPECT_EQ(form.size(), QSize(469, 593));
  EXPECT_EQ(form.font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(form.Memo1->font().pixelSize(), 13);
  EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  struct {
    QToolButton* button;
    const char* caption;
    QString hint;
    int width;
  } buttons[] = {
      {form.BtnClear, "new", QStringLiteral("白紙化する"), 52},
      {form.BtnEdOpen, "add", QStringLiteral("分布データ追加読み"), 52},
      {form.BtnEdCut, "", QStringLiteral("文字列削除"), 32},
      {form.BtnEdCopy, "", QStringLiteral("文字列複写"), 32},
      {form.BtnEdPaste, "", QStringLiteral("文字列貼付"), 32},
      {form.BtnReDrawMap, "draw", QStringLiteral("再描画"), 56},
      {form.BtnEdSave, "save", QStringLiteral("データを保存"), 54},
      {form.BtnEdExit, "exit", QStringLiteral("エディタを閉じる"), 54},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->text(), QString::fromLatin1(b.caption));
    EXPECT_EQ(b.button->toolTip(), b.hint);
    EXPECT_EQ(b.button->width(), b.width);
    EXPECT_EQ(b.button->height(), 23);
    EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(b.button->icon().isNull());
    EXPECT_EQ(b.button->isCheckable(), b.button == form.BtnReDrawMap);
  }
}

TEST_F(TForm2Test, StartsEmptyWithNoData) {
  EXPECT_TRUE(form.Memo1->PlainText().isEmpty());
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(Panel(0), QStringLiteral("NoData"));
  form.EditDataItemClick();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.y(), 6);
  EXPECT_TRUE(form.Memo1->PlainText().isEmpty());
}

TEST_F(TForm2Test, CaretReadOut) {
  Store({"Herbarium", "53394512", "Field notes"});
  form.EditDataItemClick();
  form.Memo1->SetCaret({0, 0});
  EXPECT_EQ(Panel(0), QStringLiteral("0"));
  EXPECT_EQ(Panel(1), QStringLiteral("0"));

  form.Memo1->SetCaret({2, 3});
  EXPECT_EQ(Panel(0), QStringLiteral("2"));
  EXPECT_EQ(Panel(1), QStringLiteral("3"));

  // A selection reports its end, whichever way it was made.
  for (const auto& [anchor, position] :
       {std::pair{TextPos{0, 2}, TextPos{1, 5}}, std::pair{TextPos{1, 5}, TextPos{0, 2}}}) {
    form.Memo1->SetCaret(anchor);
    form.Memo1->SetCaret(position, true);
    EXPECT_EQ(Panel(0), QStringLiteral("1"));
    EXPECT_EQ(Panel(1), QStringLiteral("5"));
  }
}

// The lines the last pass did not plot are listed under the text; a click on an entry puts
// the caret on its line. A pass where everything plots hides the list.
TEST_F(TForm2Test, ReportListLeadsToTheLinesThatDidNotPlot) {
  Store({"Herbarium", "53394512", "35.5,east,100", "Field notes", " x5.5,139.5"});
  RecordReport report;
  PlotViews views;
  views.Reported = [&](const RecordReport& r) { report = r; };
  PlotOnMap(store, state, series.table, views);
  form.ShowRecordReport(report);
  form.EditDataItemClick();
  ASSERT_TRUE(form.ReportList->isVisible());
  QAbstractItemModel* model = form.ReportList->model();
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->index(0, 0).data().toString(),
            QStringLiteral("3 行目: 35.5,east,100: 経度が数値ではありません"));

  const QRect second = form.ReportList->visualRect(model->index(1, 0));
  QTest::mouseClick(form.ReportList->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(form.Memo1->Caret().Line, 4);

  Store({"Herbarium", "53394512"});
  PlotOnMap(store, state, series.table, views);
  form.ShowRecordReport(report);
  EXPECT_FALSE(form.ReportList->isVisible());
}

// Edits reach the store before any pass reads it, also when the editor was closed first.
TEST_F(TForm2Test, EditsAreTakenBackBeforePlotting) {
  Store({"Herbarium", "53394512"});
  form.EditDataItemClick();
  EXPECT_EQ(form.Memo1->PlainText(), QStringLiteral("Herbarium\n53394512\n"));
  Type(2, 0, QStringLiteral("53394513\n＊ニホン"));
  Type(0, 9, QStringLiteral(" (改)"));
  form.BtnEdExit->click();
  EXPECT_FALSE(form.isVisible());

  Plot();
  EXPECT_EQ(Lines(store), (Strings{"Herbarium (\x89\xfc)", "53394512", "53394513",
                                   "\x81\x96\x83\x6a\x83\x7a\x83\x93"}));
  EXPECT_EQ(state.CategoryCount, 2);
  EXPECT_EQ(state.LegendNames[1], QByteArray("Herbarium (\x89\xfc)"));
  EXPECT_EQ(series.table[1].H->Count(), 2u);
  EXPECT_FALSE(form.Memo1->IsModified());
}

TEST_F(TForm2Test, DrawPlotsTheEditThenHides) {
  Store({"Herbarium"});
  form.EditDataItemClick();
  Type(1, 0, QStringLiteral("53394512"));
  int plots = 0;
  form.OnPlotOnMap = [&] {
    ++plots;
    Plot();
    EXPECT_TRUE(form.isVisible());  // hidden only after plotting
  };
  form.BtnReDrawMap->click();
  EXPECT_EQ(plots, 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(series.table[1].H->Count(), 1u);
  EXPECT_TRUE(host.Errors.isEmpty());

  // With no record at all, "draw" still plots (clearing the views) and hides.
  form.EditDataItemClick();
  form.BtnClear->click();
  EXPECT_TRUE(form.Memo1->PlainText().isEmpty());
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(series.table[1].H->Count(), 1u);  // "new" does not redraw
  form.BtnReDrawMap->click();
  EXPECT_EQ(plots, 2);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(series.table[1].H->Count(), 0u);
}

TEST_F(TForm2Test, AppendedLinesFollowTheEdits) {
  const QString file = dir.filePath(QStringLiteral("more.grd"));
  WriteBytes(file, "Field notes\r\n53394513\r\n");
  Store({"Herbarium"});
  form.EditDataItemClick();
  Type(1, 0, QStringLiteral("53394512"));
  LoadDataFile(store, file, false);
  EXPECT_EQ(Lines(store), (Strings{"Herbarium", "53394512", "Field notes", "53394513"}));
  // The open editor shows the new lines once the command is done; meanwhile it takes no
  // edits to a text the store no longer has.
  EXPECT_TRUE(form.Memo1->IsReadOnly());
  QApplication::processEvents();
  EXPECT_FALSE(form.Memo1->IsReadOnly());
  EXPECT_EQ(form.Memo1->PlainText(),
            QStringLiteral("Herbarium\n53394512\nField notes\n53394513\n"));

  // A replacing load puts the file in place of the text, edits included.
  Type(0, 0, QStringLiteral("x"));
  LoadDataFile(store, file, true);
  QApplication::processEvents();
  EXPECT_EQ(Lines(store), (Strings{"Field notes", "53394513"}));
  EXPECT_EQ(form.Memo1->PlainText(), QStringLiteral("Field notes\n53394513\n"));
}

// The view reads its lines from the store, so a store that shrinks under the open editor
// must never be drawn from the old line numbers (the sanitizer build reports such a read).
TEST_F(TForm2Test, StoreReplacedUnderTheOpenEditorIsDrawnAnew) {
  store.Clear();
  for (int i = 0; i < 2000; ++i) store.Append(QByteArray::number(53394512 + i));
  form.EditDataItemClick();
  form.Memo1->GoToLine(1900);
  form.Memo1->viewport()->grab();
  store.Clear();
  store.Append("Field notes");
  const QImage shot = form.Memo1->viewport()->grab().toImage();  // before any event is handled
  EXPECT_EQ(form.Memo1->PlainText(), QStringLiteral("Field notes\n"));
  EXPECT_EQ(form.Memo1->FirstVisibleLine(), 0);
  EXPECT_EQ(Panel(0), QStringLiteral("0"));
  const QRgb background = form.Memo1->palette().color(QPalette::Base).rgb();
  int ink = 0;
  for (int y = form.Memo1->LineRect(0).top(); y <= form.Memo1->LineRect(0).bottom(); ++y)
    for (int x = 6; x < shot.width(); ++x) ink += shot.pixel(x, y) != background;
  EXPECT_GT(ink, 20);
}

TEST_F(TForm2Test, InvalidBytesSurviveTheEditor) {
  const QByteArray bytes(
      "Herbarium\r\n"
      "\x81\x20 broken pair\r\n"
      "5339\xff"
      "4512\r\n"
      "lone lead at the end \x81\r\n"
      "53394512\r\n");
  const QString in = dir.filePath(QStringLiteral("in.grd"));
  const QString out = dir.filePath(QStringLiteral("out.grd"));
  WriteBytes(in, bytes);
  LoadDataFile(store, in, true);
  form.EditDataItemClick();
  EXPECT_EQ(form.Memo1->LineCount(), 6);  // five lines and the empty last one
  Plot();
  store.SaveToFile(out);
  EXPECT_EQ(ReadBytes(out), bytes);

  // An edit elsewhere leaves the lines it did not touch as they were.
  Type(5, 0, QStringLiteral("53394513"));
  store.SaveToFile(out);
  EXPECT_EQ(ReadBytes(out), bytes + "53394513\r\n");
}

// An edit in the very line that holds broken bytes keeps them: editing never blocks saving.
TEST_F(TForm2Test, BrokenBytesSurviveAnEditInTheirLine) {
  store.Clear();
  store.Append("Herbarium");
  store.Append(
      "5339\xff"
      "4512 \x81");
  store.Append("\x85\x40\x83\x75");  // an unassigned pair, then ブ
  form.EditDataItemClick();
  Type(1, 0, QStringLiteral("ブナ "));
  Type(2, 2, QStringLiteral("x"));
  Plot();
  EXPECT_TRUE(host.Errors.isEmpty());
  EXPECT_EQ(Lines(store), (Strings{"Herbarium",
                                   "\x83\x75\x83\x69 5339\xff"
                                   "4512 \x81",
                                   "\x85\x40x\x83\x75"}));
  const QString out = dir.filePath(QStringLiteral("out.grd"));
  store.SaveToFile(out);
  EXPECT_EQ(ReadBytes(out), QByteArray("Herbarium\r\n\x83\x75\x83\x69 5339\xff"
                                       "4512 \x81\r\n"
                                       "\x85\x40x\x83\x75\r\n"));
}

// Bytes the text control would otherwise change (a CR inside a line, NUL, control
// characters, a character with two codes) come back as they were after an edit elsewhere.
TEST_F(TForm2Test, UntouchedLinesKeepTheirBytesAfterAnEdit) {
  const std::string lines[] = {"Herbarium", "old\rmac\rlines", std::string("a\0b\x01\t", 5),
                               "\xed\x40 NEC-selected IBM extension"};
  store.Clear();
  for (const std::string& line : lines) store.Append(QByteArrayView(line.data(), line.size()));
  form.EditDataItemClick();
  EXPECT_EQ(form.Memo1->LineCount(), 5);
  Type(4, 0, QStringLiteral("53394512"));
  Plot();
  EXPECT_EQ(Lines(store), (Strings{lines[0], lines[1], lines[2], lines[3], "53394512"}));
}

TEST_F(TForm2Test, UnrepresentableEditIsReported) {
  Store({"Herbarium", "53394512"});
  form.EditDataItemClick();
  Type(1, 8, QStringLiteral(" \U0001F33F"));
  try {
    Plot();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("データエディタの 1 行目に Shift-JIS で表せない文字があります"));
  }
  EXPECT_EQ(Lines(store), (Strings{"Herbarium", "53394512"}));
  EXPECT_TRUE(form.Memo1->IsModified());  // the edit is still there to fix
  EXPECT_EQ(form.Memo1->Caret().Line, 1);
  EXPECT_THROW(store.SaveToFile(dir.filePath(QStringLiteral("x.grd"))), std::runtime_error);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.grd"))));
}

TEST_F(TForm2Test, OpenAndSaveGoThroughTheMainWindow) {
  QObject* sender = nullptr;
  form.OnReadGrdFile = [&](QObject* s) { sender = s; };
  form.BtnEdOpen->click();
  EXPECT_EQ(sender, form.BtnEdOpen);

  Store({"Herbarium", "53394512"});
  form.EditDataItemClick();
  Type(2, 0, QStringLiteral("53394513"));
  const QString path = dir.filePath(QStringLiteral("saved.grd"));
  form.OnChooseSaveFile = [] { return QString(); };  // cancelled
  form.BtnEdSave->click();
  EXPECT_FALSE(QFile::exists(path));
  form.OnChooseSaveFile = [&] { return path; };
  form.BtnEdSave->click();
  EXPECT_EQ(ReadBytes(path), QByteArray("Herbarium\r\n53394512\r\n53394513\r\n"));
  EXPECT_TRUE(host.Errors.isEmpty());
}

TEST_F(TForm2Test, ClipboardButtons) {
  Store({"Herbarium", "53394512"});
  form.EditDataItemClick();
  form.Memo1->SetCaret({0, 0});
  form.Memo1->SetCaret({0, 4}, true);
  form.BtnEdCopy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Herb"));
  form.BtnEdCut->click();
  EXPECT_EQ(form.Memo1->PlainText(), QStringLiteral("arium\n53394512\n"));
  form.Memo1->SetCaret(form.Memo1->Lines().End());
  form.BtnEdPaste->click();
  Plot();
  EXPECT_EQ(Lines(store), (Strings{"arium", "53394512", "Herb"}));
}

// Keys typed into the editor reach the plotting; after the edits went back the editor
// shows the same lines with the caret where it was, and a store line can be shown.
TEST_F(TForm2Test, TypedLinesArePlottedAndStoreLinesFound) {
  Store({"Herbarium", "53394512"});
  form.EditDataItemClick();
  form.Memo1->SetCaret({2, 0});
  QTest::keyClicks(form.Memo1, "53394513");
  QTest::keyClick(form.Memo1, Qt::Key_Return);
  QTest::keyClicks(form.Memo1, "Field notes");
  EXPECT_EQ(Panel(0), QStringLiteral("3"));
  EXPECT_EQ(Panel(1), QStringLiteral("11"));
  Plot();
  EXPECT_EQ(Lines(store), (Strings{"Herbarium", "53394512", "53394513", "Field notes"}));
  EXPECT_EQ(series.table[1].H->Count(), 2u);
  EXPECT_EQ(form.Memo1->PlainText(), QStringLiteral("Herbarium\n53394512\n53394513\nField notes"));
  EXPECT_EQ(form.Memo1->Caret(), (TextPos{3, 11}));
  EXPECT_FALSE(form.Memo1->IsModified());
  // Undo reaches back past the lines given back.
  QTest::keyClick(form.Memo1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form.Memo1->PlainText(), QStringLiteral("Herbarium\n53394512\n53394513\n"));
  Plot();
  EXPECT_EQ(Lines(store), (Strings{"Herbarium", "53394512", "53394513"}));
  QTest::keyClick(form.Memo1, Qt::Key_Y, Qt::ControlModifier);
  // Typing on goes after the lines given back.
  QTest::keyClick(form.Memo1, Qt::Key_Return);
  QTest::keyClicks(form.Memo1, "53394514");
  Plot();
  EXPECT_EQ(Lines(store).back(), "53394514");

  // A line inserted above moves the store's lines; going to a store line takes the edit
  // back first, so the line shown is the store's line.
  form.Memo1->SetCaret({0, 0});
  form.Memo1->InsertText(QStringLiteral("Photographs\n"));
  form.GoToStoreLine(2);
  EXPECT_EQ(store.Line(2).toByteArray(), QByteArray("53394512"));
  EXPECT_EQ(form.Memo1->Caret(), (TextPos{2, 0}));
  EXPECT_EQ(form.Memo1->Lines().LineText(2), QStringLiteral("53394512"));
  EXPECT_EQ(Panel(0), QStringLiteral("2"));
}

// A main window holding the store as a member destroys it before its child windows; the
// editor must not touch the dead store then (the sanitizer build reports a use after free).
TEST(TForm2Lifetime, StoreDestroyedBeforeTheEditor) {
  ScriptedDialogHost host;
  auto store = std::make_unique<RecordStore>();
  auto editor = std::make_unique<TForm2>(*store, host);
  store->Append("Herbarium");
  editor->EditDataItemClick();
  store.reset();
  editor.reset();
}

}  // namespace
}  // namespace velna
