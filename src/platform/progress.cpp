/*
 * Passes a working loop's counts on to a Progress and turns its refusal to go on into a
 * WorkCancelled exception.
 */
#include "platform/progress.h"

#include <limits>

namespace velna {

ProgressStep::ProgressStep(Progress* progress, const QString& step, std::int64_t total,
                           std::int64_t interval)
    : progress_(progress),
      interval_(interval > 0 ? interval : 1),
      next_(progress ? 0 : std::numeric_limits<std::int64_t>::max()) {
  if (progress_) progress_->Begin(step, total);
}

void ProgressStep::Report(std::int64_t done) {
  if (!progress_) return;
  last_ = done;
  // With an interval of 100, a report at 250 makes 350 the next one due.
  next_ = done + interval_;
  if (!progress_->Advance(done)) throw WorkCancelled();
}

}  // namespace velna
