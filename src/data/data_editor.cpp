/*
 * Shows the record store's lines in an editor window and gives typed edits back to the store. The
 * constructor builds the widgets, registers the window as the store's editor and then empties the
 * store. From there shownGeneration_ ties the two together: it holds the store generation the view
 * last matched, and comparing it with the store's own tells a current text from a stale one. Store
 * changes arrive through StoreChanged, edits leave through TakeBackEdits, and reading files,
 * plotting and choosing a save name go through callbacks.
 */
#include "data/data_editor.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "data/record_report_list.h"
#include "data/record_text_view.h"
#include "platform/guard.h"

namespace velna {

namespace {

// Small pictures for the clipboard buttons, drawn here so nothing is shipped as images.
QIcon DrawnIcon(void (*draw)(QPainter&)) {
  QPixmap pixmap(16, 16);
  // A new pixmap starts with undefined contents, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return QIcon(pixmap);
}

// The blades cross near (8, 6.5), the middle of the 16-pixel width. No brush is set, so the
// handles stay open rings.
void DrawScissors(QPainter& p) {
  p.setPen(QPen(Qt::black, 1.2));
  p.drawLine(QPointF(4, 1), QPointF(10.5, 10));
  p.drawLine(QPointF(12, 1), QPointF(5.5, 10));
  p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
  p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
}

// The front sheet is drawn second, so its white fill hides the corner of the back one. Coordinates
// ending in .5 put the 1-wide pen on whole pixels: an edge at 1.5 covers 1 to 2.
void DrawCopy(QPainter& p) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 8, 10));
  p.drawRect(QRectF(6.5, 4.5, 8, 10));
}

// Painted from back to front: board, sheet, then the clip over the board's top edge.
void DrawPaste(QPainter& p) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(0xC0, 0x90, 0x50));
  p.drawRect(QRectF(2.5, 2.5, 10, 12));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(7.5, 6.5, 7, 8));
  p.setBrush(Qt::gray);
  p.drawRect(QRectF(5.5, 1.5, 4, 2));
}

}  // namespace

TForm2::TForm2(RecordStore& store, DialogHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), host_(host) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Velna Data Editor"));
  QFont windowFont(QStringLiteral("ＭＳ Ｐゴシック"));
  windowFont.setPixelSize(12);
  setFont(windowFont);
  resize(469, 593);
  move(410, 240);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setFixedHeight(28);
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setContentsMargins(2, 0, 0, 0);  // the bar's indent
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar1->setIconSize(QSize(16, 16));
  layout->addWidget(ToolBar1);

  QStyle* s = style();
  BtnClear = AddButton("BtnClear", QStringLiteral("new"), QStringLiteral("白紙化する"), 52,
                       s->standardIcon(QStyle::SP_FileIcon), &TForm2::BtnClearClick);
  BtnEdOpen = AddButton("BtnEdOpen", QStringLiteral("add"), QStringLiteral("分布データ追加読み"),
                        52, s->standardIcon(QStyle::SP_DialogOpenButton), &TForm2::BtnEdOpenClick);
  BtnEdCut = AddButton("BtnEdCut", QString(), QStringLiteral("文字列削除"), 32,
                       DrawnIcon(DrawScissors), &TForm2::BtnEdCutClick);
  BtnEdCopy = AddButton("BtnEdCopy", QString(), QStringLiteral("文字列複写"), 32,
                        DrawnIcon(DrawCopy), &TForm2::BtnEdCopyClick);
  BtnEdPaste = AddButton("BtnEdPaste", QString(), QStringLiteral("文字列貼付"), 32,
                         DrawnIcon(DrawPaste), &TForm2::BtnEdPasteClick);
  BtnReDrawMap = AddButton("BtnReDrawMap", QStringLiteral("draw"), QStringLiteral("再描画"), 56,
                           s->standardIcon(QStyle::SP_BrowserReload), &TForm2::BtnReDrawMapClick);
  BtnReDrawMap->setCheckable(true);  // latching; nothing reads its state
  BtnEdSave = AddButton("BtnEdSave", QStringLiteral("save"), QStringLiteral("データを保存"), 54,
                        s->standardIcon(QStyle::SP_DialogSaveButton), &TForm2::BtnEdSaveClick);
  BtnEdExit = AddButton("BtnEdExit", QStringLiteral("exit"), QStringLiteral("エディタを閉じる"), 54,
                        s->standardIcon(QStyle::SP_DialogCloseButton), &TForm2::BtnEdExitClick);

  Memo1 = new RecordTextView(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont memoFont(QStringLiteral("ＭＳ 明朝"));
  memoFont.setPixelSize(13);
  memoFont.setFixedPitch(true);
  memoFont.setStyleHint(QFont::TypeWriter);
  Memo1->setFont(memoFont);
  QPalette memoPalette = Memo1->palette();
  memoPalette.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
  Memo1->setPalette(memoPalette);
  // Only the text has a stretch factor, so it takes the height that the bars and the report list
  // leave.
  layout->addWidget(Memo1, 1);

  ReportList = new RecordReportList(store_, this);
  ReportList->setMaximumHeight(120);
  connect(ReportList, &RecordReportList::LineChosen, this, &TForm2::GoToStoreLine);
  layout->addWidget(ReportList);

  StatusBar2 = new QStatusBar(this);
  StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
  StatusBar2->setFixedHeight(20);
  const int panelWidths[3] = {100, 100, 50};
  for (int i = 0; i < 3; ++i) {
    StatusPanel[i] = new QLabel(StatusBar2);
    StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanel[i]->setFixedWidth(panelWidths[i]);
    StatusBar2->addWidget(StatusPanel[i]);
  }
  StatusPanel[0]->setAlignment(Qt::AlignCenter);
  StatusPanel[0]->setText(QStringLiteral("NoData"));
  layout->addWidget(StatusBar2);

  connect(Memo1, &RecordTextView::SelectionChanged, this, &TForm2::Memo1SelectionChange);

  // Registered only once the widgets exist: StoreChanged and TakeBackEdits use Memo1, and
  // FormCreate changes the store right away.
  store_.SetEditor(this);
  FormCreate();
}

// The store holds a pointer to this window, which must not outlive it. If the store went first,
// store_ must not be touched.
TForm2::~TForm2() {
  if (!storeGone_) store_.SetEditor(nullptr);
}

QToolButton* TForm2::AddButton(const char* name, const QString& caption, const QString& hint,
                               int width, const QIcon& icon, void (TForm2::*handler)()) {
  auto* button = new QToolButton(ToolBar1);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setToolTip(hint);
  button->setIcon(icon);
  button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                               : Qt::ToolButtonTextBesideIcon);
  button->setFixedSize(width, 23);
  // Keyboard focus stays in the text when a button is clicked.
  button->setFocusPolicy(Qt::NoFocus);
  ToolBar1->addWidget(button);
  connect(button, &QToolButton::clicked, this,
          Guarded(host_, [this, handler] { (this->*handler)(); }));
  return button;
}

// For a store that is destroyed before the window: the view lets go of it, and the flag keeps the
// destructor away from it.
void TForm2::StoreDestroyed() {
  storeGone_ = true;
  Memo1->ShowStore(nullptr);
}

// Runs at the end of the constructor, so lines put into the store before the window is made are
// lost.
void TForm2::FormCreate() {
  // The store starts empty and Memo1 shows it; the caret read-out keeps "NoData" until the
  // caret first moves.
  store_.Clear();
  RefreshText();
  StatusPanel[0]->setText(QStringLiteral("NoData"));
  StatusPanel[1]->clear();
}

// Keeps the horizontal position and moves the window near the top of the screen. For a window
// already open show does nothing, so raise and activateWindow bring it forward.
void TForm2::EditDataItemClick() {
  move(x(), 6);
  show();
  raise();
  activateWindow();
}

void TForm2::RefreshText() {
  // Nothing is copied or decoded here: the view reads the lines in sight from the store.
  Memo1->ShowStore(&store_);
  // StoreChanged has to lock the text after calling this, not before, or the lock would be undone
  // here.
  Memo1->SetReadOnly(false);
  shownGeneration_ = store_.Generation();
}

// Edits are given back first and a stale view is refreshed, so the caret is placed in lines the
// store really holds. Edits that cannot be given back throw before the jump.
void TForm2::GoToStoreLine(qsizetype line) {
  store_.TakeBackEdits();
  if (shownGeneration_ != store_.Generation()) RefreshText();
  Memo1->GoToLine(line);
}

void TForm2::ShowRecordReport(const RecordReport& report) {
  ReportList->ShowReport(report);
}

void TForm2::showEvent(QShowEvent* event) {
  if (shownGeneration_ != store_.Generation()) RefreshText();
  QWidget::showEvent(event);
}

void TForm2::StoreChanged() {
  // The view must not read lines the store no longer has: it follows the store at once.
  RefreshText();
  // A hidden window takes no typing, so it needs no lock.
  if (!isVisible()) return;
  // Open: typing waits until the command that changed the store is done (a load may append
  // line by line, each append a change).
  Memo1->SetReadOnly(true);
  // One timer serves a whole burst of changes: in a load of 500 appends the first starts it and
  // the other 499 return here.
  if (refreshPending_) return;
  refreshPending_ = true;
  // A zero timer fires once control is back in the event loop. With this as its context, it is
  // dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    if (shownGeneration_ != store_.Generation()) RefreshText();
    Memo1->SetReadOnly(false);
  });
}

void TForm2::ReportUnrepresentable(qsizetype line) {
  Memo1->SetCaret({line, 0});
  throw std::runtime_error(
      QStringLiteral("データエディタの %1 行目に Shift-JIS で表せない文字があります")
          .arg(line)
          .toStdString());
}

void TForm2::TakeBackEdits(RecordStore& store) {
  if (!Memo1->IsModified()) return;
  // A text the store has moved on from holds no edits of its lines: they were taken back
  // before the store changed, or discarded with it on purpose.
  if (shownGeneration_ != store.Generation()) return;
  qsizetype badLine = -1;
  // The view then shows the store's new lines, which are the lines it showed; its undo
  // history stays.
  if (!Memo1->GiveBack(store, &badLine)) ReportUnrepresentable(badLine);
  // Reached only when every line was accepted. Without it, a generation moved by the edits would
  // make the view look stale and be shown afresh.
  shownGeneration_ = store.Generation();
}

// The refresh also makes the text editable at once, without waiting for StoreChanged's timer.
void TForm2::BtnClearClick() {
  store_.Clear();
  RefreshText();  // an empty text costs nothing to show at once
}

void TForm2::BtnEdOpenClick() {
  if (OnReadGrdFile) OnReadGrdFile(BtnEdOpen);
}

void TForm2::BtnEdCutClick() {
  Memo1->Cut();
}

void TForm2::BtnEdCopyClick() {
  Memo1->Copy();
}

void TForm2::BtnEdPasteClick() {
  Memo1->Paste();
}

// If plotting throws, hide is skipped and the editor stays open.
void TForm2::BtnReDrawMapClick() {
  if (OnPlotOnMap) OnPlotOnMap();
  hide();
}

void TForm2::BtnEdSaveClick() {
  // A missing callback counts as a cancelled dialog: the name is empty and nothing is saved.
  const QString fileName = OnChooseSaveFile ? OnChooseSaveFile() : QString();
  if (!fileName.isEmpty()) store_.SaveToFile(fileName);
}

void TForm2::BtnEdExitClick() {
  hide();
}

void TForm2::Memo1SelectionChange() {
  // With a selection, the read-out follows its end.
  const TextPos end = Memo1->SelectionEnd();
  // Both numbers are shown as the view counts them, with no offset added.
  StatusPanel[0]->setText(QString::number(end.Line));
  StatusPanel[1]->setText(QString::number(end.Column));
}

}  // namespace velna
