#include "chart/series.h"

namespace velna {

namespace {

// Grow a value list by whole reserve steps, so adding points reallocates rarely.
template <typename T>
void Reserve(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(v.capacity() + TeeDefaultCapacity);
}

}  // namespace

void Series::Clear() {
  x_.clear();
  y_.clear();
  colour_.clear();
}

void Series::ReservePoints(std::size_t points) {
  x_.reserve(points);
  y_.reserve(points);
  colour_.reserve(points);
}

void Series::Add(double x, double y, Colour colour) {
  Reserve(x_);
  Reserve(y_);
  Reserve(colour_);
  x_.push_back(x);
  y_.push_back(y);
  colour_.push_back(colour);
}

void LineSeries::AddNull() {
  Add(0, 0, 0);
  null_.push_back(true);
}

void LineSeries::ReservePoints(std::size_t points) {
  Series::ReservePoints(points);
  null_.reserve(points);
}

void LineSeries::Clear() {
  Series::Clear();
  null_.clear();
}

}  // namespace velna
