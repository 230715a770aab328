// The settings board: the pending settings (files, drawing range, elevation ceiling, ratio,
// legend position, views, precision, grid lines, map-line colours and width) in controls on
// the mapping sheet. GetDataFromScr takes them into the map state at the map build.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QValidator>
#include <array>
#include <functional>

#include "platform/click_label.h"
#include "platform/dialog_host.h"
#include "state/map_state.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velna {

// A click label that shows its caption in a colour of its own, whatever the style's
// palette says: the map-line colour buttons show the line colour they stand for.
class ColourLabel : public ClickLabel {
  Q_OBJECT

 public:
  using ClickLabel::ClickLabel;
  Colour FontColor() const { return fontColor_; }
  void SetFontColor(Colour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colour fontColor_ = 0;
};

// The most characters the user may type into a field. Unlike QLineEdit::setMaxLength it
// never cuts a text the program sets (a path or a value read from the settings file may be
// longer).
class MaxLengthValidator : public QValidator {
 public:
  MaxLengthValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  int Limit() const { return limit_; }
  State validate(QString& input, int& pos) const override;

 private:
  int limit_;
};

// The check marks of the display-option menu, as the build copies them from the board:
// index-aligned with PrecisionChoices and GridLineChoices (settings/display_options.h).
struct DisplayMenuChecks {
  std::array<bool, 6> Precision{};
  std::array<bool, 4> GridLines{};
  bool PrefLines = false;
};

// The board's choices a display-option command sets before its build: the precision and
// grid-line buttons (index-aligned as above), the boundaries and the two view boxes.
struct BoardChoices {
  std::array<bool, 6> Precision{};
  std::array<bool, 4> GridLines{};
  bool Prefecture = false;
  bool HorizonMap = false;
  bool ProfileMap = false;
  bool operator==(const BoardChoices&) const = default;
};

class SettingBoard : public QGroupBox {
  Q_OBJECT

 public:
  // parent is the mapping sheet. state and the dialogs belong to the main window and
  // outlive the board.
  SettingBoard(QWidget* parent, MapState& state, SharedDialogs dialogs);

  MapState& State;
  SharedDialogs Dialogs;

  // What the board needs of the main window: the status bar panels (0, 2, 4) and the check
  // marks of the display-option menu. Unset, they are skipped.
  std::function<void(int panel, const QString& text)> SetStatusText;
  std::function<void(const DisplayMenuChecks& checks)> SetMenuChecks;

  // Files.
  QLineEdit* EditTitle = nullptr;
  QLineEdit* EditIniFile = nullptr;
  QPushButton* BtnGetIniFile = nullptr;
  QLineEdit* EditMapFile = nullptr;
  QPushButton* BtnGetMapFile = nullptr;
  QLineEdit* EditGrdFile = nullptr;
  QPushButton* BtnGetDataFile = nullptr;

  // Views.
  QCheckBox* HorizonMap = nullptr;
  QCheckBox* ProfileMap = nullptr;

  // Precision, top to bottom.
  QRadioButton* GScale12 = nullptr;
  QRadioButton* GScale1 = nullptr;
  QRadioButton* GScale2 = nullptr;
  QRadioButton* GScale5 = nullptr;
  QRadioButton* GScale10 = nullptr;
  QRadioButton* GScale0 = nullptr;

  // Grid lines, top to bottom, and the boundaries.
  QRadioButton* MScale3 = nullptr;
  QRadioButton* MScale2 = nullptr;
  QRadioButton* MScale1 = nullptr;
  QRadioButton* MScale0 = nullptr;
  QCheckBox* Prefecture = nullptr;

  // Drawing range.
  QGroupBox* RangeGroup = nullptr;
  QLineEdit* EditGY2 = nullptr;
  QLineEdit* EditGX1 = nullptr;
  QLineEdit* EditGX2 = nullptr;
  QLineEdit* EditGY1 = nullptr;
  QLineEdit* EditSWGrid = nullptr;
  QLineEdit* EditNEGrid = nullptr;
  QLineEdit* EditGH2 = nullptr;
  QLineEdit* EditI2K = nullptr;
  ColourLabel* LabelRatio = nullptr;
  QLineEdit* EditLabelY = nullptr;
  QLineEdit* EditLabelX = nullptr;

  // Map lines.
  ColourLabel* MapColorBt = nullptr;
  ColourLabel* SubColorBt = nullptr;
  ColourLabel* MshColorBt = nullptr;
  ColourLabel* MapLWBtn = nullptr;

  // Commands. NewMapBtn and Button1 are connected by the main window (the map build and
  // quitting are its commands).
  QPushButton* NewMapBtn = nullptr;
  QPushButton* BtnSettingCancel = nullptr;
  QPushButton* Button1 = nullptr;

  // Takes the board into the map state. Stops at the first field that cannot be read, with
  // its conversion error; what was taken before keeps its new value.
  void GetDataFromScr();

  // The choices as they stand, and back as they stood (a cancelled build puts them back):
  // without the boxes' change handling, which a saved set never needs.
  BoardChoices Choices() const;
  void SetChoices(const BoardChoices& choices);

  // The ratio from the middle latitude of the south and north fields, into LatLonRatio and
  // the ratio field. Throws the conversion error of an unreadable latitude.
  void LabelRatioClick();

  // Change handling of the file fields: a name of a missing file empties the field and the
  // map state's name.
  void EditMapFileChange();
  void EditGrdFileChange();

  void BtnGetMapFileClick();
  void BtnGetDataFileClick();
  void MapColorBtClick();
  void SubColorBtClick();
  void MshColorBtClick();
  void MapLWBtnClick();
  void BtnSettingCancelClick();
  // Scrolls the sheet to its top and shows the board at (100, 80).
  void ReSetItemClick();
  // Turning one view check box off turns the other one on.
  void HorizonMapClick();
  void ProfileMapClick();

  // Sets a field's text as the program does: when the text changes, the field's change
  // handling runs and its errors reach the caller (typing reports them through the
  // handler wrapper instead).
  void SetEditText(QLineEdit* edit, const QString& text);
  // Checks or unchecks one radio button; unchecking may leave its group with none checked.
  static void SetRadioChecked(QRadioButton* button, bool checked);
  // "─幅" for width 1, "━幅" otherwise.
  void ShowMapLineWidth();
  // The user-typing limit of a field (0: none).
  static int MaxLength(const QLineEdit* edit);

 private:
  void RunChange(QLineEdit* edit);
  void PickColour(ColourLabel* button, Colour& field);
};

// Texts of the board as CP932 bytes, for the conversions and the settings file.
QByteArray FieldBytes(const QLineEdit* edit);

}  // namespace velna
