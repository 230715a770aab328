/*
 * Rebuilds the points of the category series from the text lines of the record store in one pass.
 * PlotOnMap clears the old plot, then walks the lines in order, with state.CategoryCount serving
 * both as the number of headers met so far and as the index of the category that receives the next
 * record. A header activates its series and stores its legend name; a record is converted to a
 * point and handed to PlottingH and PlottingV, which apply the mark before adding it. Lines that
 * are turned away are gathered in a report, delivered after the legend callback.
 */
#include "data/plotting.h"

#include <cmath>
#include <exception>
#include <limits>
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

// A tab, a sign or the lead byte of a multibyte character is not a record start, so a longer line
// beginning with one opens a category.
inline bool IsRecordStart(char c) {
  return c == ' ' || (c >= '0' && c <= '9');
}

}  // namespace

bool IsCategoryHeader(QByteArrayView line) {
  // The length test comes first and also keeps front() from being called on an empty line.
  return line.size() > 5 && !IsRecordStart(line.front());
}

qsizetype CategoryHeaderLine(const RecordStore& store, int k) {
  if (k < 1 || k > MaxCategories) return -1;
  int seen = 0;
  for (qsizetype i = 0; i < store.Count(); ++i) {
    // The count rises only on header lines, because && stops before ++seen on others. With headers
    // at indexes 0 and 4, k = 2 returns 4.
    if (IsCategoryHeader(store.Line(i)) && ++seen == k) return i;
  }
  return -1;
}

// k is used as an index unchecked, so the caller must pass a valid category.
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
  // Zero still plots; a negative elevation leaves both profiles without a point.
  if (elevation < 0) return;
  if (!views.ProfileMap) return;
  const CategoryMark& mark = state.CategoryMarks[std::size_t(k)];
  if (PointSeries* w = categories[std::size_t(k)].W) {
    SetPointer(*w, mark);
    w->AddXY(double(lon), double(elevation), mark.RimColor);
  }
  if (PointSeries* s = categories[std::size_t(k)].S) {
    SetPointer(*s, mark);
    // For longitude 139.5, latitude 35.5 and elevation 800, the point is (800, 35.5) with the
    // horizontal map and (35.5, 800) without it.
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
  // PlotOnMap relies on this zero: its first header must become category 1.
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

  RecordReport report;
  const auto skip = [&report](qsizetype line, SkipReason reason, RecordFault fault) {
    report.Skipped.push_back(SkippedLine{line, reason, fault});
  };
  // CategoryCount stays at six after a further header, so without this flag the records below that
  // header would land in category 6.
  bool pastSixth = false;
  const qsizetype n = store.Count();
  for (qsizetype i = 0; i < n; ++i) {
    const QByteArrayView bytes = store.Line(i);
    // These lines leave before the report is touched, so blank lines are not listed as skipped.
    if (bytes.size() <= 5) continue;
    const std::string_view line(bytes.data(), std::size_t(bytes.size()));
    const bool record = !IsCategoryHeader(bytes);
    // From a seventh header on nothing plots; the lines are still reported.
    if (pastSixth) {
      skip(i, SkipReason::AfterSixthCategory, RecordFault::None);
      continue;
    }
    if (!record) {
      if (state.CategoryCount == MaxCategories) {
        pastSixth = true;
        skip(i, SkipReason::AfterSixthCategory, RecordFault::None);
        continue;
      }
      const int k = ++state.CategoryCount;
      const CategoryRow& row = categories[std::size_t(k)];
      Activate(row.H);
      Activate(row.S);
      Activate(row.W);
      // The view points at the store's bytes; the legend name needs its own copy to outlast later
      // edits.
      state.LegendNames[std::size_t(k)] = bytes.toByteArray();
      continue;
    }
    // Records before the first header belong to no category.
    if (state.CategoryCount == 0) {
      skip(i, SkipReason::NoCategoryYet, RecordFault::None);
      continue;
    }
    RecordFault fault = RecordFault::None;
    GeoPoint point;
    bool ok;
    if (line.find(',') != std::string_view::npos) {
      // Read without raising: a field that does not convert is only reported.
      ok = TryCoordRecordToPoint(line, gridSize, point, fault);
    } else {
      // The one intended catch: a code that does not convert skips its line. The elevation
      // is written first, so a NaN left there tells the elevation code was the bad part.
      point.Elevation = std::numeric_limits<double>::quiet_NaN();
      try {
        ok = GridCodeToPoint(line, gridSize, range, point, &fault);
      } catch (const std::exception&) {
        ok = false;
        fault = std::isnan(point.Elevation) ? RecordFault::BadElevationCode : RecordFault::BadCode;
      }
    }
    if (!ok) {
      skip(i, SkipReason::Record, fault);
      continue;
    }
    const int k = state.CategoryCount;
    // Counts every converted record, even when its view is off or its elevation keeps it out of
    // the profiles.
    ++report.Plotted[std::size_t(k)];
    const float lon = float(point.Lon), lat = float(point.Lat);
    if (views.HorizonMap) PlottingH(state, categories, k, lon, lat);
    if (views.ProfileMap) PlottingV(state, categories, views, k, lon, lat, float(point.Elevation));
  }
  if (views.RedrawLegend) views.RedrawLegend();
  if (views.Reported) views.Reported(report);
}

}  // namespace velna
