/*
 * Builds the names and the full text of simulated record files in memory; writing them is left to
 * the caller. Both layouts share the shortest-decimal helper for header numbers and then format
 * the samples one by one into a small stack buffer. The plain layout keeps the acceleration as
 * given, while AT2 converts each sample to g.
 */
#include "sweep/td_records.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "model/model_math.h"

namespace tremo {
namespace {

// The shortest decimal that reads back as v.
std::string shortest(float v) {
  // A float's shortest form is far below 32 characters, so the result's error code is not
  // examined. to_chars writes no terminator; the end comes from r.ptr.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string record_file_name(int number, int isim, RecordFormat format) {
  char buf[64];
  // Four digits is a minimum width: case 12345 gives case12345, so names sort in numeric order
  // only up to 9999.
  std::snprintf(buf, sizeof buf, "case%04d_sim%04d.%s", number, isim,
                format == RecordFormat::at2 ? "AT2" : "txt");
  return buf;
}

float record_in_g(float acc) {
  return static_cast<float>(static_cast<double>(acc) * static_cast<double>(kOneOverG));
}

std::string record_text(const RecordCase& c, int isim, std::span<const float> acc, float dt) {
  std::string t;
  t.reserve(32 * acc.size() + 512);
  t += "# tremo simulated ground acceleration\n";
  t += "# program: tracesweep\n";
  t += "# case: " + std::to_string(c.number) + "\n";
  t += "# M: " + shortest(c.amag) + "\n";
  t += "# Rjb: " + shortest(c.rjb) + "\n";
  t += "# Rrup: " + shortest(c.rrup) + "\n";
  t += "# stress: " + shortest(c.stress) + "\n";
  t += "# kappa: " + shortest(c.kappa) + "\n";
  t += "# simulation: " + std::to_string(isim) + " of " + std::to_string(c.nsims) + "\n";
  t += "# seed: " + shortest(c.seed) + "\n";
  t += "# dt: " + shortest(dt) + "\n";
  t += "# npts: " + std::to_string(acc.size()) + "\n";
  t += "# units: cm/s^2\n";
  t += "# columns: time(s) acceleration(cm/s^2)\n";
  // The times are multiples of the step as the header writes it (0.005, not the float
  // 0.004999999888), so that a reader taking the step from two times finds the header's.
  const double step = std::strtod(shortest(dt).c_str(), nullptr);
  char line[64];
  for (std::size_t i = 0; i < acc.size(); ++i) {
    // Multiplying by the index, instead of adding the step each time, keeps rounding errors from
    // building up along the record.
    const double time = static_cast<double>(i) * step;
    const int n = std::snprintf(line, sizeof line, "%.6f %.8e\n", time,
                                static_cast<double>(acc[i]));
    t.append(line, static_cast<std::size_t>(n));
  }
  return t;
}

std::string record_at2_text(const RecordCase& c, int isim, std::span<const float> acc, float dt) {
  std::string t;
  // Each value takes 16 characters and every fifth adds a line end; the rest is room for the
  // header.
  t.reserve(17 * acc.size() + acc.size() / 5 + 512);
  t += "TREMO SIMULATED GROUND ACCELERATION, PEER AT2 LAYOUT\n";
  t += "tracesweep case " + std::to_string(c.number) + ", simulation " + std::to_string(isim) +
       " of " + std::to_string(c.nsims) + ": M " + shortest(c.amag) + ", Rjb " +
       shortest(c.rjb) + " km, Rrup " + shortest(c.rrup) + " km, stress " + shortest(c.stress) +
       " bars, kappa " + shortest(c.kappa) + " s, seed " + shortest(c.seed) + "\n";
  t += "ACCELERATION TIME SERIES IN UNITS OF G\n";
  char line[96];
  int n = std::snprintf(line, sizeof line, "NPTS= %7zu, DT= %s SEC\n", acc.size(),
                        shortest(dt).c_str());
  t.append(line, static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < acc.size(); ++i) {
    // The longest usual value, such as -1.25846021E-05, has 15 characters, so a width of 16 leaves
    // a blank between neighbours.
    n = std::snprintf(line, sizeof line, "%16.8E", static_cast<double>(record_in_g(acc[i])));
    t.append(line, static_cast<std::size_t>(n));
    // Seven samples break after the fifth and the seventh; with ten, both tests hold at the last
    // one and still add a single line end.
    if (i % 5 == 4 || i + 1 == acc.size()) t += '\n';
  }
  return t;
}

}  // namespace tremo
