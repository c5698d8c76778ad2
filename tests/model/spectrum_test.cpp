#include "model/spectrum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <sstream>
#include <vector>

#include "support/model_test_support.h"
#include "model/source.h"

namespace tremo {
namespace {

using testing::near_rel;

// A model and a case of it, prepared at the start of a run.
struct ModelCase {
  Model m;
  Case c;
  PreparedCase prep() const { return prepare(m, c, start_run(m)); }
  float amp(float f, std::ostream* notices = nullptr) const {
    SpectrumScratch scratch;
    scratch.notices = notices;
    return spect_amp(m, prep(), f, scratch);
  }
};

// One case with every factor of the spectrum on: single corner, M 6, 100 bars, beta 3.7; low cut
// 0.1 Hz order 2; high-cut type 1 from 10 to 30 Hz; crustal table 0.1/1/10 Hz -> 1/2/4; three-segment
// Q with c_q 3.5 at rmod 30; kappa 0.03; fmax 20 Hz; spreading option 4 (r1 15); oscillator 12 Hz,
// 5 % damping, acceleration (idva 2).
ModelCase full_case() {
  ModelCase mc;
  mc.m = testing::every_factor_model();
  Model& ps = mc.m;
  Case& c = mc.c;
  c = make_case(ps);
  c.magdist.amag = 6.0f;
  c.magdist.rmod = 30.0f, c.magdist.rrup = 20.0f;
  c.iaorins = Response::oscillator, c.idva = Motion::acceleration;
  c.perosc = 1.0f / 12.0f, c.damp = 0.05f;
  return mc;
}

TEST(SpectAmp, FullCaseWithEveryFactor) {
  const ModelCase mc = full_case();
  const PreparedCase p = mc.prep();
  EXPECT_EQ(p.freq_osc, 12.0f);
  std::array<float, 2> fas{};
  const std::array<float, 2> freq = {3.0f, 15.0f};
  tremofas(mc.m, p, fas, freq, 2);
  EXPECT_TRUE(near_rel(p.source.fa, 0.376353711));
  EXPECT_TRUE(near_rel(p.source.am0, 1.12201652e+25));
  EXPECT_TRUE(near_rel(p.amp_const_gsprd, 48.9596481));
  EXPECT_TRUE(near_rel(fas[0], 0.0709671155, 2e-6));
  EXPECT_TRUE(near_rel(fas[1], 0.0374022536, 2e-6));
  EXPECT_EQ(mc.amp(15.0f), fas[1]);
  // A walk through the frequencies with one scratch gives the values of fresh ones.
  SpectrumScratch walk;
  for (float f : {0.05f, 0.5f, 0.7f, 3.0f, 15.0f, 9.0f, 0.2f}) {
    EXPECT_EQ(spect_amp(mc.m, p, f, walk), mc.amp(f)) << "f " << f;
  }
}

TEST(SpectAmp, PowerOfTwoPiF) {
  ModelCase mc = full_case();
  mc.c.iaorins = Response::ground;
  mc.c.idva = Motion::displacement;
  const float disp = mc.amp(3.0f);
  mc.c.idva = Motion::acceleration;
  const double w = 2.0 * 3.14159274 * 3.0;
  EXPECT_TRUE(near_rel(mc.amp(3.0f), disp * w * w, 3e-7));
  // At f = 0: (2 pi f)^idva is 0 for idva > 0 and 1 for idva 0 (no NaN from 0^0).
  mc.m.lowcut_filter__params.fcut = 0.0f;
  EXPECT_EQ(mc.amp(0.0f), 0.0f);
  mc.c.idva = Motion::displacement;
  const float at0 = mc.amp(0.0f);
  EXPECT_FALSE(std::isnan(at0));
  EXPECT_TRUE(near_rel(at0, 48.9596481 * 1.0 /*shape*/ * 1.0 /*amp*/ * 1.0 /*dimin*/ *
                                /* option 4 at f 0, r 30 */ 0.0172229987));
}

TEST(SpectAmp, OscillatorResponseIsThatOfDisplacementWhateverTheCaseAsks) {
  ModelCase mc = full_case();
  const float f = 3.0f;
  const float a = mc.amp(f);  // idva 2 asked
  mc.c.idva = Motion::velocity;
  EXPECT_EQ(mc.prep().c.idva, Motion::displacement);
  EXPECT_EQ(mc.amp(f), a);
  // The factor of the response itself: 2 pi fo H(f) with H of displacement (idva 0).
  mc.c.iaorins = Response::ground;
  mc.c.idva = Motion::displacement;
  EXPECT_TRUE(near_rel(a / mc.amp(f), 2.0 * 3.14159274 * 12.0 * harmoscf(f, 12.0f, 0.05f, 0),
                       3e-7));
}

TEST(SpectAmp, InstrumentResponses) {
  // The response factor is the ratio to the spectrum without response (iaorins 1, idva 0).
  struct Case {
    int iaorins;
    float f;
    double r;
  };
  const Case cases[] = {
      {3, 100.0f, 2080.0}, {3, 1.0f, 1146.37781},  // two-pole, static magnification 2080
      {4, 1.0f, 1.0}, {4, 5.0f, 0.416141629},      // five-pole, 1 at 1 Hz
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "iaorins " << c.iaorins << " f " << c.f);
    ModelCase mc = full_case();
    mc.m.highcut_filter__params.itype_hcfilt = 0;
    mc.m.site_dimin_params.fm = 0.0f;
    mc.c.iaorins = Response::ground;
    mc.c.idva = Motion::displacement;
    const float plain = mc.amp(c.f);
    mc.c.iaorins = static_cast<Response>(c.iaorins);
    mc.c.idva = Motion::acceleration;
    EXPECT_EQ(mc.prep().c.idva, Motion::displacement);  // the instrument records displacement
    EXPECT_TRUE(near_rel(mc.amp(c.f) / plain, c.r, 3e-7));
  }
}

TEST(SpectAmp, InstrumentResponseAtZeroFrequencyIsNoted) {
  // s = 0 makes the instrument response exactly 0: the response routine notes it on the notices
  // stream of the scratch (and on none when it has none).
  for (int iaorins : {3, 4}) {
    SCOPED_TRACE(::testing::Message() << "iaorins " << iaorins);
    ModelCase mc = full_case();
    std::ostringstream out;
    mc.m.lowcut_filter__params.fcut = 0.0f;
    mc.c.iaorins = static_cast<Response>(iaorins);
    EXPECT_GT(mc.amp(1.0f, &out), 0.0f);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(mc.amp(0.0f, &out), 0.0f);
    EXPECT_EQ(out.str(), " for f=  0.0 ampreal, ampimg = 0\n");
    EXPECT_EQ(mc.amp(0.0f), 0.0f);
  }
}

TEST(SpectAmp, FrequencyIndependentSpreadingIsInTheConstant) {
  // Options 0, 6 and 7 skip the per-frequency spreading; the constant holds it.
  ModelCase mc = full_case();
  mc.c.iaorins = Response::ground, mc.c.idva = Motion::displacement;
  mc.m.gsprd_params.i_gsprd_option = 7;
  auto& s = mc.m.stafford_gsprd_params;
  s.g1_gsprd = -1.0f, s.rt_gsprd = 50.0f, s.g2_gsprd = -0.5f;
  const float g7 = mc.prep().gsprd;
  const float a7 = mc.amp(3.0f);
  mc.m.gsprd_params.i_gsprd_option = 3;  // frequency-dependent: constant spreading 1
  EXPECT_EQ(mc.prep().gsprd, 1.0f);
  const float a3 = mc.amp(3.0f);
  const double g3 = std::pow(1.0 / 30.0, 1.3f);  // option 3 at 3 Hz, r 30 < rc
  EXPECT_TRUE(near_rel(a7 / a3, g7 / g3, 1e-6));
}

TEST(SpectAmp, ModelIsLeftAsItWas) {
  // Model 13 with option 2: the spectrum uses exponents 4, 0.25 and r_ref 1 km for the case, but
  // neither goes back into the model.
  ModelCase mc = full_case();
  mc.m.source_shape_params.numsource = 13;
  mc.m.source_shape_params.pf_b = 3.0f, mc.m.source_shape_params.pd_b = 0.7f;
  mc.m.gsprd_params.i_gsprd_option = 2;
  mc.m.gsprd_params.r_ref = 2.0f;
  const Model before = mc.m;
  const PreparedCase p = mc.prep();
  EXPECT_EQ(p.source.pf_a, 4.0f);
  EXPECT_EQ(p.source.pd_b, 0.25f);
  float fas = 0;
  const float f = 3.0f;
  tremofas(mc.m, p, {&fas, 1}, {&f, 1}, 1);
  EXPECT_GT(fas, 0.0f);
  const Model& after = mc.m;
  EXPECT_EQ(after.source_shape_params.pf_b, before.source_shape_params.pf_b);
  EXPECT_EQ(after.source_shape_params.pd_b, before.source_shape_params.pd_b);
  EXPECT_EQ(after.gsprd_params.r_ref, 2.0f);
}

TEST(Harmoscf, OscillatorFactor) {
  EXPECT_TRUE(near_rel(harmoscf(3.0f, 12.0f, 0.05f, 0), 0.0666429773));
  EXPECT_TRUE(near_rel(harmoscf(3.0f, 12.0f, 0.05f, 2), 0.000187565136));
  // At resonance: 1/((2 pi)^2 2 damp fo^2).
  EXPECT_TRUE(near_rel(harmoscf(12.0f, 12.0f, 0.05f, 2), 0.0017590482));
  EXPECT_EQ(harmoscf(3.0f, 12.0f, 0.05f, 1), 0.0f);
}

TEST(PolesZerosResponse, AmplitudePhaseAndZeroNotice) {
  std::ostringstream out;
  const std::array<std::complex<float>, 2> poles = {std::complex<float>(-5.41925f, -5.68479f),
                                                   std::complex<float>(-5.41925f, 5.68479f)};
  float amplitude = 0, phase = 0;
  poles_zeros_response(2.0f, 3.0f, 2, 2, poles, 1, amplitude, phase, &out);
  EXPECT_TRUE(near_rel(amplitude, 0.226061389));
  EXPECT_TRUE(near_rel(phase, -0.61508894));
  EXPECT_EQ(out.str(), "");
  phase = 5.0f;
  poles_zeros_response(0.0f, 3.0f, 2, 2, poles, 0, amplitude, phase, &out);
  EXPECT_EQ(amplitude, 0.0f);
  EXPECT_EQ(phase, 0.0f);
  EXPECT_EQ(out.str(), " for f=  0.0 ampreal, ampimg = 0\n");
}

TEST(Durations, SourceAndPath) {
  EXPECT_TRUE(near_rel(dursource(0.5f, 0.2f, 0.3f, 2.0f, 1, 6.0f), 2.64999986));
  EXPECT_FLOAT_EQ(dursource(1.0f, 0.2f, 0.0f, 2.0f, 1, 6.0f), 5.0f);  // 1/fa only
  EXPECT_TRUE(near_rel(dursource(0.5f, 0.2f, 0.3f, 2.0f, 13, 6.0f), 4.83058882));
  // Knots 0, 10, 70, 130 km with durations 0, 0, 9.6, 7.8 s and 0.04 s/km beyond.
  const std::array<float, 4> rdur = {0.0f, 10.0f, 70.0f, 130.0f};
  const std::array<float, 4> dur = {0.0f, 0.0f, 9.6f, 7.8f};
  struct Case {
    float r;
    double d;
  };
  const Case cases[] = {{0.0f, 0.0}, {5.0f, 0.0}, {40.0f, 4.80000019}, {70.0f, 9.6},
                        {100.0f, 8.7}, {130.0f, 7.8}, {200.0f, 10.6000004}};
  for (const auto& c : cases) {
    EXPECT_NEAR(durpath(c.r, 4, rdur, dur, 0.04f), c.d, 2e-6) << "r " << c.r;
  }
  EXPECT_EQ(durpath(40.0f, 0, rdur, dur, 0.04f), 0.0f);  // no knots
  ModelCase mc;
  mc.m.source_shape_params.numsource = 5;
  mc.m.path_dur_params.nknots = 4;
  mc.m.path_dur_params.rdur = {0.0f, 10.0f, 70.0f, 130.0f};
  mc.m.path_dur_params.dur = {0.0f, 0.0f, 9.6f, 7.8f};
  mc.m.path_dur_params.slope_last = 0.04f;
  mc.c.magdist.rmod = 40.0f;
  EXPECT_EQ(durpath(mc.m, mc.prep()), durpath(40.0f, 4, rdur, dur, 0.04f));
}

}  // namespace
}  // namespace tremo
