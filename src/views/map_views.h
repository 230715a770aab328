// The four views on the scrollable sheet: the horizontal map Chart1, the west-east profile
// Chart2, the south-north profile Chart3 and the corner chart Chart0 that carries the legend
// in the three-view layout; their series and pop-up menus, the layout and zoom, the
// grid-square lines, the axis labels and the base-map lines.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

#include "state/map_state.h"

class QAction;
class QMenu;
class QObject;
class QScrollArea;
class QWidget;

namespace velna {

class Chart;
class LineSeries;
class PointSeries;
class Progress;
struct Axis;

class MapViews {
 public:
  // sheet is the widget inside the scroll area (MappingSheet) that the charts lie on;
  // state is the map state the axis-label handlers read at every drawing (it outlives this).
  // The charts are children of sheet and owned by it; the map views start hidden and
  // Chart0 shows as a blank white chart.
  MapViews(QWidget* sheet, QScrollArea* scrollArea, const MapState& state);
  // The same on a state the views may write: the charts also draw their overlays (the legend,
  // and the degree and elevation labels of the three-view layout; the map's drawing keeps
  // LegendX/LegendY up to date), the presses on Chart1..Chart3 store the legend position and
  // report through SetStatusText, and SetLegendPos / SetLegendPos0 run SetLegendPosClick.
  MapViews(QWidget* sheet, QScrollArea* scrollArea, MapState& state);
  MapViews(const MapViews&) = delete;
  MapViews& operator=(const MapViews&) = delete;

  Chart* Chart0 = nullptr;  // corner chart, no axes
  Chart* Chart1 = nullptr;  // horizontal map
  Chart* Chart2 = nullptr;  // west-east profile
  Chart* Chart3 = nullptr;  // south-north profile

  // Map lines (coast lines and boundaries; the profile outlines).
  LineSeries* SeriesH0 = nullptr;
  LineSeries* SeriesW0 = nullptr;
  LineSeries* SeriesS0 = nullptr;
  // The six categories' points in each view.
  PointSeries* SeriesH1 = nullptr;
  PointSeries* SeriesH2 = nullptr;
  PointSeries* SeriesH3 = nullptr;
  PointSeries* SeriesH4 = nullptr;
  PointSeries* SeriesH5 = nullptr;
  PointSeries* SeriesH6 = nullptr;
  PointSeries* SeriesW1 = nullptr;
  PointSeries* SeriesW2 = nullptr;
  PointSeries* SeriesW3 = nullptr;
  PointSeries* SeriesW4 = nullptr;
  PointSeries* SeriesW5 = nullptr;
  PointSeries* SeriesW6 = nullptr;
  PointSeries* SeriesS1 = nullptr;
  PointSeries* SeriesS2 = nullptr;
  PointSeries* SeriesS3 = nullptr;
  PointSeries* SeriesS4 = nullptr;
  PointSeries* SeriesS5 = nullptr;
  PointSeries* SeriesS6 = nullptr;
  // The legend marks of the corner chart.
  PointSeries* Series1 = nullptr;

  // Pop-up menus, shown by a right press on their chart (after the chart's MouseDown signal
  // has been delivered). The main window connects the actions' triggered() to its handlers:
  // the EMF/BMP items of PopupMenu1 and EditR0 to EMFCopyTo_C1Click / BMPCopyTo_C1Click,
  // those of PopupMenu2/3 to ..._C2Click / ..._C3Click; EditLegend* to EditMarkItemClick,
  // ReSetting* to ReSetItemClick. SetLegendPos* run SetLegendPosClick, connected here when
  // the views are built on a writable state.
  QMenu* PopupMenu1 = nullptr;  // Chart1
  QAction* EMFCopyTo_C1 = nullptr;
  QAction* BMPCopyTo_C1 = nullptr;
  QAction* SetLegendPos = nullptr;
  QAction* EditLegend = nullptr;
  QAction* ReSetting = nullptr;
  QMenu* PopupMenu2 = nullptr;  // Chart2
  QAction* EMFCopyTo_C2 = nullptr;
  QAction* BMPCopyTo_C2 = nullptr;
  QMenu* PopupMenu3 = nullptr;  // Chart3
  QAction* EMFCopyTo_C3 = nullptr;
  QAction* BMPCopyTo_C3 = nullptr;
  QMenu* EditR0 = nullptr;  // Chart0
  QAction* EMFCopyTo_C0 = nullptr;
  QAction* BMPCopyTo_C0 = nullptr;
  QAction* SetLegendPos0 = nullptr;
  QAction* EditLegend0 = nullptr;
  QAction* ReSetting0 = nullptr;

  // Where a left press on a view writes the status bar's panels 6, 8, 10 and 12 (the main
  // window sets it; while empty the presses only store the legend position).
  std::function<void(int panel, const QString& text)> SetStatusText;

  // "凡例の左上指定" of PopupMenu1 (sender SetLegendPos) or EditR0 (SetLegendPos0); bound to
  // both actions when the views may write the state. See views/pointer_readout.h.
  void SetLegendPosClick(QObject* sender);

  // Rows 1..6 get their three point series; the profile series take the point style of the
  // map's series. The legend-editor columns are left as they are.
  void FillCategoryTable(CategoryTable& table) const;

  // Lays the views out from the map state for a main window of client size clientSize
  // (status bar strip included); title is the board's title text. Writes
  // state.AspectRatio. A drawing range without extent (or reversed), an elevation ceiling
  // not above the floor, a ratio that is not a positive number or a view set other than
  // 1..3 throw std::runtime_error before anything changes.
  void ReplaceMaps(MapState& state, QSize clientSize, const QString& title);
  // Left- and bottom-axis labels and the title of chart (also the right-axis labels of
  // Chart3) shown or hidden.
  void SetChartLabels(Chart* chart, bool on);

  // Zoom commands of the view menu: nothing when only the profiles are built; otherwise
  // they set Magnification and FitToWidth and lay the views out again (only the layout:
  // before the first build, with nothing laid out, they only set the two fields).
  void ShowHeightFillClick(MapState& state, QSize clientSize, const QString& title);
  void ShowWidthFillClick(MapState& state, QSize clientSize, const QString& title);
  void ShowBigMapClick(MapState& state, QSize clientSize, const QString& title);
  void ShowMegaMapClick(MapState& state, QSize clientSize, const QString& title);

  // Grid-square lines of every grid-bearing axis; after ReplaceMaps.
  void SetGridType(const MapState& state);

  // Empties the map-line series and reads the base-map file into them; after SetGridType.
  // Throws std::runtime_error when the file cannot be opened, ConvertError on a number
  // that does not convert (the points read so far stay).
  void DrawMapLines(const QString& mapFile, bool horizonMap, bool profileMap, bool prefecture,
                    const MapState& state, Progress* progress = nullptr);
  void ClearMapLines();

  // The charts' axis-label handlers (bound to OnGetAxisLabel): whole degrees with the
  // degree mark, in the layouts where the view shows labels.
  void Chart1GetAxisLabel(const Axis& axis, QString& text) const;
  void Chart2GetAxisLabel(const Axis& axis, QString& text) const;
  void Chart3GetAxisLabel(const Axis& axis, QString& text) const;

  // Sizes the sheet so that the scroll area reaches every shown chart and other shown child
  // of the sheet (the settings board). ReplaceMaps calls it; the main window calls it after
  // it shows or hides the board.
  void UpdateSheetExtent();

  // The sheet the charts lie on and the scroll area that shows it (null without one).
  QWidget* Sheet() const { return sheet_; }
  QScrollArea* ScrollArea() const { return scrollArea_; }

 private:
  MapViews(QWidget* sheet, QScrollArea* scrollArea, const MapState& state, MapState* writable);
  void BindOverlays(MapState& state);
  void Zoom(MapState& state, QSize clientSize, const QString& title, int magnification,
            bool fitToWidth);

  QWidget* sheet_;
  QScrollArea* scrollArea_;
  const MapState& state_;
  MapState* writableState_ = nullptr;  // null when built on a read-only state
};

}  // namespace velna
