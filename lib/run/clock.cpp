/*
 * Reads the system's clocks and formats a reading; the functions share no state.
 */
#include "run/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tremo {

ClockReading clock_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Taking off the whole seconds leaves the part below one second: 12.345 s gives 345.
  const auto millis =
      duration_cast<milliseconds>(now - system_clock::from_time_t(seconds)).count();
  std::tm local{};
  localtime_r(&seconds, &local);
  // std::tm counts years from 1900 and months from 0.
  return ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min,         local.tm_sec,     static_cast<int>(millis)};
}

std::string time_hhmmss(const ClockReading& reading) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d.%03d", reading.hour, reading.minute,
                reading.second, reading.millisecond);
  return text;
}

// The time of all threads is summed, so it can grow faster than the wall clock.
double processor_seconds() {
  std::timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1.0e-9 * static_cast<double>(ts.tv_nsec);
}

}  // namespace tremo
