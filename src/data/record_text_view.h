// The data editor's text control: the record store's lines, drawn and edited in place.
//
// The view draws only the lines in sight, each decoded when drawn, from the line model
// (record_lines.h) over the store: opening it on millions of lines costs nothing more than
// the store itself. A long line is drawn up to kShownChars characters, then a mark shows
// that it goes on; the caret still walks and edits the whole line.
//
// Keys: arrows, Page Up/Down, Home/End, Ctrl+Home/End, Ctrl+Left/Right (words), with Shift
// to select; Backspace, Delete, Enter; Ctrl+Z undo, Ctrl+Y (Ctrl+Shift+Z) redo; Ctrl+X/C/V
// through the clipboard; Ctrl+A; Ctrl+F find (F3 finds again), Ctrl+G go to a line counted
// from 0 as the caret read-out counts. Text comes from the keyboard or the input method
// (its composition is drawn at the caret, underlined, until it is committed).
#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>
#include <memory>

#include "data/record_lines.h"

class QLabel;
class QLineEdit;
class QMenu;
class QTextLayout;

namespace velna {

class RecordStore;

class RecordTextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Characters of one line drawn at most; the rest is marked.
  static constexpr qsizetype kShownChars = 4096;

  explicit RecordTextView(QWidget* parent = nullptr);
  ~RecordTextView() override;

  // Shows the store's lines (null: none) with the caret at the start, or, with keepCaret,
  // where it was (the store then holds the lines shown, given back). See RecordLines::Reset.
  void ShowStore(const RecordStore* store, bool emptyLastLine = true, bool keepCaret = false);
  const RecordLines& Lines() const { return lines_; }

  // Gives the lines back to the store they show (RecordLines::GiveBack); the caret, the
  // scrolling and the undo history stay.
  bool GiveBack(RecordStore& store, qsizetype* badLine);

  QString PlainText() const { return lines_.PlainText(); }
  qsizetype LineCount() const { return lines_.Count(); }
  bool IsModified() const { return lines_.IsModified(); }
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // Caret and selection. The anchor is the other end of the selection (the caret itself
  // when nothing is selected).
  TextPos Caret() const { return caret_; }
  TextPos Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  TextPos SelectionEnd() const { return std::max(caret_, anchor_); }
  QString SelectedText() const { return lines_.Text(anchor_, caret_); }
  void SetCaret(TextPos pos, bool keepAnchor = false);
  // The caret to the start of line (clamped), the line brought to the middle of the view when
  // it was out of sight, and the view focused.
  void GoToLine(qsizetype line);
  void SelectAll();

  // Editing as the user does it; ignored while read-only.
  void InsertText(const QString& text);
  void Cut();
  void Copy() const;
  void Paste();
  void Undo();
  void Redo();
  // Selects the next occurrence of query after the caret (wrapping); false if there is none.
  bool FindNext(const QString& query);
  // The find and go-to-line bar (Ctrl+F, Ctrl+G).
  void OpenFindBar();
  void OpenGoToBar();

  // Where things are drawn, in viewport coordinates.
  qsizetype FirstVisibleLine() const;
  int LineHeight() const;
  QRect CaretRect() const;
  QRect LineRect(qsizetype line) const;
  QLineEdit* BarField() const { return barField_; }
  // The pop-up menu of the editing commands, as a right click shows it (the caller owns it).
  QMenu* MakeContextMenu();
  QLabel* BarLabel() const { return barLabel_; }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  // The caret or the selection moved.
  void SelectionChanged();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  enum class BarMode { Find, GoTo };

  // One line as drawn: its layout and whether the line goes on past it.
  struct Shown;
  std::shared_ptr<const Shown> Layout(qsizetype line) const;
  std::shared_ptr<const Shown> MakeLayout(qsizetype line, bool withPreedit) const;
  int CaretX(qsizetype line, qsizetype column) const;
  TextPos PosAt(const QPoint& point) const;
  int VisibleLines() const;
  void UpdateScrollBars();
  void EnsureCaretVisible();
  void Edit(TextPos from, TextPos to, const QString& text, RecordLines::EditKind kind);
  void Moved(TextPos pos, bool keepAnchor, bool keepGoal = false);
  bool MoveKey(QKeyEvent* event);
  bool EditKey(QKeyEvent* event);
  TextPos WordLeft(TextPos pos) const;
  TextPos WordRight(TextPos pos) const;
  TextPos CharLeft(TextPos pos) const;
  TextPos CharRight(TextPos pos) const;
  void OpenBar(BarMode mode);
  void CloseBar();
  void BarReturn();
  void PlaceBar();
  void Emit(TextPos oldCaret, TextPos oldAnchor);

  RecordLines lines_;
  TextPos caret_, anchor_;
  int goalX_ = -1;  // the x that Up and Down keep, -1: the caret's own
  bool readOnly_ = false;
  bool dragging_ = false;
  QString preedit_;
  int preeditCursor_ = 0;
  int widest_ = 0;  // the widest line drawn so far, for the horizontal scroll range

  mutable QHash<qsizetype, std::shared_ptr<const Shown>> layouts_;
  mutable std::uint64_t layoutsVersion_ = 0;

  QWidget* bar_ = nullptr;
  QLabel* barLabel_ = nullptr;
  QLineEdit* barField_ = nullptr;
  BarMode barMode_ = BarMode::Find;
  QString lastQuery_;
};

}  // namespace velna
