// The series of a chart: line series (map lines) and point series (plotted records).
// Points are kept in flat arrays; adding a point allocates only when an array grows.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart/axis.h"
#include "chart/mark.h"

namespace velna {

// Reserve step of the value lists, in points.
inline std::size_t TeeDefaultCapacity = 64000;

class Series {
 public:
  explicit Series(QString name) : name_(std::move(name)) {}
  virtual ~Series() = default;
  const QString& Name() const { return name_; }

  bool Active = true;  // an inactive series is not drawn

  // The axes that place the series' points (x on HorizAxis, y on VertAxis).
  AxisSide HorizAxis = AxisSide::Bottom;
  AxisSide VertAxis = AxisSide::Left;

  std::size_t Count() const { return x_.size(); }
  double X(std::size_t i) const { return x_[i]; }
  double Y(std::size_t i) const { return y_[i]; }
  Colour PointColor(std::size_t i) const { return colour_[i]; }
  // The values as arrays of Count() (for the drawing loops).
  const double* XValues() const { return x_.data(); }
  const double* YValues() const { return y_.data(); }

  void Clear();
  // Room for points more points than the series holds, so a caller that knows how many are
  // coming adds them without regrowing the lists.
  void Reserve(std::size_t points);

  // Changes whenever points are added or removed (the screen's cached picture of the map
  // lines is kept while it stays the same).
  std::uint64_t Revision() const { return revision_; }

 protected:
  void Add(double x, double y, Colour colour) {
    if (x_.size() == x_.capacity()) Grow();
    ++revision_;
    x_.push_back(x);
    y_.push_back(y);
    colour_.push_back(colour);
  }
  // Exchanges the value lists with other's; both revisions change.
  void SwapValues(Series& other) noexcept;
  std::uint64_t revision_ = 0;
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<Colour> colour_;

 private:
  void Grow();
  QString name_;
};

// A line from point to point in the order added; a null point breaks it.
class LineSeries : public Series {
 public:
  using Series::Series;

  void AddXY(double x, double y, Colour colour) {
    Add(x, y, colour);
    null_.push_back(false);
  }
  void AddNull();
  bool IsNull(std::size_t i) const { return null_[i]; }
  void Clear();
  // Exchanges the points (null points included) with other's; the pens and flags stay. Both
  // revisions change.
  void SwapPoints(LineSeries& other) noexcept;

  // Line pen: each segment is drawn in the colour of the point it runs to.
  int PenWidth = 1;
  bool PenMask = false;       // mask mode (AND with what lies beneath)
  bool PenSmallDots = false;  // every other pixel
  bool PointDots = false;     // also a one-pixel dot in the point's colour at every point

 private:
  std::vector<bool> null_;
};

// A mark at every point. The pointer (shape, size, colours) is the series' own; every point
// also carries a colour, in which the line-only shapes are drawn.
class PointSeries : public Series {
 public:
  using Series::Series;

  void AddXY(double x, double y, Colour colour) { Add(x, y, colour); }
  // Exchanges the points with other's (the pointers and flags stay); both revisions change.
  void SwapPoints(PointSeries& other) noexcept;

  PointerStyle Style = PointerStyle::Rectangle;
  int HorizSize = 3;  // half-size in pixels; the marks are square, so HorizSize is the one used
  int VertSize = 3;
  Colour FillColor = 0xFF0000;
  Colour RimColor = 0;
};

}  // namespace velna
