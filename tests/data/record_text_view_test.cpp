// The data editor's text view through real key, mouse and input-method events, and the
// pixels it draws.
#include "data/record_text_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "data/record_store.h"
#include "data_test_util.h"

namespace velna {
namespace {

using Strings = std::vector<std::string>;

// A test here fills the store, drives the view through synthetic events and then checks the text,
// the selection or the pixels. The store is declared before the view and so destroyed after it,
// because the view is handed the store's address.
class RecordTextViewTest : public testing::Test {
 protected:
  RecordTextViewTest() { Prepare(view); }
  // Static and with the view as a parameter, so that a second view gets the same font and size as
  // the fixture's own; the pixel comparison of two views depends on that. The view must be shown,
  // or the bar's field could not report itself visible.
  static void Prepare(RecordTextView& v) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(13);
    v.setFont(font);
    v.resize(320, 200);
    v.show();
  }
  void Store(const Strings& lines) {
    store.Clear();
    for (const std::string& line : lines) store.Append(QByteArrayView(line.data(), line.size()));
    view.ShowStore(&store);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&view, Qt::Key(key), modifiers);
  }
  // The point of a column of a line (left edge of the character), as the user aims at it.
  QPoint At(qsizetype line, qsizetype column) {
    // The width of the text before the column gives the distance from the line's start.
    // Subtracting the horizontal scroll value turns that into a viewport position, so the result
    // holds for a scrolled view too.
    const QString text = view.Lines().LineText(line).left(column);
    const int x =
        3 + QFontMetrics(view.font()).horizontalAdvance(text) - view.horizontalScrollBar()->value();
    // One pixel right of the edge falls inside the aimed-at character, and the middle of the row
    // keeps clear of the neighbouring lines.
    return QPoint(x + 1, view.LineRect(line).center().y());
  }
  // Qt tells the button that caused an event from the buttons held during it. A move is caused by
  // no button but still holds the left one, which makes it a drag; a release is caused by the left
  // button and no longer holds it.
  void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      modifiers);
    // The viewport is the target because a scroll area takes its mouse input there. The event is
    // handled before sendEvent returns, so a test can check the result on its next line.
    QApplication::sendEvent(view.viewport(), &event);
  }
  // Grabbing renders the viewport at once, so a test need not wait for a paint event.
  QImage Shot(RecordTextView& v) { return v.viewport()->grab().toImage(); }
  // Pixels in r that are not the background.
  int Ink(const QImage& image, QRect r) {
    const QRgb background = view.palette().color(QPalette::Base).rgb();
    int ink = 0;
    // A rectangle may reach past the image, where pixels cannot be read. One wholly outside
    // becomes empty and counts 0, so a result of 0 shows blank space just for the part inside the
    // image.
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) ink += image.pixel(x, y) != background;
    return ink;
  }
  // Anchor first, caret second, in no sorted order: a selection made backwards has its later
  // position first, as in {3, 9}, {2, 0}.
  std::pair<TextPos, TextPos> Selection() const { return {view.Anchor(), view.Caret()}; }

  RecordStore store;
  RecordTextView view;
};

// The steps form one chain, each starting from the selection the step before left, so inserting or
// reordering a step changes what the later ones must expect. Ctrl+End reaches {4, 0}, the empty
// line after the four stored ones.
TEST_F(RecordTextViewTest, KeysMoveAndSelect) {
  Store({"Herbarium", "53394512", "", "Field notes"});
  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    TextPos anchor, caret;
  } steps[] = {
      {Qt::Key_Right, Qt::NoModifier, {0, 1}, {0, 1}},
      {Qt::Key_End, Qt::NoModifier, {0, 9}, {0, 9}},
      {Qt::Key_Right, Qt::NoModifier, {1, 0}, {1, 0}},  // over the line break
      {Qt::Key_Left, Qt::NoModifier, {0, 9}, {0, 9}},
      {Qt::Key_Down, Qt::NoModifier, {1, 8}, {1, 8}},  // the column as near as the line allows
      {Qt::Key_Down, Qt::NoModifier, {2, 0}, {2, 0}},
      {Qt::Key_Down, Qt::NoModifier, {3, 9}, {3, 9}},  // and back to where Up/Down began
      {Qt::Key_Home, Qt::ShiftModifier, {3, 9}, {3, 0}},
      {Qt::Key_Up, Qt::ShiftModifier, {3, 9}, {2, 0}},
      {Qt::Key_Left, Qt::NoModifier, {2, 0}, {2, 0}},  // a selection collapses to its start
      {Qt::Key_End, Qt::ControlModifier, {4, 0}, {4, 0}},
      {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, {4, 0}, {0, 0}},
      {Qt::Key_Right, Qt::ControlModifier, {0, 9}, {0, 9}},
  };
  int n = 0;
  for (const Step& s : steps) {
    Key(s.key, s.modifiers);
    // The step number is in the message because the loop goes on after a mismatch, and one wrong
    // step can make the following ones fail as well.
    EXPECT_EQ(Selection(), std::pair(s.anchor, s.caret)) << "step " << n;
    ++n;
  }
  EXPECT_FALSE(view.IsModified());
}

TEST_F(RecordTextViewTest, TypingDeletingAndLineBreaks) {
  Store({"Herbarium", "53394512"});
  // Connected after the store is shown, so signals from the loading are not counted.
  QSignalSpy moved(&view, &RecordTextView::SelectionChanged);
  Key(Qt::Key_End);
  QTest::keyClicks(&view, " 2001");
  Key(Qt::Key_Return);
  QTest::keyClicks(&view, "5339");
  Key(Qt::Key_Tab);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium 2001\n5339\t\n53394512\n"));
  EXPECT_EQ(view.Caret(), (TextPos{1, 5}));
  // The edits alone make 11: five characters, the line break, four digits and the tab. The End key
  // before them may add one, hence a lower bound.
  EXPECT_GE(moved.count(), 11);

  Key(Qt::Key_Backspace);  // the tab
  Key(Qt::Key_Home);
  Key(Qt::Key_Backspace);  // joins the line to the one above
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium 20015339\n53394512\n"));
  // The caret stays at the seam of the joined lines: "Herbarium 2001" has 14 characters.
  EXPECT_EQ(view.Caret(), (TextPos{0, 14}));
  Key(Qt::Key_End);
  Key(Qt::Key_Delete);  // joins the next line
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium 2001533953394512\n"));
  Key(Qt::Key_Home);
  // Moving by a word goes past the space to column 10, the start of the next word. The selection
  // to the end of the line therefore leaves "Herbarium " with its space in front of the typed x.
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClicks(&view, "x");  // replaces the selection
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium x\n"));
  // Control keys are no text.
  Key(Qt::Key_Q, Qt::ControlModifier);
  Key(Qt::Key_Escape);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium x\n"));

  view.SetReadOnly(true);
  QTest::keyClicks(&view, "abc");
  Key(Qt::Key_Backspace);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium x\n"));
}

// The keys leave three undo steps: the typing of " notes", the line break and the typing of "535".
// The first undo takes away the digits but keeps the new empty line; two more bring back the
// stored text, which counts as unmodified again.
TEST_F(RecordTextViewTest, UndoRedoAndTheClipboardByKeys) {
  Store({"Herbarium", "53394512"});
  Key(Qt::Key_End);
  QTest::keyClicks(&view, " notes");
  Key(Qt::Key_Return);
  QTest::keyClicks(&view, "535");
  Key(Qt::Key_Z, Qt::ControlModifier);  // the typing of one line is one step
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium notes\n\n53394512\n"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium\n53394512\n"));
  EXPECT_FALSE(view.IsModified());
  // Ctrl+Y and Ctrl+Shift+Z both redo. Together they bring back " notes" and the line break, while
  // "535" stays undone.
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium notes\n\n53394512\n"));

  // The redone line break left the caret at {1, 0}, so Down puts it at the start of the digits and
  // Shift+End selects all eight.
  Key(Qt::Key_Down);
  Key(Qt::Key_End, Qt::ShiftModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("53394512"));
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium notes\n\n\n"));
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  // The second paste lands behind the first, since pasting moves the caret to the end of what it
  // inserted.
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view.PlainText(), QStringLiteral("5339451253394512Herbarium notes\n\n\n"));
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), view.PlainText());
}

TEST_F(RecordTextViewTest, PopUpMenuCommands) {
  Store({"Herbarium", "53394512"});
  // A label that is not found fails the test but still returns an action, a blank one, so the
  // callers can use the result without a null check.
  const auto action = [](QMenu* menu, const char* text) {
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromLatin1(text)) return a;
    ADD_FAILURE() << text;
    return menu->addAction(QString());
  };
  // The test owns the menu it gets. It asks for a new one after each change, so that the commands
  // are checked as they are offered in that state.
  std::unique_ptr<QMenu> menu(view.MakeContextMenu());
  EXPECT_FALSE(action(menu.get(), "&Undo")->isEnabled());
  EXPECT_FALSE(action(menu.get(), "Cu&t")->isEnabled());
  action(menu.get(), "Select All")->trigger();
  EXPECT_EQ(view.SelectedText(), QStringLiteral("Herbarium\n53394512\n"));
  menu.reset(view.MakeContextMenu());
  action(menu.get(), "Cu&t")->trigger();
  EXPECT_EQ(view.PlainText(), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Herbarium\n53394512\n"));
  menu.reset(view.MakeContextMenu());
  action(menu.get(), "&Undo")->trigger();
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium\n53394512\n"));
  view.SetReadOnly(true);
  menu.reset(view.MakeContextMenu());
  // Paste and Redo both have something to work on here, the lines cut before and the cut just
  // undone, so it is the read-only state that disables them.
  EXPECT_FALSE(action(menu.get(), "&Paste")->isEnabled());
  EXPECT_FALSE(action(menu.get(), "&Redo")->isEnabled());
}

TEST_F(RecordTextViewTest, MouseSetsTheCaretAndSelects) {
  Store({"Herbarium", "53394512", "Field notes"});
  Mouse(QEvent::MouseButtonPress, At(1, 3));
  Mouse(QEvent::MouseButtonRelease, At(1, 3));
  EXPECT_EQ(Selection(), std::pair(TextPos{1, 3}, TextPos{1, 3}));
  // A press with Shift keeps the anchor of the click before and moves just the caret.
  Mouse(QEvent::MouseButtonPress, At(2, 5), Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, At(2, 5));
  EXPECT_EQ(Selection(), std::pair(TextPos{1, 3}, TextPos{2, 5}));
  // A drag selects from where it began; past the end of a line is its end.
  Mouse(QEvent::MouseButtonPress, At(0, 2));
  Mouse(QEvent::MouseMove, At(1, 1));
  Mouse(QEvent::MouseMove, QPoint(300, view.LineRect(2).center().y()));
  Mouse(QEvent::MouseButtonRelease, QPoint(300, view.LineRect(2).center().y()));
  EXPECT_EQ(Selection(), std::pair(TextPos{0, 2}, TextPos{2, 11}));
  EXPECT_EQ(view.SelectedText(), QStringLiteral("rbarium\n53394512\nField notes"));
  // Below the last line is the last line.
  Mouse(QEvent::MouseButtonPress, QPoint(4, 190));
  EXPECT_EQ(view.Caret(), (TextPos{3, 0}));
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, At(2, 2));
  EXPECT_EQ(view.SelectedText(), QStringLiteral("Field"));
}

// Scrolled to line 2500 of 5000, the view draws what a view of those lines alone draws.
TEST_F(RecordTextViewTest, DrawsTheLinesInSight) {
  Strings lines, tail;
  for (int i = 0; i < 5000; ++i) {
    lines.push_back("line " + std::to_string(i) + (i % 3 ? ",139.7671" : ""));
    if (i >= 2500) tail.push_back(lines.back());
  }
  Store(lines);
  // Going to the line sets the caret there but may leave the line further down in the view. The
  // scroll bar then brings it to the top, where the second view has its own first line and caret.
  view.GoToLine(2500);
  view.verticalScrollBar()->setValue(2500);
  EXPECT_EQ(view.FirstVisibleLine(), 2500);
  RecordStore tailStore;
  for (const std::string& line : tail) tailStore.Append(QByteArrayView(line.data(), line.size()));
  RecordTextView other;
  Prepare(other);
  other.ShowStore(&tailStore);
  const QImage shot = Shot(view);
  // Comparing images compares their sizes as well. The second store holds all the lines from 2500
  // on, more than fit in sight, so both views have something to scroll.
  EXPECT_EQ(shot, Shot(other));
  // Something is drawn, and the caret is there: a column of text colour at the line's left.
  EXPECT_GT(Ink(shot, view.LineRect(2501)), 20);
  const QRect caret = view.CaretRect();
  EXPECT_EQ(caret.top(), 0);
  const QRgb text = view.palette().color(QPalette::Text).rgb();
  // The first and last pixel rows of the caret's rectangle are left out of the check.
  for (int y = caret.top() + 1; y < caret.bottom(); ++y)
    EXPECT_EQ(shot.pixel(caret.left(), y), text);

  // Page Down moves a page of lines; the caret line is still drawn.
  const qsizetype page = view.viewport()->height() / view.LineHeight();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(view.Caret().Line, 2500 + page);
  EXPECT_LE(view.FirstVisibleLine(), view.Caret().Line);
  // The division gives the count of whole rows, so these two bounds require the caret's line to be
  // among the fully visible ones.
  EXPECT_GT(view.FirstVisibleLine() + page, view.Caret().Line);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(view.Caret().Line, 2500);
  // Lines past the end leave the view blank.
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view.Caret(), (TextPos{5000, 0}));
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  const QImage end = Shot(view);
  const int last = view.LineRect(4999).bottom();
  EXPECT_GT(Ink(end, view.LineRect(4999)), 20);
  EXPECT_EQ(Ink(end, QRect(0, last + view.LineHeight() + 1, view.viewport()->width(), 200)), 0);
}

TEST_F(RecordTextViewTest, LongLinesAreNotWrappedAndMarkedWhereCut) {
  const std::string wide(400, 'x');
  const std::string huge = std::string(10000, '5') + "END";
  Store({wide, "", huge});
  QImage shot = Shot(view);
  const int width = view.viewport()->width();
  // Ink at the right edge of row 0 shows that the line runs on out of sight. The empty row below
  // it shows that the rest was not wrapped.
  EXPECT_GT(Ink(shot, QRect(width - 20, view.LineRect(0).top(), 20, view.LineHeight())), 0);
  EXPECT_EQ(Ink(shot, view.LineRect(1)), 0);

  // The caret walks the whole long line; the end of what is drawn carries the mark.
  view.SetCaret({2, 0});
  Key(Qt::Key_End);
  EXPECT_EQ(view.Caret(), (TextPos{2, 10003}));
  QTest::keyClicks(&view, "Z");
  EXPECT_EQ(view.Lines().LineText(2).size(), 10004);
  EXPECT_TRUE(view.Lines().LineText(2).endsWith(QStringLiteral("ENDZ")));
  shot = Shot(view);
  const QRgb mark = view.palette().color(QPalette::Mid).rgb();
  int marked = 0;
  const QRect row = view.LineRect(2);
  // Looks for the mark by its colour along one pixel row, three pixels above the middle of the
  // line.
  for (int x = 0; x < width; ++x) marked += shot.pixel(x, row.center().y() - 3) == mark;
  EXPECT_GT(marked, 3);
}

TEST_F(RecordTextViewTest, InputMethodComposesThenCommits) {
  Store({"Herbarium", ""});
  view.SetCaret({1, 0});
  // The first 6 pixels are left out because the caret stands there. With the rest blank
  // beforehand, ink found later must come from the composition.
  EXPECT_EQ(Ink(Shot(view), view.LineRect(1).adjusted(6, 0, 0, 0)), 0);
  QInputMethodEvent compose(QStringLiteral("にほん"), {});
  QApplication::sendEvent(&view, &compose);
  // Text being composed is drawn but not yet part of the lines; the commit puts it there.
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium\n\n"));
  EXPECT_GT(Ink(Shot(view), view.LineRect(1).adjusted(6, 0, 0, 0)), 20);  // drawn at the caret
  EXPECT_GT(view.CaretRect().left(), 20);  // the caret after the composition
  const QRect cursor = view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // The input method asks in the widget's coordinates while LineRect gives the viewport's, so the
  // viewport's offset is added.
  EXPECT_EQ(cursor.top(), view.LineRect(1).top() + view.viewport()->y());

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("日本"));
  QApplication::sendEvent(&view, &commit);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium\n日本\n"));
  EXPECT_EQ(view.Caret(), (TextPos{1, 2}));
  // The surrounding text is the caret's line alone, and the cursor position is a column in it.
  EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("日本"));
  EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);

  // A commit may replace text before the caret.
  QInputMethodEvent replace;
  // The replacement starts two characters before the caret and covers two, which is columns 0 to 2
  // of the line.
  replace.setCommitString(QStringLiteral("二本"), -2, 2);
  QApplication::sendEvent(&view, &replace);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium\n二本\n"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  // Two undos suffice for two commits, so the second one, which removes and inserts, is a single
  // step.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.PlainText(), QStringLiteral("Herbarium\n\n"));
}

TEST_F(RecordTextViewTest, FindAndGoToLineBars) {
  // ア is 0x83 0x41: its trail byte is "A", which the search must not take for a hit.
  Strings lines = {"\x83\x41", "Herbarium A"};
  for (int i = 0; i < 3000; ++i) lines.push_back(std::to_string(53394512 + i));
  lines.push_back("Area");
  Store(lines);
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(view.BarField()->isVisible());
  QTest::keyClicks(view.BarField(), "A");
  QTest::keyClick(view.BarField(), Qt::Key_Return);
  EXPECT_EQ(Selection(), std::pair(TextPos{1, 10}, TextPos{1, 11}));
  // The search goes on behind the current hit, and the find bar stays open after Return so that it
  // can be repeated.
  QTest::keyClick(view.BarField(), Qt::Key_Return);
  EXPECT_EQ(Selection(), std::pair(TextPos{3002, 0}, TextPos{3002, 1}));
  EXPECT_LE(view.FirstVisibleLine(), 3002);  // scrolled to it
  QTest::keyClick(view.BarField(), Qt::Key_Escape);
  EXPECT_FALSE(view.BarField()->isVisible());
  Key(Qt::Key_F3);  // again, from the start
  EXPECT_EQ(Selection(), std::pair(TextPos{1, 10}, TextPos{1, 11}));
  EXPECT_TRUE(view.FindNext(QStringLiteral("53395511")));
  EXPECT_EQ(view.Caret(), (TextPos{1001, 8}));
  EXPECT_FALSE(view.FindNext(QStringLiteral("nowhere")));
  EXPECT_EQ(view.Caret(), (TextPos{1001, 8}));
  view.OpenFindBar();
  EXPECT_EQ(view.BarField()->text(), QStringLiteral("53395511"));  // the selection
  QTest::keyClicks(view.BarField(), "nowhere");
  QTest::keyClick(view.BarField(), Qt::Key_Return);
  EXPECT_EQ(view.BarLabel()->text(), QStringLiteral("見つかりません:"));
  // A failed search changes the label and leaves the caret where it was.
  EXPECT_EQ(view.Caret(), (TextPos{1001, 8}));
  QTest::keyClick(view.BarField(), Qt::Key_Escape);

  Key(Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(view.BarField()->isVisible());
  EXPECT_EQ(view.BarField()->text(), QStringLiteral("1001"));  // where the caret is
  // The typed digits replace the number offered, which counts lines from 0. Added to it they would
  // give 10012500, past the end.
  QTest::keyClicks(view.BarField(), "2500");
  QTest::keyClick(view.BarField(), Qt::Key_Return);
  EXPECT_FALSE(view.BarField()->isVisible());
  EXPECT_EQ(Selection(), std::pair(TextPos{2500, 0}, TextPos{2500, 0}));
  const qsizetype page = view.viewport()->height() / view.LineHeight();
  EXPECT_EQ(view.FirstVisibleLine(), 2500 - page / 2);  // in the middle of the view
  EXPECT_GT(Ink(Shot(view), view.LineRect(2500)), 20);
  view.OpenGoToBar();
  QTest::keyClicks(view.BarField(), "99999");
  QTest::keyClick(view.BarField(), Qt::Key_Return);
  EXPECT_EQ(view.Caret(), (TextPos{3003, 0}));  // past the end: the last line
}

}  // namespace
}  // namespace velna
