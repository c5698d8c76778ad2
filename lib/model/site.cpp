#include "model/site.h"

#include <algorithm>
#include <cmath>

#include "model/model_math.h"
#include "model/path.h"
#include "numerics/numerics.h"
#include "run/stop.h"

namespace tremo {

namespace {

bool non_decreasing(int n, std::span<const float> x) {
  for (int i = 0; i + 1 < n; ++i) {
    if (!(x[i] <= x[i + 1])) return false;
  }
  return true;
}

// Segment j (1-based) with famp(j) <= f < famp(j+1), for famp(1) < f < famp(namps). In a
// non-decreasing table that segment is unique and is what the bisection of locate finds, so the
// last segment and the next one are tried first.
int amp_segment(float f, int namps, std::span<const float> famp, AmpTableCursor& cursor) {
  using Order = AmpTableCursor::Order;
  const int j = cursor.j;
  if (j >= 1) {
    if (cursor.order == Order::unknown) {
      cursor.order = non_decreasing(namps, famp) ? Order::non_decreasing : Order::other;
    }
    if (cursor.order == Order::non_decreasing) {
      if (famp[j - 1] <= f && f < famp[j]) return j;
      if (j + 1 < namps && famp[j] <= f && f < famp[j + 1]) return j + 1;
    }
  }
  return locate(famp, namps, f);
}

}  // namespace

float crustal_amp_factor(float f, int namps, std::span<const float> famp,
                         std::span<const float> amp, AmpInterpolation itype,
                         AmpTableCursor& cursor) {
  if (namps <= 0) return 1.0f;  // no amplification table: no site amplification
  if (!(f > famp[0])) return amp[0];  // not a number too: outside the table
  if (f >= famp[namps - 1]) return amp[namps - 1];
  // famp(j) <= f < famp(j+1), 1-based. A table whose last frequency is not a number searches as
  // a decreasing one and can end outside it: the segment is kept inside the table.
  const int j = std::clamp(amp_segment(f, namps, famp, cursor), 1, namps - 1);
  const double f0 = famp[j - 1], f1 = famp[j];
  const double a0 = amp[j - 1], a1 = amp[j];
  const double fd = f;
  if (j != cursor.j || itype != cursor.itype) {
    cursor.j = j;
    cursor.itype = itype;
    switch (itype) {
      case AmpInterpolation::log_amp:
        cursor.log_term = std::log10(a1 / a0);
        break;
      case AmpInterpolation::log_f:
        cursor.log_term = std::log10(f1 / f0);
        break;
      case AmpInterpolation::log_log:
        cursor.log_term = std::log10(a1 / a0) / std::log10(f1 / f0);
        break;
      default:
        break;
    }
  }
  double a = a0;
  switch (itype) {
    case AmpInterpolation::linear:
      a = a0 + (fd - f0) * (a1 - a0) / (f1 - f0);
      break;
    case AmpInterpolation::log_amp:
      a = a0 * spectrum_pow10((fd - f0) * cursor.log_term / (f1 - f0));
      break;
    case AmpInterpolation::log_f:
      a = a0 + std::log10(fd / f0) * (a1 - a0) / cursor.log_term;
      break;
    case AmpInterpolation::log_log:
      a = a0 * spectrum_rpow(fd / f0, cursor.log_term);
      break;
    default:
      break;
  }
  return static_cast<float>(a);
}

float kappa_f(float akappa, float dkappadmag, float amagkref, float amag) {
  return static_cast<float>(akappa + static_cast<double>(dkappadmag) *
                                         (static_cast<double>(amag) - amagkref));
}

float dimin(const Model& model, const PreparedCase& p, float f) {
  const float tstar =
      static_cast<float>(p.tstar_r / (static_cast<double>(q_(p, f)) * p.c.q.c_q));
  const float d = static_cast<float>(
      spectrum_exp(-static_cast<double>(kPi) * f * (static_cast<double>(tstar) + p.kappa)));
  const float fm = model.site_dimin_params.fm;
  if (fm == 0.0f) return d;
  return static_cast<float>(d / std::sqrt(1.0 + ipow(static_cast<double>(f) / fm, 8)));
}

float buttrlcf(float f, float fcut, int norder) {
  if (fcut == 0.0f) return 1.0f;
  if (f == 0.0f) return 0.0f;
  return static_cast<float>(1.0 / (1.0 + ipow(static_cast<double>(fcut) / f, 2 * norder)));
}

float high_cut_filter(const HighcutFilterParams& hc, float f) {
  if (hc.itype_hcfilt == 0) return 1.0f;
  if (hc.itype_hcfilt != 1 && hc.itype_hcfilt != 2) {
    stop_program(" ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!");
  }
  if (f <= hc.fhc1) return 1.0f;
  if (f >= hc.fhc2) return 0.0f;
  const double x = (static_cast<double>(f) - hc.fhc1) / (static_cast<double>(hc.fhc2) - hc.fhc1);
  if (hc.itype_hcfilt == 1) {  // raised half cycle of a cosine
    return static_cast<float>(rpow(0.5 * (1.0 + std::cos(kPi * x)), hc.eta_hcfilt));
  }
  return static_cast<float>(rpow(std::cos(kHalfPi * x), hc.eta_hcfilt));  // quarter cycle
}

}  // namespace tremo
