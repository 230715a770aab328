#include "data/legend_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "chart/chart.h"
#include "data/plotting.h"
#include "data/record_store.h"
#include "platform/convert.h"
#include "platform/cp932.h"
#include "platform/dialog_host.h"
#include "platform/guard.h"

namespace velna {

namespace {

// The shape items, in the order of MarkShapeTable.
const QStringList kShapeItems = {
    QStringLiteral("□"),  QStringLiteral("○"), QStringLiteral("△"),  QStringLiteral("▽"),
    QStringLiteral("＋"), QStringLiteral("×"), QStringLiteral("＊"), QStringLiteral("◇"),
};
const QStringList kSizeItems = {
    QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 3"), QStringLiteral(" 4"),
    QStringLiteral(" 5"), QStringLiteral(" 6"), QStringLiteral(" 8"), QStringLiteral("10"),
    QStringLiteral("12"), QStringLiteral("16"), QStringLiteral("20"),
};
// The shape each row shows before the editor is first opened.
constexpr int kInitialShape[MrkEdPanel::RowCount + 1] = {0, 0, 1, 2, 4, 5, 6};
constexpr Colour kBlue = 0xFF0000;

const QString kHeading = QStringLiteral("形　　大きさ　色　縁取り　　凡例");

constexpr int kPanelX = 4;
constexpr int kPanelY = 0;
constexpr int kPanelWidth = 381;
constexpr int kPanelHeight = 221;
constexpr int kMargin = 8;
constexpr int kFirstRowY = 42;
constexpr int kRowPitch = 24;
constexpr int kRowHeight = 22;

QComboBox* NewCombo(QWidget* parent, const QString& name, const QStringList& items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  // Typing never adds items; what was typed is read as it stands.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(items);
  return combo;
}

// The label of a row's fill colour: "■" on white, drawn in the fill colour (the label's
// text colour).
ClickLabel* NewColourSquare(QWidget* parent) {
  auto* label = new ClickLabel(QStringLiteral("■"), parent);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  QFont f = label->font();
  f.setPixelSize(16);  // a square that shows its colour plainly
  label->setFont(f);
  // Roles of its own: a label inherits its parent's background role, and on the map's white
  // sheet (Base) it would paint its text with Text, never the colour set on WindowText.
  label->setBackgroundRole(QPalette::Window);
  label->setForegroundRole(QPalette::WindowText);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, Qt::white);
  label->setPalette(p);
  return label;
}

}  // namespace

// The role the label paints its text with, wherever it lies.
Colour LabelFontColor(const QLabel& label) {
  return FromQColor(label.palette().color(label.foregroundRole()));
}

void SetLabelFontColor(QLabel& label, Colour colour) {
  QPalette p = label.palette();
  p.setColor(label.foregroundRole(), ToQColor(colour));
  label.setPalette(p);
}

// ---- MrkEdPanel ----

MrkEdPanel::MrkEdPanel(MapState& state, DialogHost& host, ColorDialogState& colorDialog1,
                       QWidget* parent)
    : QFrame(parent), state_(state), host_(host), colorDialog1_(colorDialog1) {
  setObjectName(QStringLiteral("MrkEdPanel"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  // The face of a dialog, not the chart's white it lies on.
  QPalette facePalette = palette();
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText}) {
    facePalette.setColor(role, QApplication::palette().color(role));
  }
  setPalette(facePalette);
  // Its own background role too: the one it would inherit from the sheet is Base (white).
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  QFont panelFont;
  panelFont.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
  panelFont.setPixelSize(14);
  setFont(panelFont);
  setGeometry(kPanelX, kPanelY, kPanelWidth, kPanelHeight);
  // A right press on it opens no menu of the map either (the text fields keep their own).
  setContextMenuPolicy(Qt::PreventContextMenu);

  Title = new QLabel(QStringLiteral("分布図凡例の編集"), this);
  Title->setObjectName(QStringLiteral("Title"));
  QFont titleFont = panelFont;
  titleFont.setPixelSize(16);
  titleFont.setBold(true);
  Title->setFont(titleFont);
  Title->setGeometry(kMargin, 2, kPanelWidth - 2 * kMargin, 19);

  Heading = new QLabel(kHeading, this);
  Heading->setObjectName(QStringLiteral("Heading"));
  // Wide enough that its words give each column the room its control needs.
  QFont headingFont = panelFont;
  headingFont.setPixelSize(16);
  Heading->setFont(headingFont);
  Heading->setGeometry(kMargin, 22, kPanelWidth - 2 * kMargin, 18);

  // Each column starts below its word of the heading, whose blanks space the words out.
  const QFontMetrics metrics(Heading->font());
  auto column = [&metrics](const QString& word) {
    return kMargin + metrics.horizontalAdvance(kHeading.left(kHeading.indexOf(word)));
  };
  const int shapeX = column(QStringLiteral("形"));
  const int sizeX = column(QStringLiteral("大きさ"));
  const int colourX = column(QStringLiteral("色"));
  const int rimX = column(QStringLiteral("縁取り"));
  const int nameX = column(QStringLiteral("凡例"));
  constexpr int gap = 4;

  for (int r = 1; r <= RowCount; ++r) {
    const int y = kFirstRowY + (r - 1) * kRowPitch;
    const QString n = QString::number(r);

    CBoxMark[r] = NewCombo(this, QStringLiteral("CBoxMark") + n, kShapeItems);
    CBoxMark[r]->setCurrentIndex(kInitialShape[r]);
    CBoxMark[r]->setGeometry(shapeX, y, sizeX - shapeX - gap, kRowHeight);

    CBoxSize[r] = NewCombo(this, QStringLiteral("CBoxSize") + n, kSizeItems);
    CBoxSize[r]->setCurrentIndex(int(kSizeItems.indexOf(QStringLiteral(" 4"))));
    CBoxSize[r]->setGeometry(sizeX, y, colourX - sizeX - gap, kRowHeight);

    MrkColor[r] = NewColourSquare(this);
    MrkColor[r]->setObjectName(QStringLiteral("MrkColor") + n);
    SetLabelFontColor(*MrkColor[r], kBlue);
    MrkColor[r]->setGeometry(colourX, y, std::min(kRowHeight, rimX - colourX - gap), kRowHeight);
    connect(MrkColor[r], &ClickLabel::Clicked, this,
            Guarded(host_, [this, r] { MrkColorClick(r); }));

    MarkRim[r] = new QCheckBox(QStringLiteral("縁"), this);
    MarkRim[r]->setObjectName(QStringLiteral("MarkRim") + n);
    MarkRim[r]->setChecked(true);
    MarkRim[r]->setGeometry(rimX, y, nameX - rimX - gap, kRowHeight);

    EditLegName[r] = new QLineEdit(this);
    EditLegName[r]->setObjectName(QStringLiteral("EditLegName") + n);
    EditLegName[r]->setGeometry(nameX, y, kPanelWidth - kMargin - nameX, kRowHeight);
  }

  const int buttonY = kFirstRowY + RowCount * kRowPitch + 4;
  constexpr int buttonWidth = 80;
  constexpr int buttonHeight = 24;
  BtnReDraw = new QPushButton(QStringLiteral("再描画"), this);
  BtnReDraw->setObjectName(QStringLiteral("BtnReDraw"));
  BtnReDraw->setGeometry(kPanelWidth - kMargin - buttonWidth, buttonY, buttonWidth, buttonHeight);
  BtnCancel = new QPushButton(QStringLiteral("取消"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setGeometry(kPanelWidth - kMargin - 2 * buttonWidth - gap * 2, buttonY, buttonWidth,
                         buttonHeight);
  connect(BtnCancel, &QPushButton::clicked, this, Guarded(host_, [this] { BtnCancelClick(); }));
  connect(BtnReDraw, &QPushButton::clicked, this, Guarded(host_, [this] { BtnReDrawClick(); }));

  hide();
}

void MrkEdPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
}
void MrkEdPanel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}
void MrkEdPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
}

void MrkEdPanel::EditMarkItemClick() {
  PlaceWhereItShowsWhole();
  show();
  raise();
  const int n = std::clamp(state_.CategoryCount, 0, RowCount);
  for (int k = 1; k <= n; ++k) {
    const int r = n + 1 - k;
    const CategoryMark& m = state_.CategoryMarks[k];
    // A Style outside the items leaves no item selected (and the shape text empty).
    CBoxMark[r]->setCurrentIndex(m.Style >= 0 && m.Style < CBoxMark[r]->count() ? m.Style : -1);
    CBoxSize[r]->setEditText(QString::number(m.Size));
    SetLabelFontColor(*MrkColor[r], m.FillColor);
    MarkRim[r]->setChecked(m.RimColor == 0);
    shownNameBytes_[r] = state_.LegendNames[k];
    shownName_[r] = Cp932Decode(shownNameBytes_[r]);
    EditLegName[r]->setText(shownName_[r]);
  }
}

void MrkEdPanel::PlaceWhereItShowsWhole() {
  // At the map's top-left corner, unless a view stacked above the map (the west-east profile
  // of the three-view layout) lies over that corner: then just below it.
  QWidget* map = parentWidget();
  QWidget* sheet = map ? map->parentWidget() : nullptr;
  int top = kPanelY;
  if (sheet != nullptr) {
    const QObjectList siblings = sheet->children();  // in stacking order, the lowest first
    const qsizetype mapAt = siblings.indexOf(map);
    for (int pass = 0; pass < 4; ++pass) {
      const QRect onSheet(map->pos() + QPoint(kPanelX, top), QSize(kPanelWidth, kPanelHeight));
      int below = top;
      for (qsizetype i = mapAt + 1; i < siblings.size(); ++i) {
        const auto* view = qobject_cast<const Chart*>(siblings[i]);
        if (view == nullptr || view->isHidden() || !view->geometry().intersects(onSheet)) continue;
        below = std::max(below, view->geometry().bottom() + 1 - map->y());
      }
      if (below == top) break;
      top = below;
    }
  }
  move(kPanelX, top);
}

void MrkEdPanel::MrkColorClick(int row) {
  if (!host_.ExecuteColor(colorDialog1_)) return;
  SetLabelFontColor(*MrkColor[row], FromQColor(colorDialog1_.Color));
}

void MrkEdPanel::MrkColor1Click() {
  MrkColorClick(1);
}
void MrkEdPanel::MrkColor2Click() {
  MrkColorClick(2);
}
void MrkEdPanel::MrkColor3Click() {
  MrkColorClick(3);
}
void MrkEdPanel::MrkColor4Click() {
  MrkColorClick(4);
}
void MrkEdPanel::MrkColor5Click() {
  MrkColorClick(5);
}
void MrkEdPanel::MrkColor6Click() {
  MrkColorClick(6);
}

void MrkEdPanel::BtnCancelClick() {
  hide();
}

QByteArray MrkEdPanel::NameBytes(int row) const {
  const QString text = EditLegName[row]->text();
  if (text == shownName_[row]) return shownNameBytes_[row];
  bool ok = true;
  QByteArray bytes = Cp932Encode(text, &ok);
  auto refuse = [&text](const QString& why) {
    throw std::runtime_error(
        QStringLiteral("凡例名 '%1' は使えません: %2").arg(text, why).toUtf8().toStdString());
  };
  if (!ok) refuse(QStringLiteral("Shift-JIS で表せない文字があります"));
  // The name becomes its category's header line, so it must read as one.
  if (text.isEmpty()) refuse(QStringLiteral("名前がありません"));
  if (!IsCategoryHeader(bytes)) {
    refuse(bytes.size() <= 5 ? QStringLiteral("6 バイト (全角 3 文字) 以上にしてください")
                             : QStringLiteral("空白や数字で始まる名前は分類の見出しになりません"));
  }
  if (bytes.contains(';')) refuse(QStringLiteral("「;」から後はデータファイルの注釈になります"));
  if (bytes.contains('\n') || bytes.contains('\r')) refuse(QStringLiteral("改行は入れられません"));
  return bytes;
}

void MrkEdPanel::BtnReDrawClick() {
  const int n = std::clamp(state_.CategoryCount, 0, RowCount);
  for (int k = 1; k <= n; ++k) {
    const int r = n + 1 - k;
    // A row is read whole before its category changes, so a row that fails leaves its
    // category as it was.
    CategoryMark m;
    // The item the shape text names; a text that names none is -1.
    m.Style = CBoxMark[r]->findText(CBoxMark[r]->currentText());
    const QString sizeText = CBoxSize[r]->currentText();
    bool ok = true;
    const QByteArray sizeBytes = Cp932Encode(sizeText, &ok);
    if (!ok) {
      // Not a number either way; the message shows the text as typed, not with "?".
      throw std::runtime_error(
          QStringLiteral("'%1' は整数ではありません").arg(sizeText).toUtf8().toStdString());
    }
    m.Size = StrToInt(std::string_view(sizeBytes.constData(), std::size_t(sizeBytes.size())));
    m.FillColor = LabelFontColor(*MrkColor[r]);
    m.RimColor = MarkRim[r]->isChecked() ? 0 : m.FillColor;
    QByteArray name = NameBytes(r);
    state_.CategoryMarks[k] = m;
    if (Store && name != shownNameBytes_[r]) {
      // The header line names the category at every plotting pass: the new name goes there.
      Store->TakeBackEdits();
      const qsizetype line = CategoryHeaderLine(*Store, k);
      if (line >= 0) Store->ReplaceLine(line, name);
      shownNameBytes_[r] = name;
      shownName_[r] = EditLegName[r]->text();
    }
    state_.LegendNames[k] = std::move(name);
  }
  hide();
  if (OnPlotOnMap) OnPlotOnMap();
}

void MrkEdPanel::FillCategoryTable(CategoryTable& table) const {
  for (int n = 1; n <= RowCount; ++n) {
    CategoryRow& row = table[n];
    row.CBoxMark = CBoxMark[n];
    row.CBoxSize = CBoxSize[n];
    row.MrkColor = MrkColor[n];
    row.MarkRim = MarkRim[n];
    row.EditLegName = EditLegName[n];
  }
}

}  // namespace velna
