// The two display options, precision and grid-line order, as one table each: the value the
// map state keeps, the board's button and the status-bar text of each choice, in the order of
// the display-option menu's items. The window's menu items are an array aligned with each
// table (same index, same choice), so every place that maps one name to another loops here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "settings/settings_board.h"

class QRadioButton;

namespace velna {

struct DisplayChoice {
  int Value;                            // GridSize or MeshSize
  QRadioButton* SettingBoard::*Button;  // the board's radio button,
  const char* ButtonName;               // its object name
  const char16_t* Caption;              // and caption
  const char16_t* StatusText;           // status-bar panel 2 or 4
};

// Precision: the point plotted at the centre of its square of this size, or where it lies.
// The board lists the buttons in this order, top to bottom.
inline constexpr std::array<DisplayChoice, 6> PrecisionChoices{{
    {12, &SettingBoard::GScale12, "GScale12", u"1/2", u"1/2"},   // PlotSize12, half squares
    {1, &SettingBoard::GScale1, "GScale1", u"基準", u"3次"},     // PlotSize1, standard squares
    {2, &SettingBoard::GScale2, "GScale2", u"２倍", u"2倍"},     // PlotSize2, double squares
    {5, &SettingBoard::GScale5, "GScale5", u"５倍", u"5倍"},     // PlotSize5, fivefold squares
    {10, &SettingBoard::GScale10, "GScale10", u"２次", u"2次"},  // PlotSize10, second order
    {0, &SettingBoard::GScale0, "GScale0", u"経緯度", u"・"},    // PlotSize0, as read
}};

// Grid lines: none, or the lines of the first-, second- or third-order squares. The board
// lists the buttons bottom to top in this order.
inline constexpr std::array<DisplayChoice, 4> GridLineChoices{{
    {0, &SettingBoard::MScale0, "MScale0", u"なし", u"なし"},  // NoMeshLine
    {1, &SettingBoard::MScale1, "MScale1", u"１次", u"1次"},   // FirstMeshLine
    {2, &SettingBoard::MScale2, "MScale2", u"２次", u"2次"},   // SecondMeshLine
    {3, &SettingBoard::MScale3, "MScale3", u"基準", u"3次"},   // ThirdMeshLine
}};

// The index of the choice with this value, or nothing for a value no choice has.
template <std::size_t N>
constexpr std::optional<std::size_t> ChoiceIndex(const std::array<DisplayChoice, N>& choices,
                                                 int value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (choices[i].Value == value) return i;
  }
  return std::nullopt;
}

}  // namespace velna
