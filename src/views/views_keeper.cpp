/*
 * Holds a snapshot of the four charts, the sheet and the scroll position, taken in the
 * constructor, and writes it back in Restore. The points of the three map-line series are swapped
 * into private series instead of being copied, and only once KeepMapLines has run; a flag tells
 * Restore whether there are lines to give back. Two helper functions fix the order of charts and
 * series for both directions, so an array index means the same object on saving and on restoring.
 */
#include "views/views_keeper.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <iterator>

#include "chart/chart.h"
#include "chart/series.h"
#include "views/map_views.h"

namespace velna {

namespace {

std::array<Chart*, 4> ChartsOf(const MapViews& views) {
  return {views.Chart0, views.Chart1, views.Chart2, views.Chart3};
}

std::array<LineSeries*, 3> MapLinesOf(const MapViews& views) {
  return {views.SeriesH0, views.SeriesW0, views.SeriesS0};
}

}  // namespace

ViewsKeeper::ViewsKeeper(MapViews& views) : views_(views) {
  const std::array<Chart*, 4> charts = ChartsOf(views);
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const Chart& c = *charts[i];
    ChartLook& look = charts_[i];
    // isHidden is the widget's own flag. isVisible would also be false while a parent is hidden,
    // and the chart would then be restored as hidden.
    look.Hidden = c.isHidden();
    look.Geometry = c.geometry();
    look.Axes = {c.BottomAxis, c.LeftAxis, c.RightAxis, c.TopAxis};
    look.TitleText = c.TitleText;
    look.TitleVisible = c.TitleVisible;
    look.TitleFont = c.TitleFont;
    look.TitleColor = c.TitleColor;
    look.BackColor = c.BackColor;
    look.BackTransparent = c.BackTransparent;
    look.Margins = {c.MarginLeft, c.MarginTop, c.MarginRight, c.MarginBottom};
    look.MinMargins = {c.MinMarginLeft, c.MinMarginTop, c.MinMarginRight, c.MinMarginBottom};
    std::copy(std::begin(c.FixedAxisRoom), std::end(c.FixedAxisRoom), look.FixedAxisRoom.begin());
    look.AxesVisible = c.AxesVisible;
  }
  const QWidget* sheet = views.Sheet();
  sheetMinimum_ = sheet->minimumSize();
  sheetSize_ = sheet->size();
  if (const QScrollArea* area = views.ScrollArea()) {
    scrollX_ = area->horizontalScrollBar()->value();
    scrollY_ = area->verticalScrollBar()->value();
  }
}

// Defined here, where LineSeries is a complete type: the unique_ptr members need that to delete
// it, and the header only declares the class.
ViewsKeeper::~ViewsKeeper() = default;

void ViewsKeeper::KeepMapLines() {
  // A second call would replace the kept points with whatever has been read since, and the first
  // set would be lost.
  if (linesKept_) return;
  const std::array<LineSeries*, 3> series = MapLinesOf(views_);
  for (std::size_t i = 0; i < series.size(); ++i) {
    LineSeries& s = *series[i];
    LinesLook& look = lines_[i];
    look.Points = std::make_unique<LineSeries>(QString());
    look.Points->SwapPoints(s);
    look.Active = s.Active;
    look.PenWidth = s.PenWidth;
    look.PenMask = s.PenMask;
    look.PenSmallDots = s.PenSmallDots;
    look.PointDots = s.PointDots;
  }
  linesKept_ = true;
}

void ViewsKeeper::Restore() {
  const std::array<Chart*, 4> charts = ChartsOf(views_);
  for (std::size_t i = 0; i < charts.size(); ++i) {
    Chart& c = *charts[i];
    const ChartLook& look = charts_[i];
    c.setGeometry(look.Geometry);
    if (c.isHidden() != look.Hidden) c.setVisible(!look.Hidden);
    c.BottomAxis = look.Axes[0];
    c.LeftAxis = look.Axes[1];
    c.RightAxis = look.Axes[2];
    c.TopAxis = look.Axes[3];
    c.TitleText = look.TitleText;
    c.TitleVisible = look.TitleVisible;
    c.TitleFont = look.TitleFont;
    c.TitleColor = look.TitleColor;
    c.BackColor = look.BackColor;
    c.BackTransparent = look.BackTransparent;
    c.MarginLeft = look.Margins[0];
    c.MarginTop = look.Margins[1];
    c.MarginRight = look.Margins[2];
    c.MarginBottom = look.Margins[3];
    c.MinMarginLeft = look.MinMargins[0];
    c.MinMarginTop = look.MinMargins[1];
    c.MinMarginRight = look.MinMargins[2];
    c.MinMarginBottom = look.MinMargins[3];
    std::copy(look.FixedAxisRoom.begin(), look.FixedAxisRoom.end(), std::begin(c.FixedAxisRoom));
    c.AxesVisible = look.AxesVisible;
  }
  // Works by exchange, so it is meant to run once: a second Restore would swap the points back
  // again.
  if (linesKept_) {
    const std::array<LineSeries*, 3> series = MapLinesOf(views_);
    for (std::size_t i = 0; i < series.size(); ++i) {
      LineSeries& s = *series[i];
      const LinesLook& look = lines_[i];
      // The lines read before the cancel go with the keeper.
      s.SwapPoints(*look.Points);
      s.Active = look.Active;
      s.PenWidth = look.PenWidth;
      s.PenMask = look.PenMask;
      s.PenSmallDots = look.PenSmallDots;
      s.PointDots = look.PointDots;
    }
  }
  // The extent first: the scroll bars' ranges follow the sheet's size. A window made larger
  // while the build ran still gets a sheet that fills it.
  QWidget* sheet = views_.Sheet();
  QScrollArea* area = views_.ScrollArea();
  sheet->setMinimumSize(sheetMinimum_);
  // Takes the larger of each dimension: a kept sheet of 800 x 600 in a viewport of 1000 x 500
  // becomes 1000 x 600.
  sheet->resize(area ? sheetSize_.expandedTo(area->viewport()->size()) : sheetSize_);
  if (area) {
    // setValue clamps to the bar's present range, so on a sheet still too small the kept position
    // would be cut short.
    area->horizontalScrollBar()->setValue(scrollX_);
    area->verticalScrollBar()->setValue(scrollY_);
  }
  for (Chart* c : charts) c->update();
}

}  // namespace velna
