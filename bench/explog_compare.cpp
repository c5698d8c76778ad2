// Compares the table-driven exp/log (numerics/explog.h) with the C library's std::exp/std::log over
// large samples of arguments, against a quadruple-precision reference, and checks that the batch
// (SIMD) forms give the scalar bits. Prints, per sample: how many double results differ from the
// library's, how many of each are not correctly rounded, the largest error in ulp of each, and how
// many results differ once rounded to float (static_cast<float> of each).
//
// Usage: explog_compare [N] (arguments per sample, default 4000000; the hard-case samples hold
// N/100 arguments each).
#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "numerics/explog.h"

namespace {

using Quad = __float128;

// Counts and largest errors for one chunk, one sample or all samples of a function. "Wrong" means
// different from the reference rounded to the same type, so a result can be wrong with an error
// barely above 0.5 ulp.
struct Tally {
  std::size_t n = 0, differ = 0, ours_wrong = 0, lib_wrong = 0, float_differ = 0,
              float_ours_wrong = 0, float_lib_wrong = 0, simd_differ = 0;
  double max_ulp_ours = 0.0, max_ulp_lib = 0.0;
  // Counts add up while errors take the maximum, so merging doesn't depend on how the arguments
  // were split or in which order the parts come.
  void add(const Tally& t) {
    n += t.n;
    differ += t.differ;
    ours_wrong += t.ours_wrong;
    lib_wrong += t.lib_wrong;
    float_differ += t.float_differ;
    float_ours_wrong += t.float_ours_wrong;
    float_lib_wrong += t.float_lib_wrong;
    simd_differ += t.simd_differ;
    max_ulp_ours = std::max(max_ulp_ours, t.max_ulp_ours);
    max_ulp_lib = std::max(max_ulp_lib, t.max_ulp_lib);
  }
};

// The ulp of the double binade holding the true value t (t finite, non-zero).
Quad ulp_of(Quad t) {
  const Quad a = fabsq(t);
  // Subnormals all share the spacing 2^-1074, so the exponent formula below would give too small
  // an ulp for them.
  if (a < static_cast<Quad>(0x1p-1022)) return static_cast<Quad>(0x1p-1074);
  int e = 0;
  frexpq(a, &e);  // a = m 2^e, m in [0.5, 1)
  // A double has 53 significant bits. For t = 1, frexpq gives m = 0.5 and e = 1, so the ulp is
  // 2^-52, the spacing just above 1.
  return ldexpq(static_cast<Quad>(1.0), e - 53);
}

// Error of y against the unrounded reference, so even a correctly rounded result can show up to
// 0.5. Matching infinities count as exact, and a non-zero y for a zero t gets a huge value in
// place of a division by an ulp that has no meaning there.
double ulp_error(double y, Quad t) {
  if (std::isinf(y) && std::isinf(static_cast<double>(t)) && (y > 0) == (t > 0)) return 0.0;
  if (t == 0) return y == 0.0 ? 0.0 : 1e300;
  return static_cast<double>(fabsq(static_cast<Quad>(y) - t) / ulp_of(t));
}

// Position of t between the two doubles around it, in ulp (0.5 = halfway).
double halfway_distance(Quad t) {
  const Quad u = ulp_of(t);
  const Quad a = fabsq(t);
  // Rounds the magnitude down to a multiple of the ulp. For t = 1 + 2^-53, below is 1 and the
  // fraction is 0.5, so the distance returned is 0; for t exactly a double it is 0.5.
  const Quad below = floorq(a / u) * u;
  return static_cast<double>(fabsq((a - below) / u - static_cast<Quad>(0.5)));
}

// One function under test with its rivals. The fields ours and lib have the same type, so swapping
// them in an initializer compiles and silently exchanges their columns.
struct Function {
  const char* name;
  double (*ours)(double);
  double (*lib)(double);
  Quad (*ref)(Quad);
  void (*batch)(const double*, double*, std::size_t);
};

double lib_exp(double x) { return std::exp(x); }
double lib_log(double x) { return std::log(x); }
Quad ref_exp(Quad x) { return expq(x); }
Quad ref_log(Quad x) { return logq(x); }

Tally run_chunk(const Function& f, const std::vector<double>& xs) {
  Tally t;
  std::vector<double> simd(xs.size());
  // The batch form runs once over the whole chunk, before the scalar loop, so that each lane can
  // be compared with the scalar result for the same argument.
  f.batch(xs.data(), simd.data(), xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i];
    const double a = f.ours(x);
    const double b = f.lib(x);
    const Quad r = f.ref(static_cast<Quad>(x));
    // The quad reference rounded to double stands for the correctly rounded result.
    const double rd = static_cast<double>(r);
    ++t.n;
    // Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0 and takes equal NaN
    // patterns as a match.
    if (std::bit_cast<std::uint64_t>(simd[i]) != std::bit_cast<std::uint64_t>(a)) ++t.simd_differ;
    if (std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b)) ++t.differ;
    if (a != rd) ++t.ours_wrong;
    if (b != rd) ++t.lib_wrong;
    // The reference goes from quad straight to float, whereas a and b have already been rounded to
    // double. A correctly rounded double near a float halfway point can therefore still end up as
    // a different float.
    const float af = static_cast<float>(a), bf = static_cast<float>(b),
                rf = static_cast<float>(r);
    if (af != bf) ++t.float_differ;
    if (af != rf) ++t.float_ours_wrong;
    if (bf != rf) ++t.float_lib_wrong;
    // Overflowed and zero references are left out of the ulp maxima, though they still count in
    // the comparisons above.
    if (std::isfinite(rd) && rd != 0.0) {
      t.max_ulp_ours = std::max(t.max_ulp_ours, ulp_error(a, r));
      t.max_ulp_lib = std::max(t.max_ulp_lib, ulp_error(b, r));
    }
  }
  return t;
}

Tally run(const Function& f, const std::vector<double>& xs) {
  const unsigned nthreads = 4;
  std::vector<Tally> parts(nthreads);
  std::vector<std::thread> threads;
  // Rounded up so that four chunks cover everything. With 10 arguments the chunk is 3 and the
  // parts hold 3, 3, 3 and 1.
  const std::size_t chunk = (xs.size() + nthreads - 1) / nthreads;
  for (unsigned k = 0; k < nthreads; ++k) {
    // k is captured by value because the loop variable changes while threads run. Each thread
    // writes only parts[k], and parts has its final size already, so no lock is needed.
    threads.emplace_back([&, k] {
      // Clamping both ends keeps late chunks in range: with 5 arguments the chunk is 2, and the
      // last thread gets the empty range from 5 to 5.
      const std::size_t lo = std::min(xs.size(), k * chunk);
      const std::size_t hi = std::min(xs.size(), lo + chunk);
      parts[k] = run_chunk(f, std::vector<double>(xs.begin() + lo, xs.begin() + hi));
    });
  }
  // Joining must come before the merge, since the threads write to parts and read xs and f by
  // reference.
  for (auto& th : threads) th.join();
  Tally all;
  for (const auto& p : parts) all.add(p);
  return all;
}

void print(const char* fn, const std::string& sample, const Tally& t) {
  std::printf("%-4s %-34s %9zu %8zu %7.4f%% %8zu %8zu %7.4f %7.4f %6zu %6zu %6zu %5zu\n", fn,
              sample.c_str(), t.n, t.differ, 100.0 * t.differ / t.n, t.ours_wrong, t.lib_wrong,
              t.max_ulp_ours, t.max_ulp_lib, t.float_differ, t.float_ours_wrong, t.float_lib_wrong,
              t.simd_differ);
}

// Arguments whose true result lies within 0.001 ulp of a halfway point, drawn from gen.
std::vector<double> hard_cases(const Function& f, std::size_t count,
                               const std::function<double(std::mt19937_64&)>& gen,
                               std::uint64_t seed) {
  std::vector<double> out;
  std::mt19937_64 rng(seed);
  // Rejection sampling: the accepted band is 0.002 ulp wide, so about one draw in 500 passes if
  // the fractions are spread evenly. Each try costs a quad evaluation, which is why these samples
  // are smaller. A generator that never comes near a halfway point would keep this loop running.
  while (out.size() < count) {
    const double x = gen(rng);
    if (halfway_distance(f.ref(static_cast<Quad>(x))) < 0.001) out.push_back(x);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4000000;
  const Function fexp{"exp", tremo::elem::exp, lib_exp, ref_exp, tremo::elem::exp_n};
  const Function flog{"log", tremo::elem::log, lib_log, ref_log, tremo::elem::log_n};

  // The returned generator holds a and b by value, as it outlives this call. It builds a new
  // distribution per draw, so its results depend only on the engine passed in.
  auto uniform = [](double a, double b) {
    return [a, b](std::mt19937_64& g) { return std::uniform_real_distribution<double>(a, b)(g); };
  };
  auto log_uniform = [](double a, double b) {
    return [a, b](std::mt19937_64& g) {
      return std::exp(std::uniform_real_distribution<double>(std::log(a), std::log(b))(g));
    };
  };
  // Every positive finite double with equal weight per bit pattern (so per binade), subnormals
  // included.
  auto all_positive = [](std::mt19937_64& g) {
    for (;;) {
      // Clearing the sign bit leaves a non-negative pattern. Zero, infinity and NaN patterns are
      // then drawn again; the last two start at 0x7ff0000000000000.
      const std::uint64_t b = g() & 0x7fffffffffffffffULL;
      if (b != 0 && b < 0x7ff0000000000000ULL) return std::bit_cast<double>(b);
    }
  };
  auto sample = [n](const std::function<double(std::mt19937_64&)>& gen, std::uint64_t seed,
                    std::size_t count) {
    std::mt19937_64 rng(seed);
    std::vector<double> xs(count);
    for (auto& x : xs) x = gen(rng);
    return xs;
  };

  std::printf("SIMD target of the batch forms: %s\n", tremo::elem::simd_target_name());
  std::printf(
      "columns: function, sample, N, differ from libm (count, %%), not correctly rounded (ours, "
      "libm), max error ulp (ours, libm), float-rounded: differ from libm, not correctly "
      "rounded (ours, libm), SIMD lanes differing from scalar\n");
  // A row of the report. With hard set, gen only proposes arguments and hard_cases filters them.
  // The pointer f also identifies the function: comparing it with &fexp picks the total and,
  // later, the cheaper form.
  struct Set {
    const Function* f;
    std::string name;
    std::function<double(std::mt19937_64&)> gen;
    bool hard;
  };
  const std::vector<Set> sets = {
      {&fexp, "uniform [-40, 40]", uniform(-40.0, 40.0), false},
      {&fexp, "uniform [-1, 1]", uniform(-1.0, 1.0), false},
      {&fexp, "uniform [-745.2, 709.8] (full)", uniform(-745.2, 709.8), false},
      {&fexp, "near halfway, [-40, 40]", uniform(-40.0, 40.0), true},
      {&fexp, "near halfway, full range", uniform(-745.2, 709.8), true},
      {&flog, "log-uniform [1e-6, 1e8]", log_uniform(1e-6, 1e8), false},
      {&flog, "uniform [0.5, 2]", uniform(0.5, 2.0), false},
      {&flog, "1 + uniform [-2^-7, 2^-7]", uniform(1.0 - 0x1p-7, 1.0 + 0x1p-7), false},
      {&flog, "all positive doubles (full)", all_positive, false},
      {&flog, "near halfway, [1e-6, 1e8]", log_uniform(1e-6, 1e8), true},
      {&flog, "near halfway, all positive", all_positive, true},
  };
  Tally tot_exp, tot_log;
  std::uint64_t seed = 20261221;
  for (const auto& s : sets) {
    // A new seed per sample keeps the samples independent yet repeatable. The second loop goes on
    // counting, so it draws other arguments than this one.
    ++seed;
    const std::vector<double> xs =
        s.hard ? hard_cases(*s.f, n / 100, s.gen, seed) : sample(s.gen, seed, n);
    const Tally t = run(*s.f, xs);
    print(s.f->name, s.name, t);
    (s.f == &fexp ? tot_exp : tot_log).add(t);
  }
  print("exp", "all samples", tot_exp);
  print("log", "all samples", tot_log);

  // The cheaper forms of the batch spectrum against the suite's exp and log and the C library's,
  // over the arguments of their ranges (|x| <= kNearExpLimit; positive normal numbers).
  std::printf(
      "\ncheaper forms (%s): largest |exp_near/exp - 1| and |log_near - log|/(1 + |log|), in "
      "powers of 2; their bounds are 2^%.0f and 2^%.0f\n",
      tremo::elem::simd_target_name(), std::log2(tremo::elem::kNearExpDiff),
      std::log2(tremo::elem::kNearLogDiff));
  for (const auto& s : sets) {
    ++seed;
    std::vector<double> xs =
        s.hard ? hard_cases(*s.f, n / 100, s.gen, seed) : sample(s.gen, seed, n);
    const bool is_exp = s.f == &fexp;
    // Keeps only arguments the cheaper forms are specified for. This must precede sizing near, and
    // it can make the printed count smaller than the number drawn.
    std::erase_if(xs, [&](double x) {
      return is_exp ? !(std::fabs(x) <= tremo::elem::kNearExpLimit) : !(x >= 0x1p-1022);
    });
    std::vector<double> near(xs.size());
    (is_exp ? tremo::elem::exp_near_n : tremo::elem::log_near_n)(xs.data(), near.data(),
                                                                  xs.size());
    // Relative for exp, whose values span many magnitudes. For log the divisor 1 + |log| makes the
    // measure nearly absolute around x = 1, where log is close to 0 and a relative error would
    // blow up; at log = 20 it divides by 21.
    auto distance = [&](double v, double exact) {
      return is_exp ? std::fabs(v / exact - 1.0) : std::fabs(v - exact) / (1.0 + std::fabs(exact));
    };
    double ours = 0.0, lib = 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      ours = std::max(ours, distance(near[i], s.f->ours(xs[i])));
      lib = std::max(lib, distance(near[i], s.f->lib(xs[i])));
    }
    // When no result differs the maximum is 0, whose log2 is minus infinity, so -1074 is printed
    // instead.
    std::printf("%-4s %-34s %9zu  from ours 2^%6.1f  from libm 2^%6.1f\n", s.f->name,
                s.name.c_str(), xs.size(), ours > 0 ? std::log2(ours) : -1074.0,
                lib > 0 ? std::log2(lib) : -1074.0);
  }
  return 0;
}
