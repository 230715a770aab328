#include "chart/series.h"

#include <algorithm>

namespace velna {

void Series::Clear() {
  ++revision_;
  x_.clear();
  y_.clear();
  colour_.clear();
}

// The lists grow by at least a reserve step, and by half what they hold once that is more, so
// filling them with millions of points copies each point only a few times.
void Series::Grow() {
  const std::size_t capacity = x_.capacity();
  const std::size_t wanted = capacity + std::max(TeeDefaultCapacity, capacity / 2);
  x_.reserve(wanted);
  y_.reserve(wanted);
  colour_.reserve(wanted);
}

void Series::Reserve(std::size_t points) {
  const std::size_t wanted = x_.size() + points;
  x_.reserve(wanted);
  y_.reserve(wanted);
  colour_.reserve(wanted);
}

void Series::SwapValues(Series& other) noexcept {
  ++revision_;
  ++other.revision_;
  x_.swap(other.x_);
  y_.swap(other.y_);
  colour_.swap(other.colour_);
}

void PointSeries::SwapPoints(PointSeries& other) noexcept {
  SwapValues(other);
}

void LineSeries::SwapPoints(LineSeries& other) noexcept {
  SwapValues(other);
  null_.swap(other.null_);
}

void LineSeries::AddNull() {
  Add(0, 0, 0);
  null_.push_back(true);
}

void LineSeries::Clear() {
  Series::Clear();
  null_.clear();
}

}  // namespace velna
