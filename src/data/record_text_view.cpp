/*
 * Presents a line model in a scroll area whose vertical position is a line number and whose
 * horizontal position is in pixels. Key, mouse and input-method handlers turn events into text
 * positions. Typed, pasted and deleted text runs through Edit, which changes the model and hands
 * the resulting caret to Moved, where it is clamped, scrolled into view and announced. Painting,
 * hit testing and caret geometry share the per-line layouts that Layout caches until the model's
 * version changes. After the model changes, the scroll ranges have to be updated before the caret
 * is brought into view, because a scroll bar clamps its value to its range.
 */
#include "data/record_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>

namespace velna {

namespace {

constexpr int kMargin = 3;  // pixels left of the text
// The limit is tested before an insertion, so the cache can hold 513 layouts; the next call to
// Layout then empties it whole instead of picking out old entries.
constexpr int kLayoutCacheSize = 512;

// Looks at one UTF-16 unit at a time, so half of a surrogate pair counts as a separator.
bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

// Held through shared pointers: QTextLayout cannot be copied, and a caller's pointer keeps its
// layout alive when the cache is emptied meanwhile.
struct RecordTextView::Shown {
  QTextLayout Layout;
  bool Cut = false;
};

RecordTextView::RecordTextView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  // The scroll value is the index of the first visible line, so one step is one line.
  verticalScrollBar()->setSingleStep(1);

  // A child of the view rather than of the viewport: it sits in the bottom margin that PlaceBar
  // reserves and does not scroll with the text.
  bar_ = new QWidget(this);
  bar_->setObjectName(QStringLiteral("FindBar"));
  bar_->setAutoFillBackground(true);
  auto* barLayout = new QHBoxLayout(bar_);
  barLayout->setContentsMargins(4, 1, 4, 1);
  barLabel_ = new QLabel(bar_);
  barField_ = new QLineEdit(bar_);
  barField_->setObjectName(QStringLiteral("FindField"));
  barLayout->addWidget(barLabel_);
  barLayout->addWidget(barField_, 1);
  bar_->hide();
  barField_->installEventFilter(this);
  ShowStore(nullptr);
}

RecordTextView::~RecordTextView() = default;

// A composition in progress is dropped in either case. With keepCaret the scroll position and
// widest_ are left alone as well, so the view does not jump; the clamping covers a caret that lies
// beyond the lines now shown.
void RecordTextView::ShowStore(const RecordStore* store, bool emptyLastLine, bool keepCaret) {
  lines_.Reset(store, emptyLastLine);
  layouts_.clear();
  preedit_.clear();
  if (keepCaret) {
    caret_ = lines_.Clamp(caret_);
    anchor_ = lines_.Clamp(anchor_);
  } else {
    caret_ = anchor_ = TextPos{};
    widest_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
  }
  goalX_ = -1;
  UpdateScrollBars();
  viewport()->update();
  // A new text places the caret anew, wherever it was.
  emit SelectionChanged();
}

// If the model refuses, caret, cache and scroll bars stay untouched. On success the layouts are
// dropped, so every line is read from the model again when next drawn.
bool RecordTextView::GiveBack(RecordStore& store, qsizetype* badLine) {
  if (!lines_.GiveBack(store, badLine)) return false;
  layouts_.clear();
  caret_ = lines_.Clamp(caret_);
  anchor_ = lines_.Clamp(anchor_);
  UpdateScrollBars();
  viewport()->update();
  return true;
}

void RecordTextView::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Keeps the platform from starting a composition that inputMethodEvent would ignore anyway.
  setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}

// Callers save both ends before changing them and pass the old values here, so a move of caret and
// anchor together gives one signal and a move to the same place gives none.
void RecordTextView::Emit(TextPos oldCaret, TextPos oldAnchor) {
  if (oldCaret != caret_ || oldAnchor != anchor_) emit SelectionChanged();
}

// ---- layout and geometry ----

int RecordTextView::LineHeight() const {
  // One height serves for all lines, which lets LineRect and PosAt convert between y and line
  // number by plain multiplication and division.
  return QFontMetrics(font()).lineSpacing();
}

// Counts whole lines only: a viewport 100 pixels high with lines of 18 gives 5. A line partly in
// sight at the bottom is thus treated as hidden and scrolled up when the caret enters it. The
// minimum of 1 keeps paging working in a tiny viewport.
int RecordTextView::VisibleLines() const {
  return std::max(1, viewport()->height() / LineHeight());
}

qsizetype RecordTextView::FirstVisibleLine() const {
  return verticalScrollBar()->value();
}

std::shared_ptr<const RecordTextView::Shown> RecordTextView::MakeLayout(qsizetype line,
                                                                        bool withPreedit) const {
  auto shown = std::make_shared<Shown>();
  const QString text = lines_.ShownText(line, kShownChars, &shown->Cut);
  QTextLayout& layout = shown->Layout;
  layout.setText(text);
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  if (withPreedit && !preedit_.isEmpty()) {
    // The caret can stand beyond the part that is drawn: at column 5000 of a line cut at 4096
    // characters, the composition appears at 4096.
    const int at = int(std::min(caret_.Column, text.size()));
    // The preedit area is shown within the line but is not part of layout.text(), whose size
    // therefore still counts the line's own characters.
    layout.setPreeditArea(at, preedit_);
    // The composition is underlined until it is committed.
    QTextLayout::FormatRange range;
    range.start = at;
    range.length = int(preedit_.size());
    range.format.setFontUnderline(true);
    layout.setFormats({range});
  }
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  if (textLine.isValid()) {
    textLine.setLineWidth(1e9);
    textLine.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
  return shown;
}

std::shared_ptr<const RecordTextView::Shown> RecordTextView::Layout(qsizetype line) const {
  // The cache is keyed by line number, and an inserted or removed line shifts the numbers after
  // it, so a new version drops all entries and not just the edited one.
  if (layoutsVersion_ != lines_.Version() || layouts_.size() > kLayoutCacheSize) {
    layouts_.clear();
    layoutsVersion_ = lines_.Version();
  }
  // The line being composed is laid out afresh: the composition changes at every key.
  if (!preedit_.isEmpty() && line == caret_.Line) return MakeLayout(line, true);
  auto it = layouts_.find(line);
  if (it != layouts_.end()) return *it;
  return *layouts_.insert(line, MakeLayout(line, false));
}

// The result includes the margin but not the horizontal scroll offset, which CaretRect subtracts.
// A column past the drawn part gives the end of the drawn text.
int RecordTextView::CaretX(qsizetype line, qsizetype column) const {
  const auto shown = Layout(line);
  const QTextLayout& layout = shown->Layout;
  const QTextLine textLine = layout.lineAt(0);
  int cursor = int(std::min<qsizetype>(column, layout.text().size()));
  if (line == caret_.Line && !preedit_.isEmpty())
    cursor = layout.preeditAreaPosition() + preeditCursor_;
  return kMargin + int(textLine.cursorToX(cursor));
}

QRect RecordTextView::LineRect(qsizetype line) const {
  const int y = int(line - FirstVisibleLine()) * LineHeight();
  return QRect(0, y, viewport()->width(), LineHeight());
}

QRect RecordTextView::CaretRect() const {
  const int x = CaretX(caret_.Line, caret_.Column) - horizontalScrollBar()->value();
  const QRect line = LineRect(caret_.Line);
  return QRect(x, line.top(), 2, line.height());
}

TextPos RecordTextView::PosAt(const QPoint& point) const {
  const qsizetype line = std::clamp<qsizetype>(
      FirstVisibleLine() + (point.y() < 0 ? -1 : point.y() / LineHeight()), 0, lines_.Count() - 1);
  const auto shown = Layout(line);
  const QTextLayout& layout = shown->Layout;
  const qreal x = point.x() + horizontalScrollBar()->value() - kMargin;
  qsizetype column = layout.lineAt(0).xToCursor(x);
  // Positions after the composition count its characters, which the model does not have. With 3
  // composed characters at 5, a hit at 10 means column 7, and a hit at 6, inside the composition,
  // means column 5.
  if (layout.preeditAreaText().size() > 0 && column > layout.preeditAreaPosition())
    column =
        std::max<qsizetype>(layout.preeditAreaPosition(), column - layout.preeditAreaText().size());
  return lines_.Clamp({line, column});
}

// The vertical maximum puts the last line at the bottom of the view: 100 lines with 20 visible
// give a range of 0 to 80.
void RecordTextView::UpdateScrollBars() {
  const int visible = VisibleLines();
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setRange(0, int(std::max<qsizetype>(0, lines_.Count() - visible)));
  const int width = viewport()->width();
  horizontalScrollBar()->setPageStep(std::max(1, width));
  horizontalScrollBar()->setSingleStep(QFontMetrics(font()).averageCharWidth() * 2);
  // Beyond the widest line there is room for a margin on both sides and the 2-pixel caret: a
  // widest line of 1000 in a viewport of 600 gives a maximum of 408.
  horizontalScrollBar()->setRange(0, std::max(0, widest_ + 2 * kMargin + 2 - width));
}

void RecordTextView::EnsureCaretVisible() {
  QScrollBar* v = verticalScrollBar();
  const int visible = VisibleLines();
  if (caret_.Line < v->value()) v->setValue(int(caret_.Line));
  if (caret_.Line >= v->value() + visible) v->setValue(int(caret_.Line - visible + 1));
  const int x = CaretX(caret_.Line, caret_.Column);
  // Room for the caret and for the mark of a cut line after it.
  if (x + LineHeight() + 4 > widest_) {
    // The range has to grow before the value is set below, or the scroll bar would clamp it short
    // of a caret beyond the widest line drawn so far.
    widest_ = x + LineHeight() + 4;
    UpdateScrollBars();
  }
  QScrollBar* h = horizontalScrollBar();
  const int width = viewport()->width();
  // Sideways scrolling overshoots by a quarter of the width, so that typing does not scroll at
  // every character. With a width of 600 and no offset, a caret at x = 700 sets the offset to 702
  // - 600 + 150 = 252.
  if (x - kMargin < h->value()) h->setValue(std::max(0, x - width / 4));
  if (x + 2 > h->value() + width) h->setValue(x + 2 - width + width / 4);
}

// ---- painting ----

void RecordTextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  painter.setPen(pal.color(QPalette::Text));
  const int lineHeight = LineHeight();
  const int xOffset = horizontalScrollBar()->value();
  const qsizetype first = FirstVisibleLine();
  // Unlike VisibleLines, this takes in the partly visible line at the bottom: a height of 100 with
  // lines of 18 paints first to first + 5, six lines.
  const qsizetype last = std::min(lines_.Count() - 1, first + viewport()->height() / lineHeight);
  const TextPos selFrom = std::min(caret_, anchor_), selTo = std::max(caret_, anchor_);
  int widest = widest_;
  for (qsizetype i = first; i <= last; ++i) {
    const auto shown = Layout(i);
    const QTextLayout& layout = shown->Layout;
    const QTextLine textLine = layout.lineAt(0);
    const int y = int(i - first) * lineHeight;
    const qreal width = textLine.naturalTextWidth();
    QList<QTextLayout::FormatRange> selections;
    if (HasSelection() && selFrom.Line <= i && i <= selTo.Line) {
      const qsizetype from = i == selFrom.Line ? selFrom.Column : 0;
      const qsizetype to = i == selTo.Line ? selTo.Column : layout.text().size() + 1;
      QTextLayout::FormatRange range;
      // Both ends are limited to the drawn text, since a selection may lie in the undrawn rest:
      // columns 4100 to 4200 of a line cut at 4096 give an empty range at 4096.
      range.start = int(std::min(from, layout.text().size()));
      range.length = int(std::min(to, layout.text().size()) - range.start);
      range.format.setBackground(pal.brush(QPalette::Highlight));
      range.format.setForeground(pal.brush(QPalette::HighlightedText));
      selections.append(range);
      if (i < selTo.Line) {
        // The line break is selected too: a little of the highlight after the line.
        const int end = kMargin + int(width) - xOffset;
        painter.fillRect(QRect(end, y, lineHeight / 2, lineHeight), pal.brush(QPalette::Highlight));
      }
    }
    layout.draw(&painter, QPointF(kMargin - xOffset, y), selections);
    if (shown->Cut) {
      // The line goes on: a mark after what is drawn.
      const QRect mark(kMargin + int(width) - xOffset + 2, y + 1, lineHeight, lineHeight - 2);
      painter.fillRect(mark, pal.color(QPalette::Mid));
      painter.setPen(pal.color(QPalette::Base));
      painter.drawText(mark, Qt::AlignCenter, QStringLiteral("\u2026"));
      // The next line's text is drawn with the painter's pen, so the text colour has to be put
      // back.
      painter.setPen(pal.color(QPalette::Text));
    }
    widest = std::max(widest, int(width) + (shown->Cut ? lineHeight + 2 : 0));
  }
  if (caret_.Line >= first && caret_.Line <= last) {
    painter.fillRect(CaretRect(), pal.color(QPalette::Text));
  }
  // The width is gathered in a local and applied after the loop, so the scroll bars do not change
  // while lines are still being placed with the old offset. Painting can only widen the range.
  if (widest != widest_) {
    widest_ = widest;
    UpdateScrollBars();
  }
}

void RecordTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // PlaceBar comes first because it sets the viewport margins, and UpdateScrollBars measures the
  // viewport.
  PlaceBar();
  UpdateScrollBars();
}

// The vertical delta is in lines, not pixels, so the view is repainted rather than shifted.
void RecordTextView::scrollContentsBy(int, int) {
  viewport()->update();
}

void RecordTextView::changeEvent(QEvent* event) {
  // A font change leaves the model's version as it is, so the old layouts would stay in the cache,
  // and widest_ is measured in the old font's pixels.
  if (event->type() == QEvent::FontChange) {
    layouts_.clear();
    widest_ = 0;
    UpdateScrollBars();
  }
  QAbstractScrollArea::changeEvent(event);
}

// ---- caret and editing ----

void RecordTextView::Moved(TextPos pos, bool keepAnchor, bool keepGoal) {
  // Callers may pass positions out of range, as GoToLine does with its line, because they are
  // clamped here. Without keepAnchor the selection collapses to the caret; without keepGoal the
  // next vertical move takes its x from the new caret.
  const TextPos oldCaret = caret_, oldAnchor = anchor_;
  caret_ = lines_.Clamp(pos);
  if (!keepAnchor) anchor_ = caret_;
  if (!keepGoal) goalX_ = -1;
  // The composition is drawn on the caret's line, so leaving that line ends it; a move within the
  // line keeps it.
  if (oldCaret.Line != caret_.Line && !preedit_.isEmpty()) preedit_.clear();
  EnsureCaretVisible();
  viewport()->update();
  Emit(oldCaret, oldAnchor);
}

void RecordTextView::SetCaret(TextPos pos, bool keepAnchor) {
  Moved(pos, keepAnchor);
}

void RecordTextView::GoToLine(qsizetype line) {
  // A line out of sight comes to the middle of the view, with lines around it to read.
  const qsizetype target = std::clamp<qsizetype>(line, 0, lines_.Count() - 1);
  const qsizetype first = FirstVisibleLine();
  if (target < first || target >= first + VisibleLines())
    verticalScrollBar()->setValue(int(std::max<qsizetype>(0, target - VisibleLines() / 2)));
  SetCaret({line, 0});
  setFocus(Qt::OtherFocusReason);
}

// Sets both ends directly, since Moved places one position at a time and would signal twice.
void RecordTextView::SelectAll() {
  const TextPos oldCaret = caret_, oldAnchor = anchor_;
  anchor_ = {0, 0};
  caret_ = lines_.End();
  EnsureCaretVisible();
  viewport()->update();
  Emit(oldCaret, oldAnchor);
}

// Callers pass anchor and caret unsorted, so Replace has to accept the ends in either order.
// Afterwards the caret stands where the model says and nothing is selected.
void RecordTextView::Edit(TextPos from, TextPos to, const QString& text,
                          RecordLines::EditKind kind) {
  if (readOnly_) return;
  const TextPos after = lines_.Replace(from, to, text, kind);
  // Text added at the end lengthens the range; with the old range Moved could not scroll down to
  // the new last line.
  UpdateScrollBars();
  Moved(after, false);
}

// Replaces the selection; with none, anchor and caret are equal and this is a plain insertion.
void RecordTextView::InsertText(const QString& text) {
  Edit(anchor_, caret_, text, RecordLines::EditKind::Other);
}

void RecordTextView::Cut() {
  // Tested before copying too, so a cut that cannot happen leaves the clipboard as it was. The
  // copy has to come before Edit, which collapses the selection.
  if (readOnly_ || !HasSelection()) return;
  Copy();
  Edit(anchor_, caret_, QString(), RecordLines::EditKind::Other);
}

void RecordTextView::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void RecordTextView::Paste() {
  const QString text = QApplication::clipboard()->text();
  // An empty clipboard text does nothing, rather than deleting the selection.
  if (!text.isEmpty()) InsertText(text);
}

void RecordTextView::Undo() {
  if (readOnly_) return;
  // With nothing to undo the model returns no position, and the caret and selection stay as they
  // are.
  if (const auto caret = lines_.Undo()) {
    UpdateScrollBars();
    Moved(*caret, false);
  }
}

void RecordTextView::Redo() {
  if (readOnly_) return;
  if (const auto caret = lines_.Redo()) {
    UpdateScrollBars();
    Moved(*caret, false);
  }
}

bool RecordTextView::FindNext(const QString& query) {
  // Remembered even when nothing is found, so find-again repeats the latest query. The search
  // starts at the end of the selection, which holds the previous match, so repeated calls step
  // onward.
  lastQuery_ = query;
  const auto found = lines_.Find(query, SelectionEnd());
  if (!found) return false;
  // The first move sets the anchor at the start of the match, the second extends to its end;
  // listeners may therefore see the collapsed caret before the selection.
  Moved(found->first, false);
  Moved(found->second, true);
  return true;
}

// Treats a surrogate pair as one character: after one letter and a pair, column 3 goes to 1, not
// to 2 in the middle of the pair. At column 0 it goes to the end of the line before, which makes
// Backspace join lines. At the start of the text it returns its argument.
TextPos RecordTextView::CharLeft(TextPos pos) const {
  if (pos.Column > 0) {
    const QString text = lines_.LineText(pos.Line);
    --pos.Column;
    if (pos.Column > 0 && text[pos.Column].isLowSurrogate() &&
        text[pos.Column - 1].isHighSurrogate())
      --pos.Column;
    return pos;
  }
  if (pos.Line > 0) return {pos.Line - 1, lines_.LineLength(pos.Line - 1)};
  return pos;
}

// The mirror of CharLeft: the end of a line leads to the start of the next, so Delete joins them,
// and the end of the text returns the argument.
TextPos RecordTextView::CharRight(TextPos pos) const {
  const QString text = lines_.LineText(pos.Line);
  if (pos.Column < text.size()) {
    ++pos.Column;
    if (pos.Column < text.size() && text[pos.Column].isLowSurrogate() &&
        text[pos.Column - 1].isHighSurrogate())
      ++pos.Column;
    return pos;
  }
  if (pos.Line + 1 < lines_.Count()) return {pos.Line + 1, 0};
  return pos;
}

// Skips separators first, then the word: in "foo bar " column 8 goes to 4. It crosses to the line
// before only from column 0.
TextPos RecordTextView::WordLeft(TextPos pos) const {
  if (pos.Column == 0) return CharLeft(pos);
  const QString text = lines_.LineText(pos.Line);
  qsizetype c = pos.Column;
  while (c > 0 && !IsWordChar(text[c - 1])) --c;
  while (c > 0 && IsWordChar(text[c - 1])) --c;
  return {pos.Line, c};
}

// Skips the word first, then the separators, and so lands on the start of the next word: in "foo
// bar" column 1 goes to 5.
TextPos RecordTextView::WordRight(TextPos pos) const {
  const QString text = lines_.LineText(pos.Line);
  if (pos.Column >= text.size()) return CharRight(pos);
  qsizetype c = pos.Column;
  while (c < text.size() && IsWordChar(text[c])) ++c;
  while (c < text.size() && !IsWordChar(text[c])) ++c;
  return {pos.Line, c};
}

bool RecordTextView::MoveKey(QKeyEvent* event) {
  struct Move {
    QKeySequence::StandardKey move, select;
  };
  enum Where { Left, Right, Up, Down, PageUp, PageDown, Home, End, Top, Bottom, WordL, WordR };
  // The index of a row is used as a Where value, so the rows have to keep the order of the enum.
  static const Move moves[] = {
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
  };
  int where = -1;
  bool select = false;
  for (int k = 0; k < int(std::size(moves)) && where < 0; ++k) {
    if (event->matches(moves[k].move)) where = k;
    if (event->matches(moves[k].select)) where = k, select = true;
  }
  // Not a movement key: keyPressEvent then tries it in EditKey.
  if (where < 0) return false;
  TextPos pos = caret_;
  // Without Shift, an arrow across a selection lands at its end on that side.
  if (!select && HasSelection() && (where == Left || where == Right)) {
    Moved(where == Left ? std::min(caret_, anchor_) : std::max(caret_, anchor_), false);
    return true;
  }
  const auto vertical = [&](qsizetype lines) {
    // The x is taken at the first vertical move and kept for the following ones, so a short line
    // on the way does not pull the caret left for good. It includes the margin, which is
    // subtracted before asking the layout.
    if (goalX_ < 0) goalX_ = CaretX(caret_.Line, caret_.Column);
    const qsizetype line = std::clamp<qsizetype>(caret_.Line + lines, 0, lines_.Count() - 1);
    const qsizetype column = Layout(line)->Layout.lineAt(0).xToCursor(goalX_ - kMargin);
    return TextPos{line, column};
  };
  bool keepGoal = false;
  switch (where) {
    case Left:
      pos = CharLeft(pos);
      break;
    case Right:
      pos = CharRight(pos);
      break;
    case Up:
      pos = vertical(-1);
      keepGoal = true;
      break;
    case Down:
      pos = vertical(1);
      keepGoal = true;
      break;
    case PageUp:
    case PageDown: {
      const int page = VisibleLines() * (where == PageUp ? -1 : 1);
      pos = vertical(page);
      keepGoal = true;
      // The view scrolls by the same page as the caret, so away from the ends of the text the
      // caret keeps its row on screen.
      verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
      break;
    }
    case Home:
      pos.Column = 0;
      break;
    case End:
      pos.Column = lines_.LineLength(pos.Line);
      break;
    case Top:
      pos = {0, 0};
      break;
    case Bottom:
      pos = lines_.End();
      break;
    case WordL:
      pos = WordLeft(pos);
      break;
    case WordR:
      pos = WordRight(pos);
      break;
  }
  const int goal = goalX_;
  Moved(pos, select, keepGoal);
  if (keepGoal) goalX_ = goal;
  return true;
}

bool RecordTextView::EditKey(QKeyEvent* event) {
  using Kind = RecordLines::EditKind;
  // A recognised command counts as handled even if read-only mode makes it do nothing, so the key
  // does not travel on to the base class.
  if (event->matches(QKeySequence::Undo)) return Undo(), true;
  if (event->matches(QKeySequence::Redo) ||
      (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier))
    return Redo(), true;
  if (event->matches(QKeySequence::Cut)) return Cut(), true;
  if (event->matches(QKeySequence::Copy)) return Copy(), true;
  if (event->matches(QKeySequence::Paste)) return Paste(), true;
  if (event->matches(QKeySequence::SelectAll)) return SelectAll(), true;
  if (event->matches(QKeySequence::Find)) return OpenFindBar(), true;
  // Before the find keys: some desktops find again with Ctrl+G too.
  if (event->key() == Qt::Key_G && event->modifiers() == Qt::ControlModifier)
    return OpenGoToBar(), true;

  if (event->matches(QKeySequence::FindNext)) {
    // With no earlier query there is nothing to repeat, so the bar opens to ask for one.
    if (lastQuery_.isEmpty()) {
      OpenFindBar();
    } else {
      FindNext(lastQuery_);
    }
    return true;
  }
  if (event->matches(QKeySequence::InsertParagraphSeparator) ||
      event->matches(QKeySequence::InsertLineSeparator)) {
    Edit(anchor_, caret_, QStringLiteral("\n"), Kind::Other);
    return true;
  }
  const bool back = event->key() == Qt::Key_Backspace;
  const bool del = event->matches(QKeySequence::Delete);
  const bool backWord = event->matches(QKeySequence::DeleteStartOfWord);
  const bool delWord = event->matches(QKeySequence::DeleteEndOfWord);
  if (back || del || backWord || delWord) {
    if (HasSelection()) {
      Edit(anchor_, caret_, QString(), Kind::Other);
    } else {
      const TextPos other = back       ? CharLeft(caret_)
                            : del      ? CharRight(caret_)
                            : backWord ? WordLeft(caret_)
                                       : WordRight(caret_);
      // At either end of the text the neighbour is the caret itself; skipping the call avoids an
      // empty edit in the model.
      if (other != caret_) Edit(other, caret_, QString(), Kind::Deleting);
    }
    return true;
  }
  const QString text = event->text();
  // Shift and the keypad are already reflected in the text. Other modifiers mark a command rather
  // than typing, except the group switch, which selects characters.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (!text.isEmpty() && (mods == Qt::NoModifier || mods == Qt::GroupSwitchModifier)) {
    // Each UTF-16 unit is tested alone, and surrogate halves are not printable by themselves,
    // hence the extra case. Control characters fail, which lets Escape fall through to
    // keyPressEvent to close the bar.
    const bool printable = std::all_of(text.begin(), text.end(), [](QChar c) {
      return c == QLatin1Char('\t') || (c.isPrint() && c != QChar(0x7F)) || c.isSurrogate();
    });
    if (printable) {
      Edit(anchor_, caret_, text, HasSelection() ? Kind::Other : Kind::Typing);
      return true;
    }
  }
  return false;
}

void RecordTextView::keyPressEvent(QKeyEvent* event) {
  if (MoveKey(event) || EditKey(event)) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && bar_->isVisible()) {
    CloseBar();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

bool RecordTextView::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab is text here, not a move to the next control.
    if ((key->key() == Qt::Key_Tab) && !(key->modifiers() & Qt::ControlModifier)) {
      keyPressEvent(key);
      return true;
    }
  } else if (event->type() == QEvent::ShortcutOverride) {
    // The editing keys are the view's own, whatever shortcut a menu may have.
    auto* key = static_cast<QKeyEvent*>(event);
    for (const auto standard :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
          QKeySequence::Paste, QKeySequence::SelectAll, QKeySequence::Find, QKeySequence::Delete,
          QKeySequence::FindNext, QKeySequence::MoveToStartOfDocument,
          QKeySequence::MoveToEndOfDocument}) {
      if (key->matches(standard)) {
        // Accepting the override makes Qt deliver the key as an ordinary key press, which then
        // reaches MoveKey or EditKey.
        event->accept();
        return true;
      }
    }
    if (key->key() == Qt::Key_G && key->modifiers() == Qt::ControlModifier) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

bool RecordTextView::eventFilter(QObject* watched, QEvent* event) {
  // The bar's own keys end there: a Return the field passes on would break a line here.
  if (watched == barField_ && event->type() == QEvent::KeyPress) {
    // Just Escape and Return are taken; other keys go on to the field.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      CloseBar();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      BarReturn();
      return true;
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- mouse ----

void RecordTextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  // A click with Shift keeps the anchor and so extends the selection to the point.
  Moved(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void RecordTextView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && (event->buttons() & Qt::LeftButton))
    Moved(PosAt(event->position().toPoint()), true);
}

void RecordTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

// This event comes in place of the second press, so dragging_ stays false and a slight mouse move
// before the release does not disturb the selected word. A point with no word character on either
// side gives a bare caret.
void RecordTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const TextPos at = PosAt(event->position().toPoint());
  const QString text = lines_.LineText(at.Line);
  qsizetype from = at.Column, to = at.Column;
  while (from > 0 && IsWordChar(text[from - 1])) --from;
  while (to < text.size() && IsWordChar(text[to])) ++to;
  Moved({at.Line, from}, false);
  Moved({at.Line, to}, true);
}

// ---- input method ----

void RecordTextView::inputMethodEvent(QInputMethodEvent* event) {
  if (readOnly_) {
    event->ignore();
    return;
  }
  const QString commit = event->commitString();
  // One event can commit text and begin the next composition, so the commit is applied before the
  // new preedit string is taken. The old one is cleared first, or it would be laid out at the new
  // caret.
  if (!commit.isEmpty() || event->replacementLength() > 0) {
    preedit_.clear();
    TextPos from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    if (event->replacementLength() > 0 || event->replacementStart() != 0) {
      // The replacement is counted from the start of the selection and stays on that line: column
      // 10 with start -3 and length 2 replaces columns 7 to 9.
      from.Column = std::max<qsizetype>(0, from.Column + event->replacementStart());
      to = {from.Line, from.Column + event->replacementLength()};
    }
    Edit(from, to, commit, RecordLines::EditKind::Typing);
  }
  // The composition lives in the view alone; the model sees nothing of it until it is committed.
  preedit_ = event->preeditString();
  // The cursor stands at the end of the composition unless an attribute places it elsewhere.
  preeditCursor_ = int(preedit_.size());
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor)
      preeditCursor_ = std::clamp(a.start, 0, int(preedit_.size()));
  }
  if (!preedit_.isEmpty() && HasSelection()) {
    // A composition replaces the selection once committed, as typing does.
    Edit(anchor_, caret_, QString(), RecordLines::EditKind::Other);
  }
  layouts_.remove(caret_.Line);
  // CaretX follows the composition's cursor, so a long composition scrolls sideways as it grows.
  EnsureCaretVisible();
  viewport()->update();
  event->accept();
}

QVariant RecordTextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return !readOnly_;
    case Qt::ImCursorRectangle:
      // The caret is measured in viewport coordinates, while the input method expects those of the
      // widget.
      return QRectF(CaretRect().translated(viewport()->pos()));
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return int(caret_.Column);
    case Qt::ImAnchorPosition:
      // The input method is given the caret's line as its whole text, so an anchor on another line
      // cannot be expressed and is reported as the caret; the current selection is then empty to
      // match.
      return int(anchor_.Line == caret_.Line ? anchor_.Column : caret_.Column);
    case Qt::ImSurroundingText: {
      bool cut = false;
      return lines_.ShownText(caret_.Line, kShownChars, &cut);
    }
    case Qt::ImCurrentSelection:
      return anchor_.Line == caret_.Line ? SelectedText() : QString();
    case Qt::ImHints:
      return int(Qt::ImhMultiLine);
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// ---- pop-up menu ----

QMenu* RecordTextView::MakeContextMenu() {
  auto* menu = new QMenu(this);
  const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled,
                       void (RecordTextView::*command)()) {
    QAction* action = menu->addAction(QString::fromLatin1(text), this, command);
    action->setShortcut(key);
    action->setEnabled(enabled);
  };
  // Enabled states are taken once, when the menu is built, so a menu has to be made anew for each
  // use.
  const bool editable = !readOnly_;
  add("&Undo", QKeySequence::Undo, editable && lines_.CanUndo(), &RecordTextView::Undo);
  add("&Redo", QKeySequence::Redo, editable && lines_.CanRedo(), &RecordTextView::Redo);
  menu->addSeparator();
  add("Cu&t", QKeySequence::Cut, editable && HasSelection(), &RecordTextView::Cut);
  // Copy is const and does not fit the member pointer type that add takes, hence the lambda.
  menu->addAction(QStringLiteral("&Copy"), this, [this] { Copy(); })->setEnabled(HasSelection());
  add("&Paste", QKeySequence::Paste, editable && !QApplication::clipboard()->text().isEmpty(),
      &RecordTextView::Paste);
  QAction* remove = menu->addAction(QStringLiteral("Delete"), this, [this] {
    Edit(anchor_, caret_, QString(), RecordLines::EditKind::Other);
  });
  remove->setEnabled(editable && HasSelection());
  menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, true, &RecordTextView::SelectAll);
  return menu;
}

void RecordTextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = MakeContextMenu();
  // popup returns at once while the menu is still open, so the menu deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// ---- find and go-to bar ----

void RecordTextView::OpenFindBar() {
  OpenBar(BarMode::Find);
}

void RecordTextView::OpenGoToBar() {
  OpenBar(BarMode::GoTo);
}

void RecordTextView::OpenBar(BarMode mode) {
  barMode_ = mode;
  // Setting the label here also clears a not-found message left by an earlier search.
  barLabel_->setText(mode == BarMode::Find ? QStringLiteral("検索:") : QStringLiteral("行番号:"));
  if (mode == BarMode::Find) {
    // A selection within one line becomes the query; one across lines is passed over for the last
    // query.
    barField_->setText(HasSelection() && caret_.Line == anchor_.Line ? SelectedText() : lastQuery_);
  } else {
    barField_->setText(QString::number(caret_.Line));
  }
  barField_->selectAll();
  // PlaceBar reserves room only for a visible bar, so the bar is shown first.
  bar_->show();
  PlaceBar();
  barField_->setFocus(Qt::ShortcutFocusReason);
}

void RecordTextView::CloseBar() {
  bar_->hide();
  PlaceBar();
  setFocus(Qt::OtherFocusReason);
}

void RecordTextView::PlaceBar() {
  const int height = bar_->isVisible() ? bar_->sizeHint().height() : 0;
  // The margin shrinks the viewport at once, so the geometry read below already leaves the strip
  // for the bar. QRect::bottom is the last row inside: with rows 0 to 299 the bar starts at 300.
  setViewportMargins(0, 0, 0, height);
  if (height > 0) {
    const QRect area = viewport()->geometry();
    bar_->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
  }
}

void RecordTextView::BarReturn() {
  const QString text = barField_->text();
  if (barMode_ == BarMode::Find) {
    if (!FindNext(text)) {
      barLabel_->setText(QStringLiteral("見つかりません:"));
    } else {
      barLabel_->setText(QStringLiteral("検索:"));
    }
    return;  // the bar stays for the next search
  }
  bool ok = false;
  const qlonglong line = text.trimmed().toLongLong(&ok);
  if (!ok) {
    barField_->selectAll();
    return;
  }
  // Closing first gives the viewport its full height back, so GoToLine centres the line by the
  // final number of visible lines.
  CloseBar();
  GoToLine(qsizetype(line));
}

}  // namespace velna
