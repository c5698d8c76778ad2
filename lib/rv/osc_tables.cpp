/*
 * Both table lookups follow the same path: locate_cell places the magnitude and log10 distance in
 * a cell, the caller's missing marker is returned if there is no such cell or its lower corner is
 * empty, and otherwise bilinear blends four corner values. The duration lookup computes those
 * values from the fitted formula and blends their logarithms, while the TD/RV lookup blends stored
 * ratios directly. Nothing is kept between calls, and messages go to the stream passed in.
 */
#include "rv/osc_tables.h"

#include <cmath>
#include <span>

#include "model/model_math.h"
#include "textio/list_directed.h"
#include "numerics/numerics.h"

namespace tremo {

float kw12osc_eval_eq(float x, float damp, float c1, float c2, float c3, float c4, float c5,
                      float c6, float c7, float two_pi) {
  const double xc3 = rpow(x, c3);
  // At x = 1 the fraction is 0 and this part is exactly c1; for positive c3 it tends to c1 + c2 as
  // x goes to 0 and to c1 - c2 as x grows.
  const double duration_part = c1 + c2 * (1.0 - xc3) / (1.0 + xc3);
  const double u = x / (1.0 + c5 * rpow(x, c6));
  const double damping_part = 1.0 + (c4 / (static_cast<double>(two_pi) * damp)) * rpow(u, c7);
  return static_cast<float>(duration_part * damping_part);
}

namespace {

// The cell of the table holding (amag, log10 rmod): 1-based lower indices j (magnitude) and k
// (distance) and the fractional positions L and M inside it. A value equal to the last entry
// falls in the last cell; j = 0 or j = count means outside the table (likewise k).
struct Cell {
  int j = 0, k = 0;
  float logr = 0;
  // Test these before using wl or wm, which stay 0 for a coordinate outside the table.
  bool m_in = false, r_in = false;
  float wl = 0, wm = 0;
};

Cell locate_cell(const Kw12OscPars& t, float amag, float rmod) {
  Cell c;
  c.logr = static_cast<float>(std::log10(static_cast<double>(rmod)));
  c.j = locate(std::span<const float>(t.m4kw12osc), t.nm4kw12osc, amag);
  c.k = locate(std::span<const float>(t.logr4kw12osc), t.nr4kw12osc, c.logr);
  c.m_in = c.j != 0 && c.j != t.nm4kw12osc;
  c.r_in = c.k != 0 && c.k != t.nr4kw12osc;
  if (c.m_in) {
    // j is 1-based, so the cell's ends are entries j - 1 and j of the array: between entries 5 and
    // 6, amag 5.5 gives wl = 0.5.
    const double m0 = t.m4kw12osc[c.j - 1], m1 = t.m4kw12osc[c.j];
    c.wl = static_cast<float>((amag - m0) / (m1 - m0));
  }
  if (c.r_in) {
    const double r0 = t.logr4kw12osc[c.k - 1], r1 = t.logr4kw12osc[c.k];
    c.wm = static_cast<float>((c.logr - r0) / (r1 - r0));
  }
  return c;
}

// Bilinear interpolation of the corner values v00 = (j, k), v10 = (j+1, k), v11 = (j+1, k+1),
// v01 = (j, k+1).
float bilinear(const Cell& c, double v00, double v10, double v11, double v01) {
  // The weights sum to 1: l = 0.25 and m = 0.5 give 0.375, 0.125, 0.125 and 0.375 in argument
  // order.
  const double l = c.wl, m = c.wm;
  return static_cast<float>((1.0 - l) * (1.0 - m) * v00 + l * (1.0 - m) * v10 + l * m * v11 +
                            (1.0 - l) * m * v01);
}

}  // namespace

float drms_dex_f(float x, float amag, float rmod, float damp, float two_pi, float missing,
                 const Kw12OscPars& tables, std::ostream& console) {
  const Cell cell = locate_cell(tables, amag, rmod);
  // Magnitude is tested first, so a case outside in both coordinates reports only the magnitude.
  if (!cell.m_in) {
    console << " In drms_dex_f, m is out of range: m, j,  m4kw12osc = \n";
    write_free(console, amag, cell.j, std::span<const float>(tables.m4kw12osc));
    return missing;
  }
  if (!cell.r_in) {
    console << " In drms_dex_f, logr is out of range: r, logr, k,  logr4kw12osc = \n";
    write_free(console, rmod, cell.logr, cell.k, std::span<const float>(tables.logr4kw12osc));
    return missing;
  }
  const int j = cell.j - 1, k = cell.k - 1;  // 0-based lower corner
  const auto& c = tables.c;
  // With c1 = c2 = 0 the formula gives 0, which has no finite logarithm, so this test must precede
  // the interpolation.
  if (c[0][j][k] == 0.0f && c[1][j][k] == 0.0f) return missing;
  auto log_ratio_at = [&](int jj, int kk) {
    const float ratio = kw12osc_eval_eq(x, damp, c[0][jj][kk], c[1][jj][kk], c[2][jj][kk],
                                        c[3][jj][kk], c[4][jj][kk], c[5][jj][kk], c[6][jj][kk],
                                        two_pi);
    return static_cast<float>(std::log10(static_cast<double>(ratio)));
  };
  // Blending logarithms gives a geometric mean: halfway between ratios 1 and 4 the result is 2,
  // not 2.5.
  const float log_ratio = bilinear(cell, log_ratio_at(j, k), log_ratio_at(j + 1, k),
                                   log_ratio_at(j + 1, k + 1), log_ratio_at(j, k + 1));
  return static_cast<float>(pow10r(log_ratio));
}

float kw12_td_rv_for_pga_or_pgv_f(float amag, float rmod, float missing, const Kw12OscPars& tables,
                                  const Kw12Table& ratio_table, std::ostream& console) {
  const Cell cell = locate_cell(tables, amag, rmod);
  if (!cell.m_in || !cell.r_in) return missing;
  // Indexing is 0-based here, but the message below prints the 1-based cell.j and cell.k: a
  // printed j of 3 is row 2.
  const int j = cell.j - 1, k = cell.k - 1;
  const float at_corner = ratio_table[j][k];
  if (at_corner == 0.0f) {
    console << " For M, R, j, k, kw12_td_rv(j,k), kw12_td_rv_for_pga_or_pgv_f = \n";
    write_free(console, amag, rmod, cell.j, cell.k, at_corner, missing);
    return missing;
  }
  return bilinear(cell, ratio_table[j][k], ratio_table[j + 1][k], ratio_table[j + 1][k + 1],
                  ratio_table[j][k + 1]);
}

}  // namespace tremo
