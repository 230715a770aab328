// What a map build changes in the views, held while the build runs so that a cancelled build
// can put the views back as they were: the window then looks exactly as before the build.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <memory>

#include "chart/axis.h"
#include "chart/mark.h"

namespace velna {

class LineSeries;
class MapViews;

// Takes the layout when made: each chart shown or hidden, its place on the sheet, its axes,
// title and margins; the sheet's extent and the scroll position. KeepMapLines swaps the
// points of the three map-line series aside (with their pens), leaving them empty for the
// base map about to be read: nothing is copied. Restore puts all of it back and asks every
// chart to repaint. Without Restore the keeper only frees what it holds. The category series
// are not its part (data's CategorySeriesKeeper holds them).
class ViewsKeeper {
 public:
  explicit ViewsKeeper(MapViews& views);
  ~ViewsKeeper();
  ViewsKeeper(const ViewsKeeper&) = delete;
  ViewsKeeper& operator=(const ViewsKeeper&) = delete;

  void KeepMapLines();
  void Restore();

 private:
  // The fields of a chart a build may set (and the few beside them that stay, so the keeper
  // need not follow which of them the layout code touches).
  struct ChartLook {
    bool Hidden = true;
    QRect Geometry;
    std::array<Axis, 4> Axes;  // bottom, left, right, top
    QString TitleText;
    bool TitleVisible = true;
    QFont TitleFont;
    Colour TitleColor = 0;
    Colour BackColor = 0;
    bool BackTransparent = false;
    std::array<int, 4> Margins{};     // left, top, right, bottom (per cent)
    std::array<int, 4> MinMargins{};  // left, top, right, bottom (pixels)
    std::array<int, 4> FixedAxisRoom{};
    bool AxesVisible = true;
  };
  struct LinesLook {
    std::unique_ptr<LineSeries> Points;  // the points swapped aside
    bool Active = true;
    int PenWidth = 1;
    bool PenMask = false;
    bool PenSmallDots = false;
    bool PointDots = false;
  };

  MapViews& views_;
  std::array<ChartLook, 4> charts_;  // Chart0..Chart3
  QSize sheetMinimum_;
  QSize sheetSize_;
  int scrollX_ = 0;
  int scrollY_ = 0;
  bool linesKept_ = false;
  std::array<LinesLook, 3> lines_;  // SeriesH0, SeriesW0, SeriesS0
};

}  // namespace velna
