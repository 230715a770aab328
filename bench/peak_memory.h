// The process's largest resident size so far, for the benchmarks' memory counters.
#pragma once

#include <sys/resource.h>

inline double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}
