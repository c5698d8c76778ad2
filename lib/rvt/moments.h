#pragma once
// Spectral moments of a Fourier amplitude spectrum, in double precision, to a stated relative
// accuracy.
//
// For the response R (ground acceleration, ground velocity, or the pseudo-acceleration of a damped
// oscillator) to an acceleration Fourier amplitude spectrum A(f) (cm/s), the moment of order k is
//
//   m_k = 2 * integral over f of |H_R(f)|^2 A(f)^2 (2 pi f)^k df,    k = 0, 1, 2, 4,
//
// with |H|^2 = 1 for acceleration, 1/(2 pi f)^2 for velocity, and for an oscillator of natural
// frequency fn and damping ratio zeta
//
//   |H(f)|^2 = fn^4 / ((fn^2 - f^2)^2 + (2 zeta f fn)^2).
//
// A sampled spectrum is interpolated log-log between its points (a power law on each interval) and
// is zero below its first and above its last frequency; an interval with a zero amplitude at either
// end is zero throughout. The moments are integrated to the relative accuracy asked for (default
// 1e-6) whatever the spacing of the points, by product integration: the spectrum's power laws are
// integrated exactly (once a spectrum, into a tree of intervals), and the response weight, an
// analytic function of ln f with poles at ln fn +- i asin(zeta), is interpolated by a polynomial of
// degree 10 at Chebyshev points over pieces small enough, by their distance from those poles, for
// the interpolation to meet the accuracy; an interval wider than that around the resonance is
// integrated by Gauss-Legendre panels on the exact product. A narrow resonance between two coarse
// points is therefore resolved however narrow it is.
//
// A spectrum given as a function A(f) is integrated adaptively (Gauss-Kronrod in ln f, breakpoints
// at the resonance) to the same relative accuracy over the band the caller gives.
//
// Bad arguments raise ArgumentError, whose message is one sentence naming the argument.
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tremo::rvt {

// A bad argument: one sentence naming the argument and what was expected.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Standard gravity, cm/s^2 (PSA in g).
inline constexpr double kGravity = 980.665;

struct Moments {
  double m0 = 0, m1 = 0, m2 = 0, m4 = 0;
};

enum class Motion { pga, pgv, psa };

// What is estimated: ground acceleration, ground velocity, or the pseudo-acceleration response of
// an oscillator of natural frequency `frequency_hz` and damping ratio `damping`.
struct Response {
  Motion motion = Motion::pga;
  double frequency_hz = 0;
  double damping = 0;

  static Response pga() { return {Motion::pga, 0, 0}; }
  static Response pgv() { return {Motion::pgv, 0, 0}; }
  // Throws ArgumentError unless period_s > 0 and 0 < damping < 1.
  static Response oscillator(double period_s, double damping);
  bool is_oscillator() const { return motion == Motion::psa; }
};

// |H_R(f)|^2 of the response to ground acceleration.
double response_weight(const Response& r, double f);

// A function-like reference that does not own or allocate (the callable must outlive it).
class SpectrumFunction {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SpectrumFunction>>>
  SpectrumFunction(F&& f)  // NOLINT: implicit on purpose
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, double x) { return (*static_cast<std::remove_reference_t<F>*>(o))(x); }) {}
  double operator()(double f) const { return call_(object_, f); }

 private:
  void* object_;
  double (*call_)(void*, double);
};

// An acceleration Fourier amplitude spectrum on strictly increasing frequencies > 0 (Hz) with
// finite amplitudes >= 0 (cm/s), at least two points. Construction checks the input (throwing
// ArgumentError naming `freqs` or `fas`) and plans the moment integrals; the object is then const
// and may be shared between threads.
class SampledSpectrum {
 public:
  SampledSpectrum(std::span<const double> freqs_hz, std::span<const double> fas_cm_s);

  std::span<const double> frequencies() const { return freqs_; }
  std::span<const double> amplitudes() const { return amps_; }
  // The log-log interpolated amplitude at f (0 outside the points).
  double amplitude(double f) const;
  // True when every amplitude is zero (every moment is then zero).
  bool is_zero() const { return all_zero_; }

  struct Plan;  // the moment plan, private to the integrator

 private:
  friend Moments moments(const SampledSpectrum&, const Response&, double);
  std::vector<double> freqs_, amps_;
  std::vector<double> log_f_, log_a_, slope_;  // per point / per interval (ln f, ln A, d ln A/d ln f)
  bool all_zero_ = true;
  std::shared_ptr<const Plan> plan_;
};

// The moments of the response to the sampled spectrum, to relative accuracy rel_tol (> 0; values
// below 1e-13 are raised to it).
Moments moments(const SampledSpectrum& fas, const Response& r, double rel_tol = 1e-6);

// The moments of the response to the spectrum A(f) given as a function, over [f_lo, f_hi]
// (0 <= f_lo < f_hi, Hz), to relative accuracy rel_tol (adaptive Gauss-Kronrod in ln f, in f
// below 0.01 Hz when f_lo = 0). A must be finite there and smooth between breakpoints: those the
// integrator sets around the resonance and `breakpoints_hz` (strictly increasing), where A may
// have a kink or a step (the frequencies of an interpolated amplification table, say); the error
// estimate assumes smoothness between them. A must also be smooth to the accuracy asked: values
// computed in single precision carry a noise of about 1e-7 of A^2, so ask 1e-6 or coarser for
// them; the refinement stops after 4,000 Gauss-Kronrod steps a call whatever the integrand.
Moments moments(SpectrumFunction fas, double f_lo, double f_hi, const Response& r,
                double rel_tol = 1e-6, std::span<const double> breakpoints_hz = {});

}  // namespace tremo::rvt
