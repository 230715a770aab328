#include "data/plotting.h"

#include <exception>
#include <string_view>

#include "chart/series.h"
#include "data/record_store.h"
#include "geo/coord_record.h"
#include "geo/grid_code.h"
#include "platform/guard.h"

namespace velna {

namespace {

void SetPointer(PointSeries& series, const CategoryMark& mark) {
  series.Style = MarkShape(mark.Style);
  series.FillColor = mark.FillColor;
  series.RimColor = mark.RimColor;
  series.HorizSize = mark.Size;
  series.VertSize = mark.Size;
}

void Activate(PointSeries* series) {
  if (series) series->Active = true;
}

void Empty(PointSeries* series) {
  if (!series) return;
  series->Clear();
  series->Active = false;
}

inline bool IsRecordStart(char c) {
  return c == ' ' || (c >= '0' && c <= '9');
}

}  // namespace

void PlottingH(const MapState& state, const CategoryTable& categories, int k, float lon,
               float lat) {
  PointSeries* h = categories[std::size_t(k)].H;
  if (!h) return;
  const CategoryMark& mark = state.CategoryMarks[std::size_t(k)];
  SetPointer(*h, mark);
  h->AddXY(double(lon), double(lat), mark.RimColor);
}

void PlottingV(const MapState& state, const CategoryTable& categories, const PlotViews& views,
               int k, float lon, float lat, float elevation) {
  if (elevation < 0) return;
  if (!views.ProfileMap) return;
  const CategoryMark& mark = state.CategoryMarks[std::size_t(k)];
  if (PointSeries* w = categories[std::size_t(k)].W) {
    SetPointer(*w, mark);
    w->AddXY(double(lon), double(elevation), mark.RimColor);
  }
  if (PointSeries* s = categories[std::size_t(k)].S) {
    SetPointer(*s, mark);
    if (views.HorizonMap)
      s->AddXY(double(elevation), double(lat), mark.RimColor);
    else
      s->AddXY(double(lat), double(elevation), mark.RimColor);
  }
}

void ClearDotMaps(MapState& state, const CategoryTable& categories) {
  for (int k = 1; k <= MaxCategories; ++k) {
    const CategoryRow& row = categories[std::size_t(k)];
    Empty(row.H);
    Empty(row.W);
    Empty(row.S);
  }
  state.CategoryCount = 0;
}

void PlotOnMap(RecordStore& store, MapState& state, const CategoryTable& categories,
               const PlotViews& views) {
  BusyCursorScope busy;
  // Edits still in the editor belong to the records being plotted.
  store.TakeBackEdits();
  ClearDotMaps(state, categories);
  const DrawingRange range = state.Range();
  const int gridSize = state.GridSize;

  const qsizetype n = store.Count();
  for (qsizetype i = 0; i < n; ++i) {
    // Every line on its own: whatever goes wrong with one line skips that line only.
    try {
      const QByteArrayView bytes = store.Line(i);
      if (bytes.size() <= 5) continue;
      const std::string_view line(bytes.data(), std::size_t(bytes.size()));
      if (IsRecordStart(line.front())) {
        // Records before the first header belong to no category.
        if (state.CategoryCount == 0) continue;
        GeoPoint point;
        const bool ok = line.find(',') != std::string_view::npos
                            ? CoordRecordToPoint(line, gridSize, point)
                            : GridCodeToPoint(line, gridSize, range, point);
        if (!ok) continue;
        const int k = state.CategoryCount;
        const float lon = float(point.Lon), lat = float(point.Lat);
        if (views.HorizonMap) PlottingH(state, categories, k, lon, lat);
        if (views.ProfileMap)
          PlottingV(state, categories, views, k, lon, lat, float(point.Elevation));
      } else {
        if (state.CategoryCount == MaxCategories) break;
        const int k = ++state.CategoryCount;
        const CategoryRow& row = categories[std::size_t(k)];
        Activate(row.H);
        Activate(row.S);
        Activate(row.W);
        state.LegendNames[std::size_t(k)] = bytes.toByteArray();
      }
    } catch (const std::exception&) {
      // A line that cannot be read is no record; the pass goes on without a message.
    }
  }
  if (views.RedrawLegend) views.RedrawLegend();
}

}  // namespace velna
