/*
 * Runs the simulations of one case and reduces them to means. The constructor prepares the shaping
 * tables and sizes the result arrays; after that each simulation passes through draw, simulate and
 * take, and results averages what was taken. draw and take change the run and need a fixed order,
 * while simulate is const and writes only to the work space and result it is given. gm_td is the
 * plain loop over these steps on one thread.
 */
#include "td/gm_td.h"

#include <algorithm>
#include <cmath>

#include "model/model_math.h"
#include "td/measures.h"
#include "td/oscillator.h"
#include "numerics/stats.h"

namespace tremo {

TdCaseRun::TdCaseRun(const Model& model, const PreparedCase& p, const TdLayout& layout,
                     std::span<const float> periods, std::ostream* notices)
    : layout_(layout), nsims_(std::max(model.tdsim_params.nsims, 0)),
      dt_(model.tdsim_params.dt), damp_(p.c.damp), gaussian_(model.tdsim_params.iran_type == 0),
      nnoise_(static_cast<std::size_t>(layout.nstop - layout.nstart + 1)),
      random_(start_td_random(model.tdsim_params.seed)) {
  prepare_shaping(model, p, layout, shaping_, notices);
  omega_.reserve(periods.size());
  // Periods must not be zero, as they are divisors here; 0.5 s gives about 12.57 rad/s.
  for (float per : periods) omega_.push_back(static_cast<float>(kTwoPi / per));
  const auto n = static_cast<std::size_t>(nsims_);
  for (std::vector<float>* v : {&pga_, &pgv_, &asqint_, &dur75_, &dur95_}) v->resize(n);
  psv_.resize(n * omega_.size());
}

// Advances the case's single random sequence, so calls must follow simulation order and never
// overlap; otherwise a simulation would get different noise.
void TdCaseRun::draw(TdNoise& noise) {
  if (gaussian_) {
    noise.gauss.draw(random_.iseed, random_.state, nnoise_);
    return;
  }
  noise.uniform.resize(nnoise_);
  for (float& u : noise.uniform) u = ran1(random_.iseed, random_.state) - 0.5f;
}

// Needs no random state, so simulations of one case may run at once if each has its own noise,
// work and out. work.acc holds the finished accelerogram on return, until the next call with the
// same work.
void TdCaseRun::simulate(int isim, const TdNoise& noise, TdWork& work, TdSimulation& out) const {
  const int npw2 = layout_.npw2;
  const auto n = static_cast<std::size_t>(npw2);
  for (std::vector<float>* v : {&work.acc, &work.vel, &work.sq_int}) v->resize(n);
  float* acc = work.acc.data();
  if (gaussian_) {
    windowed_noise(noise.gauss, acc, layout_, shaping_);
  } else {
    windowed_noise(std::span<const float>(noise.uniform), acc, layout_, shaping_);
  }
  shape_noise(acc, layout_, shaping_, dt_);
  acc2vd(acc, npw2, dt_, 0.0f, work.vel.data());
  accsqint(acc, npw2, dt_, work.sq_int.data());

  out.isim = isim;
  const SignificantDurations d = significant_durations(work.sq_int.data(), npw2, dt_);
  out.dur75 = d.dur_75_05;
  out.dur95 = d.dur_95_05;
  float lo = 0.0f, hi = 0.0f;
  mnmax(acc, 1, npw2, 1, lo, hi);
  // The peak is the larger excursion of either sign: lo = -120 and hi = 95 give 120.
  out.pga = std::max(std::fabs(lo), std::fabs(hi));
  mnmax(work.vel.data(), 1, npw2, 1, lo, hi);
  out.pgv = std::max(std::fabs(lo), std::fabs(hi));
  // The last value of the running integral is the total over the whole record.
  out.asqint = work.sq_int[n - 1];
  out.sd.resize(omega_.size());
  if (!omega_.empty()) {
    rs_calc_many(acc, npw2, omega_.data(), nper(), damp_, dt_, out.sd.data());
  }
}

// Files the result under the count of earlier calls, not under s.isim, so the order of calls sets
// the order of storage. More than nsims calls would write past the arrays.
void TdCaseRun::take(const TdSimulation& s) {
  const auto k = static_cast<std::size_t>(taken_++);
  pga_[k] = s.pga;
  pgv_[k] = s.pgv;
  asqint_[k] = s.asqint;
  dur75_[k] = s.dur75;
  dur95_[k] = s.dur95;
  const auto n = static_cast<std::size_t>(nsims_);
  for (std::size_t j = 0; j < omega_.size(); ++j) {
    // Displacement times angular frequency, stored one period after another: with 10 simulations,
    // the third one (k = 2) at the second period (j = 1) goes to place 12.
    psv_[k + n * j] = static_cast<float>(static_cast<double>(s.sd[j]) * omega_[j]);
  }
}

// Averages over nsims_, not over the number taken, so every simulation must be taken first; places
// not yet filled would enter as zeros. Mode 1 fills the _am values and mode 2 the _gm ones, and
// sdev is a throwaway except for the PSV columns.
TdResults TdCaseRun::results() const {
  TdResults r;
  r.dur_source = layout_.dur_source;
  r.dur_path = layout_.dur_path;
  r.durex = layout_.durex;
  const int nsims = nsims_;
  float sdev = 0.0f;
  avg_std(pga_.data(), nsims, r.pga_am, sdev, 1);
  avg_std(pgv_.data(), nsims, r.pgv_am, sdev, 1);
  float asqint_am = 0.0f, asqint_gm = 0.0f;
  avg_std(asqint_.data(), nsims, asqint_am, sdev, 1);
  avg_std(dur75_.data(), nsims, r.dur_75_05_am, sdev, 1);
  avg_std(dur95_.data(), nsims, r.dur_95_05_am, sdev, 1);
  avg_std(pga_.data(), nsims, r.pga_gm, sdev, 2);
  avg_std(pgv_.data(), nsims, r.pgv_gm, sdev, 2);
  avg_std(asqint_.data(), nsims, asqint_gm, sdev, 2);
  avg_std(dur75_.data(), nsims, r.dur_75_05_gm, sdev, 2);
  avg_std(dur95_.data(), nsims, r.dur_95_05_gm, sdev, 2);
  const std::size_t np = omega_.size();
  r.psv_am.resize(np);
  r.psv_am_sdev.resize(np);
  r.psv_gm.resize(np);
  r.psv_gm_fctr.resize(np);
  for (std::size_t j = 0; j < np; ++j) {
    const float* column = psv_.data() + static_cast<std::size_t>(nsims) * j;
    avg_std(column, nsims, r.psv_am[j], r.psv_am_sdev[j], 1);
    avg_std(column, nsims, r.psv_gm[j], r.psv_gm_fctr[j], 2);
  }
  r.arias_am = arias_intensity(asqint_am, kPi);
  r.arias_gm = arias_intensity(asqint_gm, kPi);
  return r;
}

TdResults gm_td(const Model& model, const PreparedCase& p, const TdLayout& layout,
                std::span<const float> periods, TdSimulationObserver* observer,
                std::ostream* notices) {
  TdCaseRun run(model, p, layout, periods, notices);
  TdNoise noise;
  TdWork work;
  TdSimulation s;
  for (int isim = 1; isim <= run.nsims(); ++isim) {
    run.draw(noise);
    run.simulate(isim, noise, work, s);
    run.take(s);
    // The observer must use the series during this call, because the next simulation overwrites
    // work.acc.
    if (observer != nullptr) observer->simulation(isim, work.acc, run.dt(), s.sd);
  }
  return run.results();
}

}  // namespace tremo
