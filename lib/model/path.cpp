/*
 * Computes how amplitude changes with distance and how large the quality factor Q is at a
 * frequency. Spreading options 0, 6 and 7 have functions of their own that take no frequency,
 * while gsprd_freq covers 1 to 5 and draws on the helpers for exponents, corrections and the
 * distance bump. For Q, q_transition and q_exponent work out what stays fixed over frequency, and
 * q_ then reads those values from the prepared case, so they must be filled first. No state is
 * kept between calls.
 */
#include "model/path.h"

#include <algorithm>
#include <cmath>

#include "model/model_math.h"
#include "model/model_messages.h"
#include "numerics/numerics.h"
#include "run/stop.h"

namespace tremo {

void gsprd_sub(float r, float r_ref, int nsegs, std::span<const float> rlow,
               std::span<const float> a_s, std::span<const float> b_s, std::span<const float> m_s,
               float amag, float& exponent, float& gsprd) {
  if (nsegs <= 0) {  // no segments given: no spreading
    exponent = 0.0f;
    gsprd = 1.0f;
    return;
  }
  const double m = amag;
  int j = 1;  // segment holding r (1-based)
  // Both ends are settled here, so locate is asked just for an r inside the table.
  if (r <= rlow[0]) {
    j = 1;
  } else if (r >= rlow[nsegs - 1]) {
    j = nsegs;
  } else {
    j = locate(rlow, nsegs, r);
  }
  // Spreading at the start of segment j, continuous across the earlier segment starts.
  float g = static_cast<float>(static_cast<double>(r_ref) / rlow[0]);
  // Each pass carries g over one full segment with that segment's own exponent. With r_ref = 1,
  // rlow = 1, 70, 130 and exponents -1, 0, -0.5, r = 100 gives j = 2, g = 1/70 after one pass and
  // a final spreading of 1/70, since segment 2 is flat.
  for (int i = 1; i < j; ++i) {
    g = static_cast<float>(
        g * rpow(static_cast<double>(rlow[i]) / rlow[i - 1], a_s[i - 1] + b_s[i - 1] * (m - m_s[i - 1])));
  }
  exponent = static_cast<float>(a_s[j - 1] + b_s[j - 1] * (m - m_s[j - 1]));
  gsprd = static_cast<float>(g * rpow(static_cast<double>(r) / rlow[j - 1], exponent));
}

void gsprd_generalized_stafford(float r, float r_ref, float g1, float rt, float g2, float xi,
                                float& gsprd) {
  const double x = static_cast<float>(static_cast<double>(r) / r_ref);
  const double y = static_cast<float>(static_cast<double>(rt) / r_ref);
  // Both powers equal 1 at r = r_ref, so the spreading is 1 there. For positive xi the slope goes
  // from g1 well inside rt to g2 well beyond it; xi divides the exponent and must not be 0.
  const double yxi = rpow(y, xi);
  gsprd = static_cast<float>(rpow(x, g1) *
                             rpow((rpow(x, xi) + yxi) / (yxi + 1.0),
                                  (static_cast<double>(g2) - g1) / xi));
}

void gsprd_optimal_stafford(float r, float rrup, float r_ref, float g1, float rt, float gf,
                            float& gsprd) {
  // The distances enter squared, hence the exponent divided by 2. The second factor is 1 at rrup =
  // r_ref.
  const double rt2 = static_cast<double>(rt) * rt;
  gsprd = static_cast<float>(
      rpow(r, g1) * rpow((static_cast<double>(rrup) * rrup + rt2) /
                             (rt2 + static_cast<double>(r_ref) * r_ref),
                         (static_cast<double>(gf) - g1) / 2.0));
}

float gsprd_pwr_kzt(float f, float r, float r1, float p_lf, float p_hf, float p_gt, float ft1,
                    float ft2) {
  if (r > r1) return p_gt;
  if (f <= ft1) return p_lf;
  if (f > ft2) return p_hf;
  // With p_lf = -1, p_hf = -1.5, ft1 = 1 and ft2 = 4, f = 2 lies halfway in ln f and gives -1.25.
  // Equal ft1 and ft2 do not reach this division, because the two tests above then take f.
  return static_cast<float>(p_lf - (static_cast<double>(p_lf) - p_hf) *
                                       std::log(static_cast<double>(f) / ft1) /
                                       std::log(static_cast<double>(ft2) / ft1));
}

float delta_gma_nov2011(float f, float r) {
  double c = 0.0;
  if (f <= 1.0f) {
    c = -0.6f;
  } else if (f < 3.162f) {
    c = std::log10(static_cast<double>(f)) - 0.6f;
  } else {
    c = -0.1f;
  }
  // The min holds the correction at 0 for r <= 1, where the exponential is 1 or more; far away it
  // rises to 0.7. The pieces of c meet at f = 1 (-0.6) and near 3.162 (-0.1).
  return static_cast<float>(0.7f - std::min(static_cast<double>(0.7f),
                                            0.7f * std::exp(c * (static_cast<double>(r) - 1.0))));
}

namespace {

// The distance bump of options 4 and 5: 10^(0.2 m C), largest at r1 and 1 at r = 1 and r = 50.
double kzt_bump(float f, double r, double r1) {
  // m is 1 up to f = 1 and reaches 0 near f = 5, above which the bump is 1 at every distance. At r
  // = r1 and low f it peaks at 10^0.2, about 1.58.
  constexpr double half_pi = 1.570796f;
  const double m =
      std::max(0.0, 1.0 - 1.429f * std::log10(std::max(static_cast<double>(f), 1.0)));
  const double c = r <= r1 ? std::cos(half_pi * (r - r1) / (1.0 - r1))
                           : std::cos(half_pi * (r - r1) / (50.0 - r1));
  return pow10r(0.2f * m * c);
}

}  // namespace

float gsprd_freq(float f, float r, float r_ref, int i_gsprd_option, const KztGsprdParams& kzt) {
  const double rd = r;
  double g = 0.0;
  switch (i_gsprd_option) {
    case 1: {
      // Splitting r this way gives r^-1.6 up to 60 and a further (r/60)^-0.5 beyond, so r = 240
      // yields 60^-1.6 times 1/2 before the correction.
      const float rr = std::min(r, 60.0f);
      const double m = std::max(1.0, rd / 60.0);
      g = pow10r(-1.6f * std::log10(static_cast<double>(rr)) - 0.5 * std::log10(m) +
                 delta_gma_nov2011(f, r));
      break;
    }
    case 2: {
      const float r1 = kzt.r1_kzt_gsprd;
      auto p = [&](float rx) {
        return gsprd_pwr_kzt(f, rx, r1, kzt.pgsprd_r_le_r1_lf, kzt.pgsprd_r_le_r1_hf,
                             kzt.pgsprd_r_gt_r1, kzt.ft1_kzt_gsprd, kzt.ft2_kzt_gsprd);
      };
      if (r <= 1.0f) {
        g = 1.0 / rd;
      } else if (r <= r1) {
        g = rpow(rd, p(r));
      } else {
        // p(r1) still picks the near exponent, since the helper switches only for r > r1; this
        // makes the two pieces meet at r1.
        g = rpow(r1, p(r1)) * rpow(rd / r1, p(r));
      }
      break;
    }
    case 3: {
      // The crossover distance is 70 up to f = 2, shrinks to about 52.8 at f = 4 and stops at 30
      // from about f = 10.
      const double rc =
          std::min(70.0, 70.0 - std::min(57.2f * std::log10(static_cast<double>(f) / 2.0), 40.0));
      g = rd < rc ? rpow(r_ref / rd, 1.3f) : rpow(r_ref / rc, 1.3f) * rpow(rc / rd, 0.5);
      break;
    }
    case 4: {
      if (r <= 50.0f) {
        g = kzt_bump(f, rd, kzt.r1_kzt_gsprd) * rpow(r_ref / rd, 1.3f);
      } else {
        g = rpow(r_ref / 50.0, 1.3f) * rpow(50.0 / rd, 0.5);
      }
      break;
    }
    case 5: {
      // The factor 10^0.3 makes the 1/r and r^-1.3 pieces meet at r = 10 when r_ref is 1: both are
      // then 0.1 times the bump.
      const double ten_03 = pow10r(0.3f);
      if (r < 10.0f) {
        g = kzt_bump(f, rd, kzt.r1_kzt_gsprd) * (r_ref / rd);
      } else if (r <= 50.0f) {
        g = ten_03 * kzt_bump(f, rd, kzt.r1_kzt_gsprd) * rpow(r_ref / rd, 1.3f);
      } else {
        g = ten_03 * rpow(r_ref / 50.0, 1.3f) * rpow(50.0 / rd, 0.5);
      }
      break;
    }
    case 0:
      stop_program(
          " i_gsprd_option = 0 in call to gsprd_freq, which is not supposed to occur; QUITTING!");
    default:
      stop_program(free_line(" i_gsprd_option = ", i_gsprd_option,
                             " in call to gsprd_freq, for which there is no CASE; QUITTING!"));
  }
  return static_cast<float>(g);
}

double q_exponent(const QParams& q, float amag) {
  if (!q.is_magnitude_form()) return 0.0;
  const MagnitudeQ m = q.magnitude_form();  // Q0 f^(eta_a + eta_b tanh(M - eta_g))
  return m.eta_a + m.eta_b * std::tanh(static_cast<double>(amag) - m.eta_g);
}

QFirstCall q_transition(const QParams& q) {
  QFirstCall first;
  first.qt1 = static_cast<float>(q.Qr1 * rpow(static_cast<double>(q.ft1) / q.fr1, q.s1));
  first.qt2 = static_cast<float>(q.qr2 * rpow(static_cast<double>(q.ft2) / q.fr2, q.s2));
  // Equal transition frequencies would divide by log10(1) = 0. The slope 0 set instead is not
  // used, as q_ then has no middle segment.
  first.st = q.ft2 != q.ft1
                 ? static_cast<float>(std::log10(static_cast<double>(first.qt2) / first.qt1) /
                                      std::log10(static_cast<double>(q.ft2) / q.ft1))
                 : 0.0f;
  first.done = true;
  return first;
}

float q_(const PreparedCase& p, float f) {
  const QParams& q = p.c.q;
  if (f == 0.0f) return 9999.0f;
  const double fd = f;
  if (q.is_magnitude_form()) {
    return static_cast<float>(q.magnitude_form().q0 * spectrum_rpow(fd, p.q_exponent));
  }
  const QFirstCall& first = p.q_first_call;
  if (f <= q.ft1) return static_cast<float>(q.Qr1 * spectrum_rpow(fd / q.fr1, q.s1));
  // This runs from qt1 at ft1 to qt2 at ft2, which keeps Q continuous with the segments on either
  // side.
  if (f < q.ft2) return static_cast<float>(first.qt1 * spectrum_rpow(fd / q.ft1, first.st));
  return static_cast<float>(q.qr2 * spectrum_rpow(fd / q.fr2, q.s2));
}

}  // namespace tremo
