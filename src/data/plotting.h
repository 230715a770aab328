// Plotting the records of the store into the category series of the three views.
#pragma once

#include <QByteArrayView>
#include <functional>

#include "data/record_report.h"
#include "state/map_state.h"

namespace velna {

class RecordStore;

// Which views are built (the board's check boxes), and how to repaint the corner legend.
struct PlotViews {
  bool HorizonMap = true;  // "水平分布図": the horizontal map gets points
  bool ProfileMap = true;  // "断面分布図": the two profiles get points
  // Called at the end of a pass, still under the busy cursor, so the corner chart redraws
  // its legend at once (may be empty).
  std::function<void()> RedrawLegend;
  // Called at the end of every pass with what it plotted and what it did not (may be empty).
  std::function<void(const RecordReport&)> Reported;
};

// The whole pass, from scratch: takes the editor's edits back, empties every category series
// (ClearDotMaps), then reads the store from the first line. A line of 5 bytes or fewer is
// ignored; a line starting with a blank or a digit is a record (a coordinate record when it
// holds ",", else a code record) of the current category, converted with state.GridSize
// and, for code records, tested against the drawing range; any other line is a category
// header: it opens the next category (its series become active) and becomes its legend name
// in state.LegendNames; from a seventh header on nothing more is plotted. A line that fails in
// any way is skipped without a message box; records before the first header are not plotted.
// Every line that is not plotted goes into the report with its reason (views.Reported).
// Series missing from the table (null) are passed over.
void PlotOnMap(RecordStore& store, MapState& state, const CategoryTable& categories,
               const PlotViews& views);

// Whether a line of the store opens a category: more than 5 bytes, and a first byte that is
// neither a blank nor a digit.
bool IsCategoryHeader(QByteArrayView line);

// The index of the line that opens category k (1..6) when the store is plotted: the k-th
// header line; -1 when the store has fewer. Does not take the editor's edits back.
qsizetype CategoryHeaderLine(const RecordStore& store, int k);

// One point of category k (1..6) in the horizontal map, with the category's mark.
void PlottingH(const MapState& state, const CategoryTable& categories, int k, float lon, float lat);

// The points of category k in the two profiles, when views.ProfileMap is set and the
// elevation is 0 or more. The south-north profile takes elevation as x while the horizontal
// map is built, latitude as x otherwise.
void PlottingV(const MapState& state, const CategoryTable& categories, const PlotViews& views,
               int k, float lon, float lat, float elevation);

// Empties and deactivates all eighteen category series; state.CategoryCount := 0.
void ClearDotMaps(MapState& state, const CategoryTable& categories);

}  // namespace velna
