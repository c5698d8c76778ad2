/*
 * Lays out the results of one simulated case as rows of column values. Each row starts as a
 * MotionValues filled by the PGV, PGA or period function, and line_values then merges it with the
 * case's own parameters, which repeat on every row. Motions that a kind of line does not have keep
 * the missing value they were initialised with.
 */
#include "sweep/td_case.h"

#include <cmath>

#include "model/model_math.h"
#include "model/path.h"
#include "sweep/rv_case.h"

namespace tremo {
namespace {

// The motions of one line (long-layout columns 13-16, 22-25, 29-32, 36-38).
struct MotionValues {
  float t = 0, f = 0;
  // These defaults are what a line shows for a motion its function never sets, so a new field
  // needs a missing value here too.
  float psa_cgs = kMissingCgs, psa_g = kMissingCgs, psv = kMissingCgs, sd = kMissingCgs;
  float psagm_cgs = kMissingCgs, psagm_g = kMissingCgs, psvgm = kMissingCgs, sdgm = kMissingCgs;
  float sd_am_sdev = kMissingCgs, sd_gm_fctr = kMissingCgs;
  float log_psa_cgs = kMissingCgs, log_psa_g = kMissingCgs;
  float gmim_g = 0, gmim_cgs = 0;
  float q = kMissingQ;
};

float product(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }
float quotient(float a, float b) { return static_cast<float>(static_cast<double>(a) / b); }
float in_g(float a) { return product(a, kOneOverG); }
// Multiplies all three factors in double and rounds once, so psa_g does not inherit the rounding
// of psa_cgs and may differ in the last digit from a conversion of that column.
float in_g(float a, float b) {
  return static_cast<float>(static_cast<double>(a) * b * static_cast<double>(kOneOverG));
}

// log10 of the acceleration in cgs and in g; both missing when the acceleration is not positive.
void set_logs(MotionValues& v) {
  // Guards log10 against zero and negative input. Only the cgs value is tested, as psa_g is the
  // same motion times a constant.
  if (v.psa_cgs > 0.0f) {
    v.log_psa_cgs = static_cast<float>(std::log10(static_cast<double>(v.psa_cgs)));
    v.log_psa_g = static_cast<float>(std::log10(static_cast<double>(v.psa_g)));
  }
}

MotionValues pgv_values(const TdResults& r) {
  MotionValues v;
  v.t = v.f = -1.0f;
  v.psv = r.pgv_am;
  v.psvgm = r.pgv_gm;
  // On this line both gmim columns carry the same velocity, with no conversion to g.
  v.gmim_g = v.gmim_cgs = r.pgv_am;
  return v;
}

MotionValues pga_values(const TdResults& r) {
  MotionValues v;
  v.t = 0.0f;
  v.f = 999.99f;
  v.psa_cgs = r.pga_am;
  v.psa_g = in_g(r.pga_am);
  v.psagm_cgs = r.pga_gm;
  v.psagm_g = in_g(r.pga_gm);
  // Must follow the two psa assignments, since it reads both.
  set_logs(v);
  v.gmim_g = v.psa_g;
  v.gmim_cgs = v.psa_cgs;
  return v;
}

// Period j: PSA = omega*PSV and SD = PSV/omega with omega = 2 pi/period in single precision.
MotionValues period_values(const PreparedCase& p, const TdResults& r, float per, std::size_t j) {
  MotionValues v;
  // The period must not be zero, as it divides here and in the frequency. A period of 0.5 gives
  // omega 12.566 and f 2; a psv of 10 then gives a psa of 125.66 and an sd of 0.796.
  const float omega = quotient(kTwoPi, per);
  v.t = per;
  v.f = quotient(1.0f, per);
  v.psa_cgs = product(omega, r.psv_am[j]);
  v.psa_g = in_g(omega, r.psv_am[j]);
  v.psv = r.psv_am[j];
  v.sd = quotient(r.psv_am[j], omega);
  v.psagm_cgs = product(omega, r.psv_gm[j]);
  v.psagm_g = in_g(omega, r.psv_gm[j]);
  v.psvgm = r.psv_gm[j];
  v.sdgm = quotient(r.psv_gm[j], omega);
  v.sd_am_sdev = quotient(r.psv_am_sdev[j], omega);
  v.sd_gm_fctr = r.psv_gm_fctr[j];
  set_logs(v);
  v.gmim_g = v.psa_g;
  v.gmim_cgs = v.psa_cgs;
  v.q = q_(p, v.f);
  return v;
}

TdLineValues line_values(const Model& model, const PreparedCase& p, const TdResults& r,
                         const MotionValues& v) {
  using namespace td_column;
  const MagDist& md = p.c.magdist;
  // Filled by column name, so the order of these assignments does not matter, but each enumerator
  // needs one: an entry left out would keep its default value.
  TdLineValues l;
  l[damp] = p.c.damp;
  l[t] = v.t;
  l[f] = v.f;
  l[m] = md.amag;
  l[rjb] = md.rjb;
  l[h] = md.h4rjb2rrup;
  l[rrup] = md.rrup;
  l[f_ff] = md.f_ff;
  l[rps] = md.rmod;
  l[k0] = p.c.akappa;
  l[numsource] = model.source_shape_params.numsource;
  l[stress] = p.source.stress.stress;
  l[psa_cgs] = v.psa_cgs;
  l[psa_g] = v.psa_g;
  l[psv] = v.psv;
  l[sd] = v.sd;
  l[fa] = p.source.fa;
  l[fb] = p.source.fb;
  l[arias] = r.arias_am;
  l[dur_75_05] = r.dur_75_05_am;
  l[dur_95_05] = r.dur_95_05_am;
  l[psagm_cgs] = v.psagm_cgs;
  l[psagm_g] = v.psagm_g;
  l[psvgm] = v.psvgm;
  l[sdgm] = v.sdgm;
  l[ariasgm] = r.arias_gm;
  l[dur_75_05gm] = r.dur_75_05_gm;
  l[dur_95_05gm] = r.dur_95_05_gm;
  l[sd_am_sdev] = v.sd_am_sdev;
  l[sd_gm_fctr] = v.sd_gm_fctr;
  l[log_psa_cgs] = v.log_psa_cgs;
  l[log_psa_g] = v.log_psa_g;
  l[dur_source] = r.dur_source;
  l[dur_path] = r.dur_path;
  l[durex] = r.durex;
  l[gmim_g] = v.gmim_g;
  l[gmim_cgs] = v.gmim_cgs;
  l[q] = v.q;
  return l;
}

}  // namespace

std::vector<TdLineValues> td_case_values(const Model& model, const PreparedCase& p,
                                         const TdResults& r, std::span<const float> per) {
  std::vector<TdLineValues> rows;
  rows.reserve(per.size() + 2);
  rows.push_back(line_values(model, p, r, pgv_values(r)));
  rows.push_back(line_values(model, p, r, pga_values(r)));
  // The index pairs per[j] with r.psv_am[j] and its companions, so those need at least as many
  // entries as per. Period j lands in rows[j + 2], after PGV and PGA.
  for (std::size_t j = 0; j < per.size(); ++j) {
    rows.push_back(line_values(model, p, r, period_values(p, r, per[j], j)));
  }
  return rows;
}

}  // namespace tremo
