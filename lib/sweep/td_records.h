#pragma once
// The text of a simulated record: one simulation's ground acceleration as a plain text file,
// readable by numpy.loadtxt and by site-response programs that take a time and an acceleration
// per line:
//
//   # tremo simulated ground acceleration
//   # program: tracesweep
//   # case: 1
//   # M: 6.5
//   # Rjb: 10
//   # Rrup: 10
//   # stress: 100
//   # kappa: 0.04
//   # simulation: 1 of 4
//   # seed: 123
//   # dt: 0.005
//   # npts: 8192
//   # units: cm/s^2
//   # columns: time(s) acceleration(cm/s^2)
//   0.000000 0.00000000e+00
//   ...
//
// Header numbers are the shortest decimals that read back as the float of the case; a data line
// is the time i*dt (six decimals, dt the header's decimal) and the acceleration to nine
// significant digits, which reads back as exactly the float the simulation computed.
#include <span>
#include <string>

namespace tremo {

// What the header of a record says about its case.
struct RecordCase {
  int number = 0;  // the case in the order of the run's loops, from 1
  float amag = 0, rjb = 0, rrup = 0, stress = 0, kappa = 0;
  int nsims = 0;
  float seed = 0;
};

// The name of the file of simulation isim of case `number`: case0001_sim0001.txt.
std::string record_file_name(int number, int isim);

// The text of one record file.
std::string record_text(const RecordCase& c, int isim, std::span<const float> acc, float dt);

}  // namespace tremo
