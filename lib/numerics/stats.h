#pragma once
// Small statistics of simulation results and the elapsed time between two clock texts.
#include <string_view>

namespace tremo {

// Minimum and maximum of a(nstart), a(nstart+stride), ... up to a(nstop), with 1-based
// indices as in the tables of the model (a[nstart-1] is a(nstart)).
void mnmax(const float* a, int nstart, int nstop, int stride, float& vmin, float& vmax);

// Mean and standard deviation of y[0..n-1]. kind 1: arithmetic (sd 0 for n = 1); any other
// kind: geometric, from log10 values, avg = 10^mean and sd = 10^sigma as a factor (1 for n = 1).
void avg_std(const float* y, int n, float& avg, float& sd, int kind);

// Seconds from time_start to time_stop, both clock texts "hhmmss.sss". No correction for a
// run that passes midnight.
float time_diff(std::string_view time_start, std::string_view time_stop);

}  // namespace tremo
