#pragma once
// Wall clock (local date and time of day with milliseconds) and processor time of the process.
#include <string>

namespace tremo {

struct ClockReading {
  int year, month, day, hour, minute, second, millisecond;
};

// The local date and time of day now.
ClockReading clock_now();

// The time of day of a reading as "hhmmss.sss" (the form time_diff reads).
std::string time_hhmmss(const ClockReading& reading);

// Processor time used by the process so far, in seconds.
double processor_seconds();

}  // namespace tremo
