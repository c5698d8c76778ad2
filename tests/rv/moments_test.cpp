#include "rv/moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "model/params_reader.h"
#include "model/spectrum.h"
#include "model/spectrum_batch.h"
#include "support/runge_kutta_oracle.h"
#include "support/small_model.h"
#include "run/stop.h"

namespace tremo {
namespace {

TEST(GetFup, FrequencyWhereTheDiminutionFallsToTheCutoff) {
  // fm 20 Hz alone: 20 / 0.001^0.25 = 112.468; kappa 0.04 s alone: ln(1000)/(0.04 pi) = 54.9703.
  struct {
    float fm, akappa;
    double expect;
  } const cases[] = {
      {20.0f, 0.0f, 112.468},
      {0.0f, 0.04f, 54.9703},
      {20.0f, 0.04f, 54.9703},
      {40.0f, 0.3f, 7.32937},
  };
  for (const auto& c : cases) {
    const float fup = get_fup(c.fm, c.akappa, 1e-3f);
    EXPECT_NEAR(fup, c.expect, 1e-5 * c.expect) << "fm " << c.fm << " kappa " << c.akappa;
  }
}

TEST(GetFup, NeitherKappaNorFmaxStops) {
  try {
    (void)get_fup(0.0f, 0.0f, 1e-3f);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_NE(stop.text().find("akappa = 0 and fm = 0"), std::string::npos);
    EXPECT_NE(stop.text().find("QUITTING"), std::string::npos);
  }
}

TEST(MomentIntegrand, OrderPowerAndTheZeroFrequencyRule) {
  float seen = -1;
  auto ramp = [&seen](float f) {
    seen = f;
    return 3.0f * f;
  };
  EXPECT_FLOAT_EQ(derivs(ramp, 0, 0.0f), 9e-6f);
  EXPECT_EQ(seen, 0.001f);
  EXPECT_FLOAT_EQ(derivs(ramp, 4, 2.0f), 36.0f * std::pow(4.0 * M_PI, 4.0));  // 6^2 (2 pi 2)^4
}

// integral over [0, F] of f^n e^(-a f): n!/a^(n+1) [1 - e^(-aF) sum_{k<=n} (aF)^k/k!].
double incomplete_gamma_moment(int n, double a, double F) {
  double term = 1, sum = 1, fact = 1;
  for (int k = 1; k <= n; ++k) {
    term *= a * F / k;
    sum += term;
    fact *= k;
  }
  return fact / std::pow(a, n + 1) * (1.0 - std::exp(-a * F) * sum);
}

TEST(Moments, FlatBandHasPolynomialMoments) {
  // A = 2 on [0, 15 Hz]: m_i = 2 * 4 (2 pi)^i 15^(i+1)/(i+1).
  std::ostringstream warn;
  RvScratch scratch(MessageSink(warn, warn));
  auto flat = [](float) { return 2.0f; };
  for (int i : {0, 1, 2, 4}) {
    const double expect = 8.0 * std::pow(2 * M_PI, i) * std::pow(15.0, i + 1) / (i + 1);
    EXPECT_NEAR(amom_rv(i, 15.0f, 1e-5f, flat, scratch), expect, 1e-5 * expect) << "order " << i;
  }
  EXPECT_EQ(warn.str(), "");
}

TEST(Moments, ReusingTheEndOfStepSlopeChangesNothing) {
  // amom_rv skips the spectrum evaluation the integrator repeats at the start of each step: the
  // moment is bit-identical to integrating derivs directly, with fewer spectrum calls.
  std::ostringstream warn;
  RvScratch scratch(MessageSink(warn, warn));
  int calls = 0;
  auto omega_squared = [&calls](float f) {
    ++calls;
    return static_cast<float>(f * f / (1.0 + f * f / 4.0) * std::exp(-0.1 * f));
  };
  for (int i : {0, 2, 4}) {
    calls = 0;
    const float m = amom_rv(i, 30.0f, 1e-5f, omega_squared, scratch);
    const int reused_calls = calls;
    calls = 0;
    float y[1] = {0};
    int nok = 0, nbad = 0;
    OdePath path;
    odeint(y, 1, 0.0f, 30.0f, 1e-5f, 0.1f, 0.0f, nok, nbad,
           [&](float f, const float*, float* d) { d[0] = derivs(omega_squared, i, f); }, path,
           warn);
    EXPECT_EQ(m, static_cast<float>(2.0 * y[0])) << "order " << i;
    EXPECT_EQ(reused_calls, calls - nok - nbad + 1) << "order " << i;  // one saved per later step
  }
}

TEST(Moments, KappaOnlyAccelerationSpectrumMatchesTheIncompleteGamma) {
  // A(f) = K (2 pi f)^2 e^(-pi kappa f): m_i = 2 K^2 (2 pi)^(4+i) * integral f^(4+i) e^(-2 pi kappa f).
  for (float eps : {1e-3f, 1e-5f}) {
    std::ostringstream summary;
    RvScratch scratch(MessageSink(summary, summary));
    testing::SmallModel km = testing::kappa_only_model(0.04f);
    const float fup = get_fup(0.0f, 0.04f, 1e-3f);
    const PreparedCase p = prepare(km.m, km.c, start_run(km.m));
    const double k = p.amp_const_gsprd;
    for (int i : {0, 1, 2, 4}) {
      const double expect = 2.0 * k * k * std::pow(2 * M_PI, 4 + i) *
                            incomplete_gamma_moment(4 + i, 2 * M_PI * 0.04, fup);
      EXPECT_NEAR(amom_rv(i, fup, eps, CaseSpectrum(km.m, p), scratch), expect, eps * expect)
          << "order " << i << " eps " << eps;
    }
  }
}

// The four moments integrated together over a batch give the four amom_rv results to the last
// bit, with the warnings in the order of four integrations one after the other: a spectrum with
// an integrable spike, also with a tolerance that no float step meets (each integration runs out
// of steps), and the example model over magnitudes, distances and motions.
TEST(Moments, TogetherAsOneAfterTheOther) {
  struct Spike {
    float operator()(float f) const {
      return static_cast<float>(1.0 / (1e-6 + std::fabs(f - 0.7)) * std::exp(-f));
    }
    void operator()(const float* f, float* a, std::size_t n) const {
      for (std::size_t k = 0; k < n; ++k) a[k] = (*this)(f[k]);
    }
  };
  for (float eps : {1e-5f, 1e-12f}) {
    std::ostringstream w1, w2;
    RvScratch one(MessageSink(w1, w1)), together(MessageSink(w2, w2));
    RvMoments want;
    want.amom0 = amom_rv(0, 5.0f, eps, Spike{}, one);
    want.amom1 = amom_rv(1, 5.0f, eps, Spike{}, one);
    want.amom2 = amom_rv(2, 5.0f, eps, Spike{}, one);
    want.amom4 = amom_rv(4, 5.0f, eps, Spike{}, one);
    const RvMoments got = moments_together(5.0f, eps, Spike{}, together);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "eps " << eps;
    EXPECT_EQ(w2.str(), w1.str());
    if (eps < 1e-6f) {
      EXPECT_EQ(w1.str().substr(0, 26), " too many steps in odeint\n");
    }
  }

  std::ostringstream text;
  Model m;
  get_params(m, std::string(TREMO_SOURCE_DIR) + "/examples/wna.params", false, text);
  RvScratch scratch(MessageSink(text, text));
  int cases = 0;
  for (float amag : {4.0f, 6.5f, 8.0f}) {
    for (float r : {1.0f, 30.0f, 300.0f}) {
      for (float per : {-1.0f, 0.0f, 0.01f, 0.3f, 3.0f, 10.0f}) {
        Case c = make_case(m);
        c.magdist.amag = amag;
        c.magdist.rjb = c.magdist.rrup = c.magdist.r = c.magdist.rmod = r;
        if (per < 0.0f) {
          c.iaorins = Response::ground, c.idva = Motion::velocity;
        } else if (per == 0.0f) {
          c.iaorins = Response::ground, c.idva = Motion::acceleration;
        } else {
          c.iaorins = Response::oscillator, c.idva = Motion::displacement, c.perosc = per, c.damp = 0.05f;
        }
        const float fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
        const PreparedCase p = prepare(m, c, start_run(m));
        CaseSpectrum spectrum(m, p);
        RvMoments want;
        want.amom0 = amom_rv(0, fup, m.rv.eps_int, spectrum, scratch);
        want.amom1 = amom_rv(1, fup, m.rv.eps_int, spectrum, scratch);
        want.amom2 = amom_rv(2, fup, m.rv.eps_int, spectrum, scratch);
        want.amom4 = amom_rv(4, fup, m.rv.eps_int, spectrum, scratch);
        const BatchSpectrum batch(m, p, scratch.spectrum);
        const RvMoments got = moments_together(fup, m.rv.eps_int, batch, scratch);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << "M " << amag << " R " << r << " T " << per;
        ++cases;
      }
    }
  }
  EXPECT_EQ(cases, 54);
}

}  // namespace
}  // namespace tremo
