#pragma once
// Trms4osc tables (the WNA and ENA coefficient tables): the ratio of the rms duration
// of an oscillator response to the excitation duration, and the TD/RV ratios of PGA and PGV,
// as functions of magnitude and distance, interpolated bilinearly in magnitude and log10 distance.
//
// A magnitude or distance outside the table, or a table point without coefficients, is not an
// error: the routines return the `missing` marker the caller passes, with a message (a heading
// line and a line of values) for a magnitude or distance outside the duration table and for an
// empty point of a ratio table. The RV evaluation writes them on its warnings stream, where a
// run counts them by their heading after the first 20 (run/warning_sink.h).
#include <array>
#include <ostream>


#include "model/model.h"

namespace tremo {

// One 13 x 15 table of a Kw12OscPars group: [magnitude index][distance index].
using Kw12Table = std::array<std::array<float, 15>, 13>;

// Rms-to-excitation duration ratio at one table point, for x = oscillator period / excitation
// duration and damping ratio damp:
//   [c1 + c2 (1 - x^c3)/(1 + x^c3)] [1 + (c4/(two_pi damp)) (x/(1 + c5 x^c6))^c7].
float kw12osc_eval_eq(float x, float damp, float c1, float c2, float c3, float c4, float c5,
                      float c6, float c7, float two_pi);

// The duration ratio at magnitude amag and distance rmod (km): kw12osc_eval_eq at the four
// corners of the cell, interpolated bilinearly in log10 of the ratio. Returns `missing` outside
// the table (with the out-of-range lines on `console`) and, silently, when the lower-left corner
// has c1 = c2 = 0.
float drms_dex_f(float x, float amag, float rmod, float damp, float two_pi, float missing,
                 const Kw12OscPars& tables, std::ostream& console);

// The TD/RV ratio of `ratio_table` (tables.c[7] for PGA, tables.c[8] for PGV) at amag and rmod,
// interpolated bilinearly in the ratio itself. Returns `missing` silently outside the table, and
// with a console line when the lower-left corner of the cell holds 0.
float kw12_td_rv_for_pga_or_pgv_f(float amag, float rmod, float missing, const Kw12OscPars& tables,
                                  const Kw12Table& ratio_table, std::ostream& console);

}  // namespace tremo
