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

void LineSeries::AddNull() {
  Add(0, 0, 0);
  null_.push_back(true);
}

void LineSeries::Clear() {
  Series::Clear();
  null_.clear();
}

}  // namespace velna
