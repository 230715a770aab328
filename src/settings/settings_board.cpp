/*
 * Builds the settings board at fixed positions and carries its values into the map state. Some
 * edits act at once: typing reaches RunChange through a guarded signal, SetEditText calls
 * RunChange directly, and the handlers behind it write a file name or the ratio to State. The
 * other fields, the buttons and the check boxes wait in their widgets until GetDataFromScr reads
 * them, so that call has to come before a map is laid out from State. The option tables tie each
 * radio button to its value, and Choices and SetChoices read and put back the buttons and boxes
 * without writing State themselves.
 */
#include "settings/settings_board.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <string_view>

#include "geo/angle.h"
#include "geo/grid_code.h"
#include "platform/convert.h"
#include "platform/cp932.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "settings/display_options.h"
#include "settings/settings_file.h"

namespace velna {

// ---- ColourLabel ----

void ColourLabel::SetFontColor(Colour colour) {
  fontColor_ = colour;
  // update() only queues a repaint, so several colour changes in a row are painted once.
  update();
}

// Paints the frame and the text itself, so the pen takes fontColor_ and the label's palette plays
// no part. The text is drawn as plain text.
void ColourLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  painter.setPen(ToQColor(fontColor_));
  painter.setFont(font());
  painter.drawText(contentsRect(), int(alignment()), text());
}

// Never answers Intermediate: a keystroke that would make the text too long is refused outright.
// Text set by the program is not cut or held back by a validator. The limit counts UTF-16 units,
// not CP932 bytes, so a full-width character counts as one.
QValidator::State MaxLengthValidator::validate(QString& input, int&) const {
  return input.size() <= limit_ ? Acceptable : Invalid;
}

// ---- helpers ----

QByteArray FieldBytes(const QLineEdit* edit) {
  // Sizes taken from the result are CP932 bytes, where a full-width character takes two;
  // GetDataFromScr measures the south-west code this way.
  return Cp932Encode(edit->text());
}

namespace {

// The view borrows the array's memory, so the array must outlive it. Callers therefore keep the
// bytes in a named local first.
std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// Reads a degrees.minutes field, the form the board's dd.mm note asks for. Text that cannot be
// converted raises the conversion error to the caller, so nothing is assigned from it.
double DdMmField(const QLineEdit* edit) {
  const QByteArray bytes = FieldBytes(edit);
  return DdMmToDegrees(View(bytes));
}

double FloatField(const QLineEdit* edit) {
  const QByteArray bytes = FieldBytes(edit);
  return StrToFloat(View(bytes));
}

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, int w, int h = 20,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, h);
  label->setAlignment(align);
  return label;
}

// The text goes in through the constructor, before the validator is set and before the board
// connects any handler, so a default value triggers nothing.
QLineEdit* AddEdit(QWidget* parent, const char* name, int x, int y, int w, int maxLength,
                   const QString& text = QString()) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(x, y, w, 26);
  // A maxLength of 0 means no validator and so no limit, which MaxLength reports as 0 again. The
  // edit owns its validator and deletes it.
  if (maxLength > 0) edit->setValidator(new MaxLengthValidator(maxLength, edit));
  return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                       int w, int h) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(x, y, w, h);
  return button;
}

QRadioButton* AddRadio(QWidget* parent, const char* name, const QString& caption, int y) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(10, y, 84, 20);
  return button;
}

// A label dressed as a button by its raised frame; unlike a QPushButton it can show its caption in
// the very colour it stands for.
ColourLabel* AddPanel(QWidget* parent, const char* name, const QString& caption, int x, int y,
                      int w) {
  auto* panel = new ColourLabel(caption, parent);
  panel->setObjectName(QLatin1String(name));
  panel->setGeometry(x, y, w, 24);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setAlignment(Qt::AlignCenter);
  return panel;
}

QGroupBox* AddGroup(QWidget* parent, const QString& title, int x, int y, int w, int h) {
  auto* group = new QGroupBox(title, parent);
  group->setGeometry(x, y, w, h);
  return group;
}

}  // namespace

// ---- the board ----

SettingBoard::SettingBoard(QWidget* parent, MapState& state, SharedDialogs dialogs)
    : QGroupBox(QStringLiteral("描画設定"), parent), State(state), Dialogs(dialogs) {
  setObjectName(QStringLiteral("SettingBoard"));
  resize(639, 392);
  // Needed for the Window colour set below to be painted; without it the parent would show through
  // the board.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(192, 220, 192));
  setPalette(p);

  // Files along the top.
  AddLabel(this, QStringLiteral("分布図標題"), 12, 24, 112);
  EditTitle = AddEdit(this, "EditTitle", 126, 21, 298, 80, DefaultMapTitle());
  AddLabel(this, QStringLiteral("設定ファイル"), 12, 52, 112);
  EditIniFile = AddEdit(this, "EditIniFile", 126, 49, 240, 36, QStringLiteral("Velna.ini"));
  BtnGetIniFile = AddButton(this, "BtnGetIniFile", QStringLiteral("参照"), 370, 49, 54, 26);
  AddLabel(this, QStringLiteral("地形図ファイル"), 12, 80, 112);
  EditMapFile = AddEdit(this, "EditMapFile", 126, 77, 240, 36);
  BtnGetMapFile = AddButton(this, "BtnGetMapFile", QStringLiteral("参照"), 370, 77, 54, 26);
  AddLabel(this, QStringLiteral("データファイル"), 12, 108, 112);
  EditGrdFile = AddEdit(this, "EditGrdFile", 126, 105, 240, 0);
  BtnGetDataFile = AddButton(this, "BtnGetDataFile", QStringLiteral("参照"), 370, 105, 54, 26);

  // The drawing range, arranged like a compass, with the ceiling and ratio on its right and
  // the legend position along its bottom.
  RangeGroup =
      AddGroup(this, QStringLiteral("作図の範囲を経緯度・地理区画で指定"), 8, 136, 420, 208);
  RangeGroup->setObjectName(QStringLiteral("RangeGroup"));
  QWidget* g = RangeGroup;
  AddLabel(g, QStringLiteral("北端緯度"), 108, 20, 84, 18, Qt::AlignCenter);
  EditGY2 = AddEdit(g, "EditGY2", 108, 38, 84, 6, QStringLiteral("46.00"));
  AddLabel(g, QStringLiteral("北東区画"), 202, 20, 84, 18, Qt::AlignCenter);
  EditNEGrid = AddEdit(g, "EditNEGrid", 202, 38, 84, 6);
  // The note between the two longitudes keeps a few pixels of air on either side.
  AddLabel(g, QStringLiteral("西端経度"), 10, 68, 84, 18, Qt::AlignCenter);
  EditGX1 = AddEdit(g, "EditGX1", 10, 86, 84, 8, QStringLiteral("128.00"));
  AddLabel(g, QStringLiteral("度.分 (dd.mm)"), 98, 89, 106, 20, Qt::AlignCenter);
  AddLabel(g, QStringLiteral("東端経度"), 208, 68, 84, 18, Qt::AlignCenter);
  EditGX2 = AddEdit(g, "EditGX2", 208, 86, 84, 8, QStringLiteral("146.00"));
  AddLabel(g, QStringLiteral("南西区画"), 14, 116, 84, 18, Qt::AlignCenter);
  // Both code fields start empty, so the degree fields decide the range until a south-west code is
  // entered.
  EditSWGrid = AddEdit(g, "EditSWGrid", 14, 134, 84, 6);
  AddLabel(g, QStringLiteral("南端緯度"), 108, 116, 84, 18, Qt::AlignCenter);
  EditGY1 = AddEdit(g, "EditGY1", 108, 134, 84, 6, QStringLiteral("30.00"));
  for (QLineEdit* code : {EditSWGrid, EditNEGrid}) {
    QPalette cp = code->palette();
    cp.setColor(QPalette::Base, QColor(192, 192, 192));
    code->setPalette(cp);
  }
  AddLabel(g, QStringLiteral("標高上限 m"), 300, 68, 114, 18);
  EditGH2 = AddEdit(g, "EditGH2", 300, 86, 90, 6, QStringLiteral("3800"));
  LabelRatio = new ColourLabel(QStringLiteral("緯度幅／経度幅"), g);
  LabelRatio->setObjectName(QStringLiteral("LabelRatio"));
  LabelRatio->setGeometry(300, 116, 116, 18);
  EditI2K = AddEdit(g, "EditI2K", 300, 134, 90, 6, QStringLiteral("1.2208"));
  AddLabel(g, QStringLiteral("凡例位置（左上緯経）"), 10, 175, 164, 20);
  EditLabelY = AddEdit(g, "EditLabelY", 176, 172, 84, 6, QStringLiteral("32.00"));
  EditLabelX = AddEdit(g, "EditLabelX", 266, 172, 90, 8, QStringLiteral("134.00"));

  // Views, the two radio groups, then the map-line buttons on the right.
  QGroupBox* views = AddGroup(this, QStringLiteral("作成する分布図"), 434, 16, 196, 64);
  HorizonMap = new QCheckBox(QStringLiteral("水平分布図"), views);
  HorizonMap->setObjectName(QStringLiteral("HorizonMap"));
  HorizonMap->setGeometry(10, 20, 180, 20);
  HorizonMap->setChecked(true);
  ProfileMap = new QCheckBox(QStringLiteral("断面分布図"), views);
  ProfileMap->setObjectName(QStringLiteral("ProfileMap"));
  ProfileMap->setGeometry(10, 40, 180, 20);
  ProfileMap->setChecked(true);

  // Each radio group has its own parent, so the groups never uncheck each other.
  QGroupBox* precision = AddGroup(this, QStringLiteral("点の精度"), 434, 84, 96, 150);
  // Buttons 20 pixels apart from the top of each group.
  auto addRadio = [this](QWidget* group, const DisplayChoice& c, std::size_t row) {
    // The table's member pointer stores the new button in the board's own field. Index 1 of the
    // precision table, for example, fills GScale1 and puts it at y = 22 + 20 * 1 = 42.
    this->*c.Button =
        AddRadio(group, c.ButtonName, QString::fromUtf16(c.Caption), 22 + 20 * int(row));
  };
  for (std::size_t i = 0; i < PrecisionChoices.size(); ++i)
    addRadio(precision, PrecisionChoices[i], i);
  GScale1->setChecked(true);

  QGroupBox* mesh = AddGroup(this, QStringLiteral("区画線"), 534, 84, 96, 150);
  // The table is walked backwards, as this group lists its choices bottom to top: row 0 takes
  // index 3 (MScale3) at y 22, row 3 takes index 0 (MScale0) at y 82, which leaves y 116 free for
  // the boundary box.
  for (std::size_t row = 0; row < GridLineChoices.size(); ++row)
    addRadio(mesh, GridLineChoices[GridLineChoices.size() - 1 - row], row);
  MScale0->setChecked(true);
  Prefecture = new QCheckBox(QStringLiteral("行政界"), mesh);
  Prefecture->setObjectName(QStringLiteral("Prefecture"));
  Prefecture->setGeometry(10, 116, 84, 20);

  MapColorBt = AddPanel(this, "MapColorBt", QStringLiteral("└─┐　海岸線"), 434, 240, 124);
  SubColorBt = AddPanel(this, "SubColorBt", QStringLiteral("------　行政界"), 434, 268, 124);
  MshColorBt = AddPanel(this, "MshColorBt", QStringLiteral("───　区画線"), 434, 296, 124);
  MapLWBtn = AddPanel(this, "MapLWBtn", QStringLiteral("─幅"), 564, 240, 66);
  // These are more than decoration: GetDataFromScr takes the labels' colours as the map's line
  // colours.
  MapColorBt->SetFontColor(0x000000);
  SubColorBt->SetFontColor(0xA4A0A0);
  MshColorBt->SetFontColor(0xFFFF00);

  // Commands along the bottom.
  NewMapBtn = AddButton(this, "NewMapBtn", QStringLiteral("分布図を作成する"), 12, 352, 190, 32);
  BtnSettingCancel =
      AddButton(this, "BtnSettingCancel", QStringLiteral("変更中止"), 212, 352, 110, 32);
  Button1 = AddButton(this, "Button1", QStringLiteral("全終了"), 530, 352, 100, 32);

  // Typing and clicks: every handler runs through the wrapper, so its error is shown once.
  DialogHost& host = Dialogs.Host;
  // Only these five fields act on a change. The longitudes, codes, ceiling, ratio and legend
  // position are just read by GetDataFromScr. Connecting after the defaults are in keeps the
  // handlers from running during construction.
  for (QLineEdit* edit : {EditIniFile, EditMapFile, EditGrdFile, EditGY1, EditGY2}) {
    connect(edit, &QLineEdit::textChanged, this, Guarded(host, [this, edit] { RunChange(edit); }));
  }
  connect(LabelRatio, &ClickLabel::Clicked, this, Guarded(host, [this] { LabelRatioClick(); }));
  connect(BtnGetIniFile, &QPushButton::clicked, this,
          Guarded(host, [this] { OpenIniFileItemClick(*this); }));
  connect(BtnGetMapFile, &QPushButton::clicked, this,
          Guarded(host, [this] { BtnGetMapFileClick(); }));
  connect(BtnGetDataFile, &QPushButton::clicked, this,
          Guarded(host, [this] { BtnGetDataFileClick(); }));
  connect(MapColorBt, &ClickLabel::Clicked, this, Guarded(host, [this] { MapColorBtClick(); }));
  connect(SubColorBt, &ClickLabel::Clicked, this, Guarded(host, [this] { SubColorBtClick(); }));
  connect(MshColorBt, &ClickLabel::Clicked, this, Guarded(host, [this] { MshColorBtClick(); }));
  connect(MapLWBtn, &ClickLabel::Clicked, this, Guarded(host, [this] { MapLWBtnClick(); }));
  connect(BtnSettingCancel, &QPushButton::clicked, this,
          Guarded(host, [this] { BtnSettingCancelClick(); }));
  // Toggled, not clicked: setting a box from the program (the settings file) runs it too.
  connect(HorizonMap, &QCheckBox::toggled, this, [this] { HorizonMapClick(); });
  connect(ProfileMap, &QCheckBox::toggled, this, [this] { ProfileMapClick(); });
}

// Sets a field from the program and runs its change handling exactly once. The blocker keeps the
// guarded textChanged handler out, so an error from RunChange reaches the caller instead of being
// shown by the wrapper. Text that is already there runs nothing.
void SettingBoard::SetEditText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return;
  {
    const QSignalBlocker blocker(edit);
    edit->setText(text);
  }
  RunChange(edit);
}

// Fields not named here have no change handling. LabelRatioClick relies on that: writing the ratio
// into EditI2K starts no further change.
void SettingBoard::RunChange(QLineEdit* edit) {
  if (edit == EditGY1 || edit == EditGY2) {
    LabelRatioClick();
  } else if (edit == EditMapFile) {
    EditMapFileChange();
  } else if (edit == EditGrdFile) {
    EditGrdFileChange();
  } else if (edit == EditIniFile) {
    EditIniFileChange(*this);
  }
}

void SettingBoard::SetRadioChecked(QRadioButton* button, bool checked) {
  // Checking a button, or unchecking one that is already off, needs no detour; checking also turns
  // off the others in its group.
  if (checked || !button->isChecked()) {
    button->setChecked(checked);
    return;
  }
  // An auto-exclusive button refuses to be unchecked; for a moment it is not exclusive.
  button->setAutoExclusive(false);
  button->setChecked(false);
  // Exclusive again for later clicks. The group may now have nothing checked, which GetDataFromScr
  // reads as 0.
  button->setAutoExclusive(true);
}

int SettingBoard::MaxLength(const QLineEdit* edit) {
  const auto* v = dynamic_cast<const MaxLengthValidator*>(edit->validator());
  return v ? v->Limit() : 0;
}

void SettingBoard::ShowMapLineWidth() {
  // Every width other than 1 shows the thick caption, which matches MapLWBtnClick turning each of
  // them into 1.
  MapLWBtn->setText(State.MapLineWidth == 1 ? QStringLiteral("─幅") : QStringLiteral("━幅"));
}

void SettingBoard::GetDataFromScr() {
  MapState& s = State;
  // The order matters on a failure: a field that cannot be read stops here, with what came
  // before it taken and what comes after (views, status, colours, menu marks) as it was.
  // Precision and grid lines: the checked button of each group (none checked: 0).
  auto checkedValue = [this](const auto& choices) {
    for (const DisplayChoice& c : choices) {
      if ((this->*c.Button)->isChecked()) return c.Value;
    }
    // Both tables have a row with value 0 (GScale0 and MScale0), so the status lookups further
    // down find a row even when no button is checked.
    return 0;
  };
  s.GridSize = checkedValue(PrecisionChoices);
  s.MeshSize = checkedValue(GridLineChoices);
  // Drawing range: the code fields win once the south-west one has 4 characters or more.
  const QByteArray sw = FieldBytes(EditSWGrid);
  // Counted in CP932 bytes: three digits still leave the degree fields in charge, a fourth hands
  // the range to the codes.
  if (sw.size() > 3) {
    // A south-west code that is not accepted ends the range step: neither the north-east code nor
    // the degree fields are read then.
    if (GridCodeToCorner(View(sw), true, s.LonWest, s.LatSouth)) {
      const QByteArray ne = FieldBytes(EditNEGrid);
      GridCodeToCorner(View(ne), false, s.LonEast, s.LatNorth);
    }
  } else {
    // Each value is stored as soon as it is read. If EditGY1 cannot be read, both new longitudes
    // are already in the state beside the old latitudes.
    s.LonWest = DdMmField(EditGX1);
    s.LonEast = DdMmField(EditGX2);
    s.LatSouth = DdMmField(EditGY1);
    s.LatNorth = DdMmField(EditGY2);
  }
  // Ceiling, ratio, legend position.
  s.HeightMax = FloatField(EditGH2);
  s.HeightMin = 0;
  // The field decides, not the ratio LabelRatioClick left in the state, so a value typed by hand
  // counts, and a computed one comes back as rounded in the field.
  s.LatLonRatio = FloatField(EditI2K);
  s.LegendLon = DdMmField(EditLabelX);
  s.LegendLat = DdMmField(EditLabelY);
  // Views and base map.
  s.ViewSet = (HorizonMap->isChecked() ? 1 : 0) + (ProfileMap->isChecked() ? 2 : 0);
  // Taken without checking that the file exists; BuildMap asks for a missing one. The data file
  // name is not read here, as its change handler and its picker keep it in the state.
  s.MapFileName = EditMapFile->text();
  // Status panels.
  if (SetStatusText) {
    // Both values were just taken from their tables, so each has its row.
    const auto precision = ChoiceIndex(PrecisionChoices, s.GridSize);
    const auto gridLines = ChoiceIndex(GridLineChoices, s.MeshSize);
    SetStatusText(0, ExtractFileName(s.DataFileName));
    SetStatusText(2, QString::fromUtf16(PrecisionChoices[*precision].StatusText));
    SetStatusText(4, QString::fromUtf16(GridLineChoices[*gridLines].StatusText));
  }
  // Colours.
  s.CoastColor = MapColorBt->FontColor();
  s.BoundaryColor = SubColorBt->FontColor();
  s.MeshColor = MshColorBt->FontColor();
  // Menu check marks.
  if (SetMenuChecks) {
    // Taken from the buttons and not from GridSize and MeshSize: with no button checked those are
    // 0, which would mark the items of GScale0 and MScale0.
    const BoardChoices choices = Choices();
    SetMenuChecks(DisplayMenuChecks{choices.Precision, choices.GridLines, choices.Prefecture});
  }
}

// Each array index is the index in the matching option table, so SetChoices can put the result
// back and the menu marks can use it as it is.
BoardChoices SettingBoard::Choices() const {
  BoardChoices c;
  for (std::size_t i = 0; i < PrecisionChoices.size(); ++i)
    c.Precision[i] = (this->*PrecisionChoices[i].Button)->isChecked();
  for (std::size_t i = 0; i < GridLineChoices.size(); ++i)
    c.GridLines[i] = (this->*GridLineChoices[i].Button)->isChecked();
  c.Prefecture = Prefecture->isChecked();
  c.HorizonMap = HorizonMap->isChecked();
  c.ProfileMap = ProfileMap->isChecked();
  return c;
}

void SettingBoard::SetChoices(const BoardChoices& c) {
  // Unchecked first, so a group may come back with none checked.
  for (std::size_t i = 0; i < PrecisionChoices.size(); ++i)
    if (!c.Precision[i]) SetRadioChecked(this->*PrecisionChoices[i].Button, false);
  for (std::size_t i = 0; i < PrecisionChoices.size(); ++i)
    if (c.Precision[i]) SetRadioChecked(this->*PrecisionChoices[i].Button, true);
  for (std::size_t i = 0; i < GridLineChoices.size(); ++i)
    if (!c.GridLines[i]) SetRadioChecked(this->*GridLineChoices[i].Button, false);
  for (std::size_t i = 0; i < GridLineChoices.size(); ++i)
    if (c.GridLines[i]) SetRadioChecked(this->*GridLineChoices[i].Button, true);
  Prefecture->setChecked(c.Prefecture);
  // Blocked so that the stored pair comes back exactly. With signals on, storing both off over
  // both on would go wrong: clearing HorizonMap would check ProfileMap, and clearing that would
  // check HorizonMap again.
  const QSignalBlocker horizon(HorizonMap);
  const QSignalBlocker profile(ProfileMap);
  HorizonMap->setChecked(c.HorizonMap);
  ProfileMap->setChecked(c.ProfileMap);
}

// Works out the latitude to longitude ratio from the middle latitude of the range. Both latitudes
// are read before anything is written, so one that cannot be read leaves the ratio and its field
// as they were.
void SettingBoard::LabelRatioClick() {
  const double south = DdMmField(EditGY1);
  const double north = DdMmField(EditGY2);
  const double phi = (south + north) / 2;
  // For 30.00 and 46.00, phi is 38 and the ratio 0.5776 - 0.4256 + 1.1478 = 1.2998.
  const double ratio = 0.0004 * phi * phi - 0.0112 * phi + 1.1478;
  // The state gets the unrounded ratio, the field at most four decimals.
  State.LatLonRatio = ratio;
  const std::string text = FormatFloat("#.####", ratio);
  SetEditText(EditI2K, QString::fromLatin1(text.data(), qsizetype(text.size())));
}

// Keeps the state's name and the field in step: both hold an existing file or both are empty.
void SettingBoard::EditMapFileChange() {
  State.MapFileName = EditMapFile->text();
  if (!QFileInfo(State.MapFileName).isFile()) {
    State.MapFileName.clear();
    // This runs the handler once more with empty text. The second pass finds the field already
    // empty, SetEditText returns at once, and the recursion ends.
    SetEditText(EditMapFile, QString());
  }
}

// Same rule and same short recursion as EditMapFileChange. An empty name matters to BuildMap,
// which then leaves the record store as it is.
void SettingBoard::EditGrdFileChange() {
  State.DataFileName = EditGrdFile->text();
  if (!QFileInfo(State.DataFileName).isFile()) {
    State.DataFileName.clear();
    SetEditText(EditGrdFile, QString());
  }
}

void SettingBoard::BtnGetMapFileClick() {
  FileDialogState& d = Dialogs.OpenDialog1;
  d.FilterIndex = 2;
  d.FileName = QStringLiteral("*.mdt");
  // A cancel leaves the state and the field alone, though the filter and the name pattern stay in
  // the dialog state that other commands use too.
  if (!Dialogs.Host.ExecuteOpen(d)) return;
  // Set here as well, since SetEditText skips the change handler when the field already shows this
  // name.
  State.MapFileName = d.FileName;
  SetEditText(EditMapFile, State.MapFileName);
}

void SettingBoard::BtnGetDataFileClick() {
  FileDialogState& d = Dialogs.OpenDialog1;
  d.InitialDir = ExtractFileDir(State.DataFileName);
  d.FilterIndex = 3;
  d.FileName = QStringLiteral("*.grd");
  if (!Dialogs.Host.ExecuteOpen(d)) return;
  State.DataFileName = d.FileName;
  SetEditText(EditGrdFile, State.DataFileName);
}

// Writes the picked colour to both the state and the label. The label must follow, because
// GetDataFromScr copies its colour back over the state's at the next build. A cancelled dialog
// changes neither.
void SettingBoard::PickColour(ColourLabel* button, Colour& field) {
  if (!Dialogs.Host.ExecuteColor(Dialogs.ColorDialog1)) return;
  field = FromQColor(Dialogs.ColorDialog1.Color);
  button->SetFontColor(field);
}

void SettingBoard::MapColorBtClick() {
  PickColour(MapColorBt, State.CoastColor);
}
void SettingBoard::SubColorBtClick() {
  PickColour(SubColorBt, State.BoundaryColor);
}
void SettingBoard::MshColorBtClick() {
  PickColour(MshColorBt, State.MeshColor);
}

// The state alone holds the width; the button only shows it, and GetDataFromScr does not read it.
void SettingBoard::MapLWBtnClick() {
  // The button toggles between the thin and the thick line; a width from a settings file
  // other than 1 or 2 (any integer may stand there) becomes the thin one, where 3 - width
  // could overflow.
  State.MapLineWidth = State.MapLineWidth == 1 ? 2 : 1;
  ShowMapLineWidth();
}

void SettingBoard::BtnSettingCancelClick() {
  // Only hides the board: the fields keep their text, and what the change handlers wrote to the
  // state stays.
  hide();
}

// Shows the board at a fixed spot near the top of its parent. The position is in the parent's
// coordinates, so the nearest enclosing scroll area is first scrolled to its top, or the board
// could open out of sight. Without a scroll area it is just moved and shown.
void SettingBoard::ReSetItemClick() {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      area->verticalScrollBar()->setValue(0);
      break;
    }
  }
  move(100, 80);
  show();
}

// Keeps at least one view chosen by checking the other when this one is cleared. That sets off
// ProfileMapClick, which finds its box checked and does nothing, so the two handlers do not chase
// each other.
void SettingBoard::HorizonMapClick() {
  if (!HorizonMap->isChecked()) ProfileMap->setChecked(true);
}

void SettingBoard::ProfileMapClick() {
  if (!ProfileMap->isChecked()) HorizonMap->setChecked(true);
}

}  // namespace velna
