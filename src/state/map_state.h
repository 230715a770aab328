// The map-wide state shared by the main window's operations: file names, drawing range,
// scale ratios, views, precision, zoom, map-line colours, legend. Plain data; every folder
// may include it.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

#include "chart/mark.h"
#include "geo/grid_code.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace velna {

class PointSeries;

// The mark of one legend category.
struct CategoryMark {
  int Style = 0;                // shape number 0..7, an index into MarkShapeTable
  int Size = 3;                 // half-size in pixels
  Colour FillColor = 0xFF0000;  // blue
  Colour RimColor = 0;          // black
  bool operator==(const CategoryMark&) const = default;
};

// Style number -> pointer style of the views.
inline constexpr std::array<PointerStyle, 8> MarkShapeTable = {
    PointerStyle::Rectangle,    PointerStyle::Circle,  PointerStyle::Triangle,
    PointerStyle::DownTriangle, PointerStyle::Cross,   PointerStyle::DiagCross,
    PointerStyle::Star,         PointerStyle::Diamond,
};

// The shape of a Style; a number outside 0..7 (a settings file may hold any integer) is
// drawn as the square.
inline PointerStyle MarkShape(int style) {
  return style >= 0 && style < int(MarkShapeTable.size()) ? MarkShapeTable[style]
                                                          : PointerStyle::Rectangle;
}

inline constexpr int MaxCategories = 6;

struct MapState {
  // Files.
  QString IniFileName;
  QString MapFileName;
  QString DataFileName;

  // Drawing range (decimal degrees) and elevation bounds (metres).
  double LonWest = 0;
  double LatSouth = 0;
  double LonEast = 0;
  double LatNorth = 0;
  double HeightMin = 0;
  double HeightMax = 0;
  double LatLonRatio = 0;  // length of a degree of latitude over one of longitude
  double AspectRatio = 0;  // height over width of the horizontal map, set by the layout

  // Views.
  int ViewSet = 0;        // 1 horizontal map, 2 the two profiles, 3 all three; 0 before a build
  int GridSize = 0;       // plotting precision: 0, 1, 2, 5, 10, 12
  int MeshSize = 0;       // grid-line order: 0 none, 1, 2, 3 (standard)
  int Magnification = 0;  // 1, 2 or 4
  bool FitToWidth = false;

  // Map lines.
  Colour CoastColor = 0;
  Colour BoundaryColor = 0;
  Colour MeshColor = 0;
  int MapLineWidth = 0;  // 1 or 2

  // Legend.
  double LegendLon = 0;
  double LegendLat = 0;
  int LegendX = 0;
  int LegendY = 0;
  int CategoryCount = 0;
  // Entries 1..6 are the categories; entry 0 is not used. Names are CP932 bytes.
  std::array<QByteArray, MaxCategories + 1> LegendNames{};
  std::array<CategoryMark, MaxCategories + 1> CategoryMarks{};

  // Help: the manual's path when it was found (empty otherwise), and whether it can be shown.
  QString HelpLibraryHandle;
  bool HtmlHelpEntry = false;

  DrawingRange Range() const { return {LonWest, LatSouth, LonEast, LatNorth}; }
  bool operator==(const MapState&) const = default;
};

// The start values of a run, before the settings file is read: no category yet, the views
// fitted to the window at magnification 1, the legend at (50, 50). The window and the
// command line start from the same state.
inline void SetStartValues(MapState& state) {
  state.CategoryCount = 0;
  state.FitToWidth = true;
  state.LegendX = 50;
  state.LegendY = 50;
  state.Magnification = 1;
}

// For each legend category: its point series in the three views and its five legend-editor
// controls (null until the legend editor exists). Rows 1..6; row 0 is not used.
struct CategoryRow {
  PointSeries* H = nullptr;  // horizontal map
  PointSeries* W = nullptr;  // west-east profile
  PointSeries* S = nullptr;  // south-north profile
  QComboBox* CBoxMark = nullptr;
  QComboBox* CBoxSize = nullptr;
  QLabel* MrkColor = nullptr;
  QCheckBox* MarkRim = nullptr;
  QLineEdit* EditLegName = nullptr;
};
using CategoryTable = std::array<CategoryRow, MaxCategories + 1>;

}  // namespace velna
