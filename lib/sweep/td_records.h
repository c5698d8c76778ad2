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
//
// The same record in the PEER AT2 layout that engineering tools load (case0001_sim0001.AT2):
// four header lines, the fourth "NPTS=   8192, DT= 0.005 SEC", then the acceleration in g, five
// values a line:
//
//   TREMO SIMULATED GROUND ACCELERATION, PEER AT2 LAYOUT
//   tracesweep case 1, simulation 1 of 4: M 6.5, Rjb 10 km, Rrup 10 km, stress 100 bars, kappa 0.04 s, seed 123
//   ACCELERATION TIME SERIES IN UNITS OF G
//   NPTS=   8192, DT= 0.005 SEC
//     0.00000000E+00 -1.25846021E-05 ...
//
// A value in g is the float of acc * 0.001019368 (1/981, the g of the column files), written to
// nine significant digits, so that it reads back as exactly that float.
#include <span>
#include <string>

namespace tremo {

// The layout of the record files: plain text (time and acceleration in cm/s^2 per line) or
// PEER AT2 (acceleration in g, five values a line).
enum class RecordFormat { text, at2 };

// What the header of a record says about its case.
struct RecordCase {
  int number = 0;  // the case in the order of the run's loops, from 1
  float amag = 0, rjb = 0, rrup = 0, stress = 0, kappa = 0;
  int nsims = 0;
  float seed = 0;
};

// The name of the file of simulation isim of case `number`: case0001_sim0001.txt (text) or
// case0001_sim0001.AT2.
std::string record_file_name(int number, int isim, RecordFormat format = RecordFormat::text);

// The text of one record file in the plain text layout.
std::string record_text(const RecordCase& c, int isim, std::span<const float> acc, float dt);

// The text of one record file in the PEER AT2 layout.
std::string record_at2_text(const RecordCase& c, int isim, std::span<const float> acc, float dt);

// A sample of an AT2 record (g) from the acceleration (cm/s^2).
float record_in_g(float acc);

}  // namespace tremo
