#pragma once
// The integral of a slope that depends on x only, dy/dx = g(x), by the adaptive fifth-order
// Cash-Karp Runge-Kutta integration in single precision (a Cash-Karp step with its embedded
// fourth-order error estimate, a step control that shrinks a failed step and grows a good one,
// at most 10000 steps), to the last bit of the classic integrator of a system of equations run
// with one equation (the tests keep that integrator as their reference), but driven from
// outside: the integration names the abscissae whose slopes its next attempt needs (they are
// known at once, since no stage depends on y), and goes on when the caller hands them in.
// Several integrations can so have their slopes evaluated together, e.g. a vector of
// frequencies at a time.
//
//   SlopeIntegration s;
//   s.start(y1, x1, x2, eps, h1, hmin, &warn);
//   while (!s.done()) {
//     float x[SlopeIntegration::kMaxPoints], g[SlopeIntegration::kMaxPoints];
//     const int n = s.needs(x);
//     for (int k = 0; k < n; ++k) g[k] = slope(x[k]);
//     s.take(g);
//   }
//   y2 = s.result();
//
// The slope at the start of a step is the slope at the end of the step before (one value fewer
// per step than the system integrator asks for; the slope is a function of x, so the value is the
// same). Warnings: with a stream, written as the system integrator writes them; without one
// (nullptr), counted, for a caller that writes them later (stepsize_underflows() times
// " stepsize underflow in rkqs", then " too many steps in odeint" when too_many_steps(); with
// hmin 0 there are no others).
#include <cmath>
#include <cstdint>
#include <ostream>

#include "numerics/numerics.h"

namespace tremo {

class SlopeIntegration {
 public:
  static constexpr int kMaxPoints = 6;

  void start(float ystart, float x1, float x2, float eps, float h1, float hmin,
             std::ostream* warn) {
    ystart_ = ystart;
    y_ = ystart;
    x1d_ = x1;
    x2d_ = x2;
    x_ = x1;
    eps_ = eps;
    hmin_ = hmin;
    warn_ = warn;
    underflows_ = 0;
    too_many_ = false;
    done_ = false;
    nstp_ = 1;
    slope_known_ = false;
    h_ = (x2d_ - x1d_ >= 0.0) ? std::fabs(h1) : -std::fabs(h1);
    begin_step();
  }

  bool done() const { return done_; }
  float result() const { return done_ && !too_many_ ? y_ : ystart_; }
  int stepsize_underflows() const { return underflows_; }
  bool too_many_steps() const { return too_many_; }

  // The abscissae of the next attempt: the start of the step when its slope is not known yet,
  // then the five stage abscissae. Returns their number (6 or 5).
  int needs(float* x) const {
    int n = 0;
    if (!slope_known_) x[n++] = x_;
    const double xd = x_, hd = h_try_;
    x[n++] = static_cast<float>(xd + kA2 * hd);
    x[n++] = static_cast<float>(xd + kA3 * hd);
    x[n++] = static_cast<float>(xd + kA4 * hd);
    x[n++] = static_cast<float>(xd + kA5 * hd);
    x[n++] = static_cast<float>(xd + kA6 * hd);
    return n;
  }

  // The slopes at the abscissae needs() gave, in its order.
  void take(const float* g) {
    take_slopes(g);
    take_step();
  }

  // take() in two halves, so that a caller driving several integrations can run each half for
  // all of them in turn (their step controls' powers then overlap): take_slopes(g) forms the
  // attempt's solution and error, take_step() the step control.
  void take_slopes(const float* g) {
    if (!slope_known_) {
      dydx_ = *g++;
      slope_known_ = true;
      yscal_ = static_cast<float>(std::fabs(static_cast<double>(y_)) +
                                  std::fabs(static_cast<double>(h_suggested_) * dydx_) + kTiny);
    }
    // The second stage feeds only the intermediate solutions, which the slope does not read.
    attempt(g[1], g[2], g[3], g[4]);
  }
  void take_step() {
    const double hd = h_try_;
    // The power of the step control: safety h errmax^pshrnk after an error above the
    // tolerance, safety h errmax^pgrow after one above errcon, none otherwise.
    const bool retried = !(errmax_ <= 1.0f);
    float h = 0.0f;
    if (retried || errmax_ > kErrcon) {
      const double power = retried ? kPshrnk : kPgrow;
      h = static_cast<float>(kSafety * hd * std::exp(power * std::log(double{errmax_})));
    }
    if (retried) {
      retry(h);
    } else {
      accept(errmax_, h);
    }
  }

 private:
  // The Cash-Karp tableau as single-precision numbers.
  using F = float;
  static constexpr double kA2 = 0.2f, kA3 = 0.3f, kA4 = 0.6f, kA5 = 1.0f, kA6 = 0.875f;
  static constexpr float kC1 = F(37.0 / 378.0), kC3 = F(250.0 / 621.0), kC4 = F(125.0 / 594.0),
                         kC6 = F(512.0 / 1771.0);
  static constexpr double kDc1 = F(kC1 - double(F(2825.0 / 27648.0))),
                          kDc3 = F(kC3 - double(F(18575.0 / 48384.0))),
                          kDc4 = F(kC4 - double(F(13525.0 / 55296.0))),
                          kDc5 = F(-277.0 / 14336.0), kDc6 = F(kC6 - 0.25);
  // The step control and the integration's limits.
  static constexpr double kSafety = 0.9f, kPgrow = -0.2f, kPshrnk = -0.25f, kErrcon = 1.89e-4f;
  static constexpr double kShrinkLimit = 0.1f;  // a retried step is at least a tenth of the last
  static constexpr int kMaxSteps = 10000;
  static constexpr double kTiny = 1.0e-30f;

  // A step from x_ with the suggested step h_ (the slope at x_ known or asked for next): the
  // step is cut to end at x2.
  void begin_step() {
    if (slope_known_) {
      yscal_ = static_cast<float>(std::fabs(static_cast<double>(y_)) +
                                  std::fabs(static_cast<double>(h_) * dydx_) + kTiny);
    }
    h_suggested_ = h_;  // the scale of the error takes the step before the cut
    const double xh = static_cast<double>(x_) + h_;
    if ((xh - x2d_) * (xh - x1d_) > 0.0) h_ = static_cast<float>(x2d_ - x_);
    h_try_ = h_;
  }

  // One attempt of the step h_try_, from the slope at x_ and those of stages 3 to 6: the
  // advanced solution and its error estimate, as the Cash-Karp step forms them, and the error
  // measure of the step control.
  void attempt(float ak3, float ak4, float ak5, float ak6) {
    const double hd = h_try_;
    yout_ = static_cast<float>(
        y_ + hd * (double(kC1) * dydx_ + double(kC3) * ak3 + double(kC4) * ak4 +
                   double(kC6) * ak6));
    const float yerr = static_cast<float>(
        hd * (kDc1 * dydx_ + kDc3 * ak3 + kDc4 * ak4 + kDc5 * ak5 + kDc6 * ak6));
    end_slope_ = ak5;  // the slope at x_ + h_try_
    const float errmax = static_cast<float>(
        fmax_inline(0.0f, std::fabs(static_cast<double>(yerr) / yscal_)));
    errmax_ = static_cast<float>(static_cast<double>(errmax) / eps_);
  }

  // The step control after an error above the tolerance: the step shrunk to htemp,
  // at least a tenth of it.
  void retry(float htemp) {
    const double hd = h_try_;
    const double hmag = std::fmax(std::fabs(double{htemp}), kShrinkLimit * std::fabs(hd));
    h_try_ = static_cast<float>(std::copysign(hmag, hd));
    const float xnew = static_cast<float>(static_cast<double>(x_) + h_try_);
    if (xnew == x_) warn(" stepsize underflow in rkqs\n", underflows_);
    // No smaller step is left: the last attempt's solution is taken with a step of 0.
    if (h_try_ != 0.0f) return;
    end_slope_ = dydx_;  // the step does not move
    const double h0 = h_try_;
    const double grown = kSafety * h0 * std::exp(kPgrow * std::log(double{errmax_}));
    accept(errmax_, static_cast<float>(grown));
  }

  // An accepted step; h_grown is safety h errmax^pgrow (read only when errmax > errcon).
  void accept(float errmax, float h_grown) {
    const double hd = h_try_;
    const float hnext = errmax > kErrcon ? h_grown : static_cast<float>(5.0 * hd);
    x_ = static_cast<float>(static_cast<double>(x_) + h_try_);
    y_ = yout_;
    dydx_ = end_slope_;
    // The integration's end test and step bookkeeping.
    if ((x_ - x2d_) * (x2d_ - x1d_) >= 0.0) {
      done_ = true;
      return;
    }
    if (std::fabs(hnext) < hmin_) {
      int unused = 0;
      warn(" stepsize smaller than minimum in odeint\n", unused);
    }
    h_ = hnext;
    if (++nstp_ > kMaxSteps) {
      too_many_ = true;
      done_ = true;
      if (warn_ != nullptr) *warn_ << " too many steps in odeint\n";
      return;
    }
    begin_step();
  }

  void warn(const char* text, int& count) {
    if (warn_ != nullptr) {
      *warn_ << text;
    } else {
      ++count;
    }
  }

  float ystart_ = 0, y_ = 0, yout_ = 0, x_ = 0, h_ = 0, h_suggested_ = 0, h_try_ = 0;
  float eps_ = 0, hmin_ = 0;
  double x1d_ = 0, x2d_ = 0;
  float dydx_ = 0, yscal_ = 0, end_slope_ = 0, errmax_ = 0;
  std::ostream* warn_ = nullptr;
  int underflows_ = 0;
  int nstp_ = 0;
  bool too_many_ = false, done_ = false, slope_known_ = false;
};

}  // namespace tremo
