// What the views draw over themselves after the chart has drawn axes, grid, map lines and
// points: the legend (a framed box on the horizontal map, or an unframed list in the corner
// chart) and, in the three-view layout where the views' own labels are off, the degree and
// elevation labels placed by hand. Each after-draw handler draws in the coordinates of the
// surface the chart was just drawn on (screen, bitmap or metafile), using the chart's
// value -> pixel mapping of that drawing.
#pragma once

#include <QString>
#include <vector>

#include "state/map_state.h"

class QPainter;

namespace velna {

class Chart;

// Whole-degree values labelled along the longitude edge (the map's south edge and under the
// west-east profile), west to east. The count n of steps is the whole span kept within 1..6
// and made odd (1, 3, 5 or 7); the step is the whole part of span / n; the first value is
// the first whole degree from LonWest (a hair less than a degree past it counts as that
// degree, so 139.0005 starts at 139), moved on to an even degree when n is above 3. A step of
// 0 gives at most one label. 128..146 -> 128, 130, ... 146; 139.2..139.8 -> none.
std::vector<int> LongitudeLabelValues(double lonWest, double lonEast);

// Whole-degree values labelled along the map's west edge, south to north: as the longitudes,
// but the count m is kept within 1..5 without being made odd, and the step is at most 2.
// 30..46 -> 30, 32, ... 46.
std::vector<int> LatitudeLabelValues(double latSouth, double latNorth);

// A degree label: the whole number of degrees and the degree mark ("130ﾟ").
QString DegreeLabel(int degrees);

// A label of a profile's elevation scale: its text is drawn at the pixel of Value on the
// elevation axis shifted by Offset pixels (a row on the west-east profile, a column on the
// south-north profile).
struct ProfileLabel {
  double Value;
  int Offset;
  QString Text;
  bool operator==(const ProfileLabel&) const = default;
};

// The elevation column beside the west-east profile, top of each text relative to the row
// of Value: every whole thousand metres up to heightMax ("1000", "2000", ...), or " 500"
// when heightMax is below 1000; the unit "   m" 18 pixels above the last of these; "   0"
// at heightMin.
std::vector<ProfileLabel> WestEastElevationLabels(double heightMin, double heightMax);

// The elevation labels under the south-north profile, left edge of each text relative to the
// column of Value: the highest whole thousand with its unit ("3000m") when heightMax is
// above 1000, otherwise " 500m"; then "0".
std::vector<ProfileLabel> SouthNorthElevationLabels(double heightMax);

// The after-draw handlers. Each takes the painter of the drawing that just ended (in the
// state Chart::Draw leaves it for OnAfterDraw), the chart drawn, the charts whose fonts it
// borrows and the map state.
//
// Corner chart: the legend list when the map's last drawing left LegendX at or below 0. The
// names are drawn in chart0's LegendFont.
void Chart0AfterDraw(QPainter& painter, const Chart& chart0, const MapState& state);

// Horizontal map: first LegendX, LegendY := the pixel of (LegendLon, LegendLat) on this
// drawing; then, when LegendX is above 0, the framed legend there (names in chart0's
// LegendFont); in the three-view layout the degree labels along the south and west edges, in
// the map's left-axis label font.
void Chart1AfterDraw(QPainter& painter, const Chart& chart1, const Chart& chart0, MapState& state);

// West-east profile, three-view layout only: the elevation column left of the profile and the
// longitude labels under it, in the profile's bottom-axis label font.
void Chart2AfterDraw(QPainter& painter, const Chart& chart2, const MapState& state);

// South-north profile, three-view layout only (turned: latitude up, elevation across growing
// leftwards): the elevation labels under it, in the map's left-axis label font (chart1).
void Chart3AfterDraw(QPainter& painter, const Chart& chart3, const Chart& chart1,
                     const MapState& state);

}  // namespace velna
