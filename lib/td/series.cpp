/*
 * Sizes the simulated series of one case, places its noise segment and gives the weights of the
 * window that shapes it. get_npts_for_td_calcs turns the source and path durations into a window
 * length, leaves room ahead for the low-cut filter and rounds the total to a power of two, with
 * series_count stopping the run past the cap. The window functions hold no state; wind_exp needs
 * its coefficients from wind_exp_coefficients first.
 */
#include "td/series.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "model/model_math.h"
#include "model/spectrum.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

namespace {

// Stops with one free-format console line: text, value, text, value, text.
[[noreturn]] void stop_duration_below_dt(const char* what, float duration, float dt) {
  stop_program(free_line(what, duration, ") < dt (= ", dt, "); QUIT!!!"));
}

// A count of samples of the case as an integer, once it is known to be a finite count within
// the cap.
int series_count(const PreparedCase& p, float durex, float dt, double n) {
  // NaN fails both comparisons and goes on to the stop; the test must precede the conversion,
  // which is undefined for values outside int.
  if (n >= 0.0 && n <= kMaxSeriesPoints) return static_cast<int>(n);
  char count[40] = "no finite number of";
  if (std::isfinite(n)) std::snprintf(count, sizeof count, "%.6g", n);
  auto v = [](float x) { return shortest_float(x); };
  stop_program(" The series of the case " + case_name(p) + " would need " + count +
               " points (durex = " + v(durex) +
               " s, dt = " + v(dt) + " s), more than the " + std::to_string(kMaxSeriesPoints) +
               " a series may hold; QUITTING");
}

}  // namespace

int npw2_for_duration(float t_total, float dt) {
  const double td = t_total;
  const double dtd = dt;
  const float log_count = static_cast<float>(std::log10(td / dtd + 1.0));
  const float log_two = static_cast<float>(std::log10(2.0));
  // Truncation can leave the power of two short, so the return doubles it when needed: t_total = 5
  // and dt = 1 give k = 2, p = 4, and 5 > 3 yields 8.
  const int k = static_cast<int>(static_cast<double>(log_count) / static_cast<double>(log_two));
  const int p = static_cast<int>(std::exp2(k));
  return td > dtd * (p - 1) ? 2 * p : p;
}

TdLayout get_npts_for_td_calcs(const Model& model, const PreparedCase& p, RunState& run) {
  TdLayout layout;
  layout.ntaper = 0;

  const PathDurParams& pd = model.path_dur_params;
  const int numsource = model.source_shape_params.numsource;
  const float amag = p.c.magdist.amag;
  layout.dur_source = dursource(model.source_dur_params.wt_fa, p.source.fa,
                                model.source_dur_params.wt_fb, p.source.fb, numsource, amag);
  layout.dur_path = durpath(p.c.magdist.rmod, pd.nknots, pd.rdur, pd.dur, pd.slope_last);
  layout.durex =
      static_cast<float>(static_cast<double>(layout.dur_source) + layout.dur_path);
  const float durex = layout.durex;

  const WindParams& w = model.wind_params;
  const TdsimParams& td = model.tdsim_params;
  const double dt = td.dt;
  auto count = [&](double n) { return series_count(p, durex, td.dt, n); };
  int nwindow = 0;
  if (w.indxwind == 0) {
    if (td.dt > durex) stop_duration_below_dt(" durex (= ", durex, td.dt);
    const int nbox = count(durex / dt);
    layout.ntaper = count(static_cast<double>(w.taper) * nbox);
    // Each taper averages a half, so one extra taper length keeps the window's area near nbox: for
    // 2000 and 100, 1900 flat samples plus two half-weight tapers.
    nwindow = nbox + layout.ntaper;
    layout.te = 0.0f;
  } else {
    layout.te = static_cast<float>(static_cast<double>(w.f_tb2te) * durex);
    const float tw = static_cast<float>(static_cast<double>(layout.te) * w.f_te_xtnd);
    if (td.dt > tw) stop_duration_below_dt(" tw (= ", tw, td.dt);
    nwindow = count(tw / dt);
  }

  // Time for the low-cut filter to act before the motion arrives.
  const LowcutFilterParams& lc = model.lowcut_filter__params;
  const float tlc =
      lc.fcut == 0.0f ? 0.0f : static_cast<float>(1.5 * (lc.norder / 2) / lc.fcut);
  // Must precede nstart, which is derived from it; the raised shift stays in run after the return.
  run.tshift = std::max(run.tshift, tlc);

  layout.nstart = count(run.tshift / dt + 1.0);
  layout.nstop = layout.nstart + nwindow;
  const float t_total = static_cast<float>(tlc + dt * layout.nstart +
                                           static_cast<double>(td.dur_fctr) * dt * nwindow);
  // Called only for its check, before npw2_for_duration converts a power of two to int.
  count(static_cast<double>(t_total) / dt + 1.0);
  layout.npw2 = npw2_for_duration(t_total, td.dt);
  // A series shorter than the window (dur_fctr < 1) is doubled until the whole noise segment
  // lies inside it.
  while (layout.npw2 < layout.nstop) layout.npw2 *= 2;
  // nstart and nwindow were checked separately, so their sum can drive the doubling past the cap.
  count(layout.npw2);
  return layout;
}

float wind_box(int i, int nstart, int nstop, int ntaper) {
  if (i < nstart || i > nstop) return 0.0f;
  // With ntaper = 0 the whole segment returns here, before the division by ntaper.
  if (i >= nstart + ntaper && i <= nstop - ntaper) return 1.0f;
  const double pi = 4.0 * static_cast<double>(static_cast<float>(std::atan(1.0)));
  // Measured from mid-taper: for nstart = 1, nstop = 101, ntaper = 10 it is 5 at i = 1 (weight 0)
  // and 0 at i = 6 (weight 0.5).
  const double from_flat =
      std::fabs(i - 0.5 * (nstart + nstop)) - 0.5 * (nstop - nstart - ntaper);
  const float s = static_cast<float>(std::sin(pi * from_flat / ntaper));
  return static_cast<float>(0.5 * (1.0 - s));
}

WindExpCoefficients wind_exp_coefficients(float eps_w, float eta_w) {
  WindExpCoefficients coef;
  const double ln_eta = static_cast<float>(std::log(static_cast<double>(eta_w)));
  const double ln_eps = static_cast<float>(std::log(static_cast<double>(eps_w)));
  const double e = static_cast<float>(std::exp(1.0));
  // Solves a*exp(-c) = eta_w with c = b/eps_w (peak at eps_w) and a = (e/eps_w)^b (peak of 1). For
  // eps_w = 0.2, eta_w = 0.05: b = 1.25, c = 6.27, a = 26.3, rounded. eps_w = 1 makes the
  // denominator zero.
  coef.b = static_cast<float>(-eps_w * ln_eta / (1.0 + eps_w * (ln_eps - 1.0)));
  coef.c = static_cast<float>(static_cast<double>(coef.b) / eps_w);
  coef.a = static_cast<float>(rpow(e / eps_w, coef.b));
  return coef;
}

float wind_exp(float t, float te, const WindExpCoefficients& coef) {
  if (t < 0.0f) return 0.0f;
  const double x = static_cast<double>(t) / te;
  return static_cast<float>(coef.a * rpow(x, coef.b) * std::exp(-coef.c * x));
}

}  // namespace tremo
