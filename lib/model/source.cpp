/*
 * Turns a magnitude and a stress specification into a seismic moment, corner frequencies and a
 * spectral shape, and forms the constant that scales the spectrum. spect_scale comes first: it
 * works out the stress, then picks the corner relation by numsource, and its corners, exponents
 * and eps_b are the inputs spect_shape takes, which must be given the same numsource.
 * const_am0_gsprd multiplies the moment by the material constants and by the spreading where that
 * does not depend on frequency. An unknown numsource, or an unusable stress in a model that checks
 * it, stops the program.
 */
#include "model/source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/model_math.h"
#include "model/model_messages.h"
#include "model/path.h"
#include "textio/fortran_format.h"
#include "run/stop.h"

namespace tremo {
namespace {

// Factor of the single-corner relation fc = C (stress/M0)^(1/3), C = 4906000 beta (beta in km/s,
// stress in bars, M0 in dyne-cm).
constexpr double kCornerFactor = 4906000.0;
constexpr double kThird = 1.0 / 3.0;

[[noreturn]] void stop_bad_numsource(int numsource) {
  stop_program(format_text("A,I5,A", " !!!!!! numsource = ", numsource,
                           ", .ne. legal value; quitting !!!!!!"));
}

// Models that take their corner frequencies from the stress give zeros or NaN for a stress that
// is not a positive finite number; such a run is stopped here.
void check_stress(const Model& model, const StressSpec& st) {
  const float stress = st.stress;
  // NaN and infinity fail isfinite, zero and negative values the second test, so all of them reach
  // the stop.
  if (std::isfinite(stress) && stress > 0.0f) return;
  stop_program(" ERROR: numsource = " + std::to_string(model.source_shape_params.numsource) +
               ", istress_model = " + std::to_string(st.istress_model) +
               ", stress = " + real_text(stress) +
               ": the corner frequencies need a stress > 0; QUITTING");
}

// Stress from the reference stress and its magnitude slope (stress model 1).
float stress_model_1(const Model& model, const StressSpec& st, double m) {
  // The result is stressc at m = amagc. With stressc = 80 and a slope of -0.3, one magnitude unit
  // higher gives about 40.
  return static_cast<float>(st.stressc *
                            pow10r(st.stress_slope * (m - model.source_scale_params.amagc)));
}

// Updates st in place. Models 3 and 4 also overwrite stressc, from which stress_model_1 starts
// when sources 2, 11 and 12 compute their stress again after this call.
void set_stress(const Model& model, StressSpec& st, double m) {
  const auto& sp = model.stress_specification_params;
  switch (st.istress_model) {
    case 1:
      st.stress = stress_model_1(model, st, m);
      break;
    case 2:
      st.stress = static_cast<float>(sp.scoeff01 * rpow(m, sp.scoeff02) *
                                     std::exp(sp.scoeff03 * m));
      break;
    case 3:
      // From m = 5 up the min is 0 and the stress stays at exp(scoeff01); scoeff02 acts only below
      // that.
      st.stress =
          static_cast<float>(std::exp(sp.scoeff01 + sp.scoeff02 * std::min(m - 5.0, 0.0)));
      st.stressc = st.stress;
      break;
    case 4: {
      // The f suffix matters: 5.3 held as a float is slightly above the double 5.3, so comparing
      // with the double would send magnitude 5.3 to the upper branch.
      const bool small = m <= 5.3f;
      const double a = small ? 4.724f : 5.625f;
      const double b = small ? -0.915f : -1.085f;
      // Inverts fc = C (stress/M0)^(1/3) for the corner with log10 fc = (a + b m)/2. The line a +
      // b m is the sum of the log10 fa and log10 fb lines of source 13, so fc is the geometric
      // mean of its corners; a change to either set of coefficients must be made in both. The
      // terms 5.35 and m/2 are a third of log10 M0. For m = 6 and beta = 3.5 the stress is about
      // 104 bars.
      const double log_stress =
          1.5 * (a + b * m) -
          3.0 * (std::log10(kCornerFactor * model.const_params.beta) - 5.35f - m / 2.0);
      st.stress = static_cast<float>(pow10r(log_stress));
      st.stressc = st.stress;
      break;
    }
    default:
      break;  // the stress of the previous evaluation stays
  }
}

// Corner frequencies of the empirical models 3..10, which do not use the stress.
void empirical_corners(SourceFactors& ss, int numsource, double m) {
  // Only the reference stress and slope are cleared; st.stress keeps what set_stress put there.
  StressSpec& st = ss.stress;
  st.stressc = 0.0f;
  st.stress_slope = 0.0f;
  auto set = [&ss](double log_fa, double log_fb, double log_eps) {
    ss.fa = static_cast<float>(pow10r(log_fa));
    ss.fb = static_cast<float>(pow10r(log_fb));
    ss.eps_b = static_cast<float>(pow10r(log_eps));
  };
  // Below the branch magnitude the two-corner models reduce to one corner with eps = 1.
  auto single = [&ss](double log_fb) {
    ss.fb = static_cast<float>(pow10r(log_fb));
    ss.fa = ss.fb;
    ss.eps_b = 1.0f;
  };
  switch (numsource) {
    case 3:  // A93
      // At m = 6 this gives fa about 0.163, fb about 2.0 and eps about 0.05.
      if (m > 4.0f) set(2.41f - 0.533f * m, 1.43f - 0.188f * m, 2.52f - 0.637f * m);
      else single(2.678f - 0.5f * m);
      break;
    case 4:
      if (m > 4.6f) set(2.181f - 0.496f * m, 1.778f - 0.302f * m, 3.440f - 0.746f * m);
      else single(2.689f - 0.5f * m);
      break;
    case 5:
      // Sources 5, 7 and 8 leave eps_b at the 0 set by spect_scale; their shapes do not use it.
      ss.fa = static_cast<float>(pow10r(0.3f - 0.5f * (m - 4.0f)));
      ss.fb = static_cast<float>(pow10r(1.4f - 0.5f * (m - 4.0f)));
      break;
    case 6:
      if (m > 4.8f) set(2.181f - 0.496f * m, 1.308f - 0.227f * m, 3.223f - 0.670f * m);
      else single(2.617f - 0.5f * m);
      break;
    case 7:
      ss.fa = static_cast<float>(pow10r(3.409f - 0.681f * m));
      ss.fb = static_cast<float>(pow10r(1.495f - 0.319f * m));
      // The small-magnitude case replaces the two corners just computed by one. At m = 5.3 all
      // three lines give roughly 0.63, so the change of branch makes no large jump.
      if (m <= 5.3f) {
        ss.fa = static_cast<float>(0.634f * pow10r(0.5f * (5.3f - m)));
        ss.fb = ss.fa;
      }
      break;
    case 8:  // Jena
      ss.fa = static_cast<float>(pow10r(2.312f - 0.5f * m));
      ss.fb = static_cast<float>(pow10r(3.609f - 0.5f * m));
      break;
    case 9:  // AS00
      if (m > 2.4f) set(2.181f - 0.496f * m, 2.41f - 0.408f * m, 0.605f - 0.255f * m);
      else single(1.431f - 0.5f * (m - 2.4f));
      break;
    case 10:  // A05
      set(2.41f - 0.533f * m, 2.06f - 0.345f * m, 1.2f - 0.3f * m);
      break;
    default:
      break;
  }
}

// Generalized additive two-corner model (12): fa and eps from their magnitude lines, fb such that
// the high-frequency level equals that of a single corner at fc.
void additive_two_corner(const Model& model, SourceFactors& ss, double m, double c, float fc) {
  const auto& sc = model.source_scale_params;
  const float stress = ss.stress.stress;
  if (m < sc.mag4eps1) {
    ss.fa = fc;
    ss.fb = fc;
    ss.eps_b = 1.0f;
    return;
  }
  ss.fa = static_cast<float>(pow10r(sc.c1_fa + sc.c2_fa * (m - sc.amagc4fa)));
  ss.eps_b = static_cast<float>(pow10r(sc.c1_eps + sc.c2_eps * (m - sc.amagc4eps)));
  const double fa = ss.fa, eps = ss.eps_b;
  // Solves (1 - eps) fa^2 + eps fb^2 = fc^2 for fb^2, which equates the f^-2 levels when pf times
  // pd is 2 in both terms. For fc = 1, fa = 0.5 and eps = 0.5 it is 1.75, so fb is about 1.32.
  const double radicand = (static_cast<double>(fc) * fc - (1.0 - eps) * fa * fa) / eps;
  // With eps at 1 or more the fa term cannot make the radicand negative, so no minimum stress
  // applies.
  if (eps < 1.0) {
    // The stress whose single-corner frequency equals fa sqrt(1 - eps): below it fb^2 < 0.
    const float min_stress =
        static_cast<float>(ss.am0 * ipow(fa * std::sqrt(1.0 - eps) / c, 3));
    // min_stress is rounded to float, so the two tests can disagree close to the limit; the second
    // keeps a negative value out of the square root.
    if (stress < min_stress || radicand < 0.0) {
      stop_program(free_line(" WARNING: for source 12, stress = ", stress) + "\n" +
                   free_line(" is less than the minimum stress of ", min_stress) + "\n" +
                   free_line(" for fa and eps = ", ss.fa, ss.eps_b) + "\n" +
                   free_line(" QUITTING because fb is undefined!!!"));
    }
  }
  ss.fb = static_cast<float>(std::sqrt(radicand));
}

}  // namespace

// Works on a copy of the stress specification and returns it, updated, inside the result; the
// caller's own copy is untouched. set_stress must run before the switch, because the corner
// relations read the stress it leaves.
SourceFactors spect_scale(const Model& model, float amag, const StressSpec& stress) {
  SourceFactors ss;
  ss.stress = stress;
  StressSpec& st = ss.stress;
  const auto& sh = model.source_shape_params;
  const auto& sc = model.source_scale_params;
  const int numsource = sh.numsource;
  const double m = amag;
  ss.pf_a = sh.pf_a;
  ss.pd_a = sh.pd_a;
  ss.pf_b = sh.pf_b;
  ss.pd_b = sh.pd_b;

  // For m = 6 the moment is 10^25.05, about 1.12e25 dyne-cm.
  ss.am0 = static_cast<float>(pow10r(1.5 * m + 16.05f));
  ss.eps_b = 0.0f;
  // Has to precede set_stress, which chooses the formula by istress_model; source 13 thus ignores
  // the model the caller asked for.
  if (numsource == 13) st.istress_model = 4;
  set_stress(model, st, m);

  const double c = kCornerFactor * model.const_params.beta;
  switch (numsource) {
    case 1:  // single corner
      check_stress(model, st);
      // With stress = 100, beta = 3.5 and m = 6 the corner is about 0.356.
      ss.fa = static_cast<float>(c * rpow(st.stress / static_cast<double>(ss.am0), kThird));
      ss.fb = ss.fa;
      break;
    case 2: {  // Joyner: two corners joined at the moment of amagc
      st.stress = stress_model_1(model, st, m);
      check_stress(model, st);
      const double am0 = ss.am0, stress_d = st.stress;
      const float am0c = static_cast<float>(pow10r(1.5 * sc.amagc + 16.05f));
      // Above the moment of amagc the min freezes fb while fa falls as M0^(-1/2); below it both
      // follow M0^(-1/3) with the ratio fbdfa. The two fa formulas agree at am0 = am0c. The power
      // 0.75 makes fa^1.5 fb^0.5, the high-frequency level of this shape, equal to fc^2 of a
      // single corner below the joint.
      ss.fb = static_cast<float>(c * rpow(sc.fbdfa, 0.75) *
                                 rpow(stress_d / std::min(am0, static_cast<double>(am0c)), kThird));
      if (am0 >= am0c) {
        ss.fa = static_cast<float>(c * rpow(stress_d, kThird) * rpow(am0c, 1.0 / 6.0) *
                                   rpow(sc.fbdfa, -0.25) * rpow(am0, -0.5));
      } else {
        ss.fa = static_cast<float>(static_cast<double>(ss.fb) / sc.fbdfa);
      }
      break;
    }
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
      empirical_corners(ss, numsource, m);
      break;
    case 11: {  // generalized multiplicative two-corner model
      st.stress = stress_model_1(model, st, m);
      check_stress(model, st);
      const float fc =
          static_cast<float>(c * rpow(st.stress / static_cast<double>(ss.am0), kThird));
      ss.fa = static_cast<float>(pow10r(sc.c1_fa + sc.c2_fa * (m - sc.amagc4fa)));
      // Solves fa^(pf_a pd_a) fb^(pf_b pd_b) = fc^2, which matches the single-corner
      // high-frequency level when the two products add up to 2. With both products 1, fc = 1 and
      // fa = 0.25 give fb = 4.
      ss.fb = static_cast<float>(
          rpow(static_cast<double>(fc) * fc / rpow(ss.fa, static_cast<double>(sh.pf_a) * sh.pd_a),
               1.0 / (static_cast<double>(sh.pf_b) * sh.pd_b)));
      break;
    }
    case 12: {  // generalized additive two-corner model
      st.stress = stress_model_1(model, st, m);
      check_stress(model, st);
      const float fc =
          static_cast<float>(c * rpow(st.stress / static_cast<double>(ss.am0), kThird));
      additive_two_corner(model, ss, m, c, fc);
      break;
    }
    case 13:  // stress from stress model 4; corners from magnitude lines
      check_stress(model, st);
      ss.fa = static_cast<float>(pow10r(m <= 5.3f ? 1.474f - 0.415f * m : 2.375f - 0.585f * m));
      ss.fb = static_cast<float>(pow10r(3.25f - 0.5f * m));
      // These replace the exponents copied from the model and agree with the fixed 4 and 0.25 in
      // the source 13 branch of spect_shape.
      ss.pf_a = 4.0f;
      ss.pd_a = 0.25f;
      ss.pf_b = 4.0f;
      ss.pd_b = 0.25f;
      break;
    default:
      stop_bad_numsource(numsource);
  }
  return ss;
}

float spect_shape(float f, float fa, float fb, float pf_a, float pd_a, float pf_b, float pd_b,
                  float eps_b, int numsource) {
  // The ratios are rounded to float before any power is taken; keeping them in double would change
  // the last digits of the spectrum.
  const double xa = static_cast<float>(static_cast<double>(f) / fa);
  const double xb = static_cast<float>(static_cast<double>(f) / fb);
  const double eps = eps_b;
  double s = 0.0;
  switch (numsource) {
    case 1:
      s = 1.0 / spectrum_rpow(1.0 + spectrum_rpow(xa, pf_a), pd_a);
      break;
    case 2: case 8:
      s = spectrum_rpow(1.0 + xa * xa, -0.75) * spectrum_rpow(1.0 + xb * xb, -0.25);
      break;
    case 3: case 4: case 6: case 9: case 10:
      // With eps = 1 the fa term vanishes and one corner at fb remains, which is how the
      // single-corner branches of empirical_corners take effect.
      s = (1.0 - eps) / (1.0 + xa * xa) + eps / (1.0 + xb * xb);
      break;
    case 5:
      // The eighth power gives a sharp bend: each factor is still 0.917 at its own corner, against
      // 0.841 for the fourth power of source 13.
      s = spectrum_rpow(1.0 + ipow(xa, 8), -0.125) * spectrum_rpow(1.0 + ipow(xb, 8), -0.125);
      break;
    case 7:
      // Flat up to fa, then falling as 1/f from a kink; the square root adds the second 1/f beyond
      // fb.
      s = std::min(1.0, static_cast<double>(fa) / f) / std::sqrt(1.0 + xb * xb);
      break;
    case 11:
      s = spectrum_rpow(1.0 + spectrum_rpow(xa, pf_a), -static_cast<double>(pd_a)) *
          spectrum_rpow(1.0 + spectrum_rpow(xb, pf_b), -static_cast<double>(pd_b));
      break;
    case 12:
      s = (1.0 - eps) / spectrum_rpow(1.0 + spectrum_rpow(xa, pf_a), pd_a) +
          eps / spectrum_rpow(1.0 + spectrum_rpow(xb, pf_b), pd_b);
      break;
    case 13:
      s = spectrum_rpow(1.0 + ipow(xa, 4), -0.25) * spectrum_rpow(1.0 + ipow(xb, 4), -0.25);
      break;
    default:
      stop_bad_numsource(numsource);
  }
  return static_cast<float>(s);
}

// amp_const holds neither moment nor spreading; amp_const_gsprd holds both. r_ref divides the
// constant and must not be 0.
AmplitudeConstant const_am0_gsprd(const Model& model, float r_ref, float am0, const MagDist& md) {
  const auto& cp = model.const_params;
  const auto& g = model.gsprd_params;
  AmplitudeConstant a;
  const double beta = cp.beta;
  a.amp_const = static_cast<float>(
      static_cast<double>(cp.prtitn) * cp.rtp * cp.fs * 1e-20f /
      (4.0 * kPi * cp.rho * beta * beta * beta * r_ref));
  const auto& sf = model.stafford_gsprd_params;
  switch (g.i_gsprd_option) {
    case 0:
      gsprd_sub(md.rmod, r_ref, g.nsegs, g.rlow, g.a_s, g.b_s, g.m_s, md.amag, a.gsprd_exponent,
                a.gsprd);
      break;
    case 6:
      gsprd_generalized_stafford(md.rmod, r_ref, sf.g1_gsprd, sf.rt_gsprd, sf.g2_gsprd,
                                 sf.xi_gsprd, a.gsprd);
      break;
    case 7:
      gsprd_optimal_stafford(md.rmod, md.rrup, r_ref, sf.g1_gsprd, sf.rt_gsprd, sf.g2_gsprd,
                             a.gsprd);
      break;
    // Numbers outside 0 to 7 also land here without a stop; gsprd_freq is what rejects them.
    default:  // frequency-dependent spreading, applied per frequency
      a.gsprd = 1.0f;
      a.gsprd_exponent = 0.0f;
      break;
  }
  a.amp_const_gsprd =
      static_cast<float>(static_cast<double>(a.amp_const) * am0 * a.gsprd);
  return a;
}

}  // namespace tremo
