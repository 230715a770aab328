// What a press on a view reports and sets: every press stores the two axis values under the
// pointer as the legend position (LegendLon, LegendLat); a left press also shows them in the
// main window's status bar (latitude in panel 6, longitude in 8, elevation in 10, the
// standard grid-square code in 12). And the legend-placing command of the map's and the
// corner chart's pop-up menus.
#pragma once

#include <QString>
#include <Qt>
#include <functional>

#include "state/map_state.h"

class QObject;

namespace velna {

class Chart;
class MapViews;
class Series;

// Writes one panel of the status bar.
using StatusTextSink = std::function<void(int panel, const QString& text)>;

// The status panels the read-out writes.
inline constexpr int LatitudePanel = 6;
inline constexpr int LongitudePanel = 8;
inline constexpr int ElevationPanel = 10;
inline constexpr int CodePanel = 12;

// The read-out texts: an angle as degrees, minutes and seconds ("35ﾟ40'51\""); an elevation
// in whole metres, at most four significant digits ("1235").
QString AngleReadout(double degrees);
QString ElevationReadout(double metres);

// The presses. x, y are pixels in the view's widget (the coordinates of its last screen
// drawing), turned into values on the axes of the view's first category series (SeriesH1,
// SeriesW1, SeriesS1). The modifier keys are not used. A status sink that is empty is not
// called.
//
// Horizontal map: LegendLon := longitude, LegendLat := latitude; a left press shows both,
// empties the elevation panel and shows " " and the grid-square code.
void Chart1MouseDown(const Chart& chart1, const Series& seriesH1, MapState& state,
                     Qt::MouseButton button, int x, int y, const StatusTextSink& status);
// West-east profile: LegendLon := longitude, LegendLat := elevation; a left press empties the
// latitude panel, shows the longitude and the elevation with " m", empties the code panel.
void Chart2MouseDown(const Chart& chart2, const Series& seriesW1, MapState& state,
                     Qt::MouseButton button, int x, int y, const StatusTextSink& status);
// South-north profile: LegendLon := latitude, LegendLat := elevation (in the three-view
// layout latitude runs up and elevation across; in the others across and up; with no
// profiles built nothing is stored); a left press shows the latitude, empties the longitude
// panel, shows the elevation with "m" (no blank) and empties the code panel.
void Chart3MouseDown(const Chart& chart3, const Series& seriesS1, MapState& state,
                     Qt::MouseButton button, int x, int y, const StatusTextSink& status);

// "凡例の左上指定". From the map's menu (SetLegendPos): the legend goes to the position the
// right press that opened the menu stored; the corner chart's series is cleared and the
// corner redrawn later, the map at once. From the corner chart's menu (SetLegendPos0): the
// legend goes back to the corner (LegendLon, LegendLat := 0; LegendX, LegendY := -1), the
// corner chart is redrawn at once, then the map. Any other sender does nothing.
void SetLegendPosClick(QObject* sender, MapViews& views, MapState& state);

}  // namespace velna
