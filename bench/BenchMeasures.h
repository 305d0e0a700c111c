#pragma once
// What the benchmarks print beside their rates: peak and current resident memory, time spent.
// Rates count the processor time of the process, not the clock, so that a machine shared with
// other builds gives the figures of one core to itself.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>

namespace nv::bench {

inline long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

inline long CurrentKb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

using TInstant = double;  // processor seconds of the process

inline TInstant Now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

inline double Seconds(TInstant since) {
  return Now() - since;
}

}  // namespace nv::bench
