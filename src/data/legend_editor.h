// The legend editor: a small panel on the horizontal map that shows one row per legend
// category in use (shape, size, fill colour, rim, name) and stores the rows into the
// categories' marks when the user asks for a redraw.
//
// Rows run opposite to the categories: with n categories in use, row r shows category
// n + 1 - r, so the top row is the last category, as in the drawn legend. Rows below n are
// neither filled nor read and keep whatever they showed.
//
// Two choices of ours:
// - A legend name changed here rewrites its category's header line in the record store (the
//   line keeps its place, every other line its bytes), so the name survives every replot and
//   is saved with the data. A name that could not be a header line is refused.
// - A shape typed that matches no item stores Style -1; the views draw any Style outside
//   0..7 as the square (MarkShape).
#pragma once

#include <QFrame>
#include <QLabel>
#include <array>
#include <functional>

#include "chart/mark.h"
#include "platform/click_label.h"
#include "state/map_state.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace velna {

class DialogHost;
class RecordStore;
struct ColorDialogState;

// The text colour of a label (the fill colour a MrkColor label shows), and setting it.
Colour LabelFontColor(const QLabel& label);
void SetLabelFontColor(QLabel& label, Colour colour);

class MrkEdPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int RowCount = MaxCategories;

  // A child of parent (the horizontal map's chart) at (4, 0), 381 x 221 pixels, hidden.
  // The colour buttons open the shared colour dialog colorDialog1 through host.
  MrkEdPanel(MapState& state, DialogHost& host, ColorDialogState& colorDialog1,
             QWidget* parent = nullptr);

  // What the main window provides: plots the whole store again and repaints (the main
  // window's PlotOnMap).
  std::function<void()> OnPlotOnMap;
  // The records, whose header lines changed names rewrite. Null: a changed name is only
  // stored in LegendNames, where the next plotting pass replaces it.
  RecordStore* Store = nullptr;

  // Columns 4..8 of the category table (CBoxMark, CBoxSize, MrkColor, MarkRim, EditLegName)
  // get this panel's controls of rows 1..6; columns 1..3 (the series) are left as they are.
  void FillCategoryTable(CategoryTable& table) const;

  // Handlers. Each may throw; the panel's own buttons run theirs through RunGuarded, so a
  // failure shows in the host's error box.
  // Shows the panel with the categories' marks and names, at the map's top-left corner or,
  // where another view lies over that corner, just below it, so it shows whole.
  void EditMarkItemClick();
  void MrkColor1Click();
  void MrkColor2Click();
  void MrkColor3Click();
  void MrkColor4Click();
  void MrkColor5Click();
  void MrkColor6Click();
  void BtnCancelClick();  // hides the panel; rows and marks stay as they are
  // Stores rows for categories 1..n in that order, hides the panel and replots. A changed
  // name also becomes the text of its category's header line in the store. A size that is
  // not an integer throws the conversion error there, and so does a name that would not
  // start a header line (empty, 5 bytes or fewer, starting with a blank or a digit, holding
  // ";" which starts a comment in the file, or a character Shift-JIS cannot hold): the
  // categories before keep their new values, the panel stays open and nothing is replotted.
  void BtnReDrawClick();

  // Controls, rows 1..6 (index 0 is not used), named as their objectName.
  QLabel* Title = nullptr;    // "分布図凡例の編集"
  QLabel* Heading = nullptr;  // the column heading
  std::array<QComboBox*, RowCount + 1> CBoxMark{};
  std::array<QComboBox*, RowCount + 1> CBoxSize{};
  std::array<ClickLabel*, RowCount + 1> MrkColor{};  // the fill colour, a "■" on white
  std::array<QCheckBox*, RowCount + 1> MarkRim{};
  std::array<QLineEdit*, RowCount + 1> EditLegName{};
  QPushButton* BtnCancel = nullptr;  // "取消"
  QPushButton* BtnReDraw = nullptr;  // "再描画"

 protected:
  // Presses on the panel are the panel's own: passed on, they would reach the map below,
  // whose press handler moves the legend and writes the status bar.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void MrkColorClick(int row);
  void PlaceWhereItShowsWhole();
  QByteArray NameBytes(int row) const;

  MapState& state_;
  DialogHost& host_;
  ColorDialogState& colorDialog1_;
  // The name each row was last filled with, as text and as the bytes it came from: an
  // untouched name goes back as its own bytes, even where they are not valid CP932.
  std::array<QString, RowCount + 1> shownName_{};
  std::array<QByteArray, RowCount + 1> shownNameBytes_{};
};

}  // namespace velna
