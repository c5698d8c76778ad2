#include "model/spectrum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <sstream>
#include <vector>

#include "model/model_test_support.h"
#include "model/source.h"

namespace tremo {
namespace {

using testing::near_rel;

// One case with every factor of the spectrum on: single corner, M 6, 100 bars, beta 3.7; low cut
// 0.1 Hz order 2; high-cut type 1 from 10 to 30 Hz; crustal table 0.1/1/10 Hz -> 1/2/4; three-segment
// Q with c_q 3.5 at rmod 30; kappa 0.03; fmax 20 Hz; spreading option 4 (r1 15); oscillator 12 Hz,
// 5 % damping, acceleration (idva 2).
ParameterSet full_case() {
  ParameterSet ps;
  auto& cp = ps.const_params;
  cp.beta = 3.7f, cp.rho = 2.8f, cp.prtitn = 0.707f, cp.rtp = 0.55f, cp.fs = 2.0f;
  ps.source_shape_params.numsource = 1;
  ps.source_shape_params.pf_a = 2.0f, ps.source_shape_params.pd_a = 1.0f;
  auto& st = ps.stress_specification_params;
  st.istress_model = 1, st.stressc = 100.0f;
  ps.magdist.amag = 6.0f;
  ps.magdist.rmod = 30.0f, ps.magdist.rrup = 20.0f;
  ps.gsprd_params.r_ref = 1.0f;
  ps.gsprd_params.i_gsprd_option = 4;
  ps.kzt_gsprd_params.r1_kzt_gsprd = 15.0f;
  auto& q = ps.q_params;
  q.fr1 = 1.0f, q.Qr1 = 180.0f, q.s1 = 0.45f, q.ft1 = 2.0f, q.ft2 = 5.0f;
  q.fr2 = 10.0f, q.qr2 = 700.0f, q.s2 = 0.5f, q.c_q = 3.5f;
  ps.site_dimin_params.akappa = 0.03f, ps.site_dimin_params.fm = 20.0f;
  ps.site_dimin_params.dkappadmag = 0.01f, ps.site_dimin_params.amagkref = 6.0f;
  auto& sa = ps.site_amp_params;
  sa.namps = 3;
  sa.famp[0] = 0.1f, sa.famp[1] = 1.0f, sa.famp[2] = 10.0f;
  sa.amp[0] = 1.0f, sa.amp[1] = 2.0f, sa.amp[2] = 4.0f;
  ps.lowcut_filter__params.fcut = 0.1f, ps.lowcut_filter__params.norder = 2;
  auto& hc = ps.highcut_filter__params;
  hc.itype_hcfilt = 1, hc.fhc1 = 10.0f, hc.fhc2 = 30.0f, hc.eta_hcfilt = 1.0f;
  cp.iaorins = 2, cp.idva = 2;
  ps.rs.freq_osc = 12.0f, ps.rs.damp = 0.05f;
  return ps;
}

TEST(SpectAmp, FullCaseWithEveryFactor) {
  ParameterSet ps = full_case();
  std::array<float, 2> fas{};
  const std::array<float, 2> freq = {3.0f, 15.0f};
  tremofas(ps, fas, freq, 2);
  EXPECT_TRUE(near_rel(ps.source_scale_params.fa, 0.376353711));
  EXPECT_TRUE(near_rel(ps.const_params.amp_const_gsprd, 48.9596481));
  EXPECT_TRUE(near_rel(fas[0], 0.0709671155, 2e-6));
  EXPECT_TRUE(near_rel(fas[1], 0.0374022536, 2e-6));
  EXPECT_EQ(spect_amp(ps, 15.0f), fas[1]);
}

TEST(SpectAmp, PowerOfTwoPiF) {
  ParameterSet ps = full_case();
  ps.const_params.iaorins = 1;
  tremofas(ps, {}, {}, 0);
  ps.const_params.idva = 0;
  const float disp = spect_amp(ps, 3.0f);
  ps.const_params.idva = 2;
  const double w = 2.0 * 3.14159274 * 3.0;
  EXPECT_TRUE(near_rel(spect_amp(ps, 3.0f), disp * w * w, 3e-7));
  // At f = 0: (2 pi f)^idva is 0 for idva > 0 and 1 for idva 0 (no NaN from 0^0).
  ps.lowcut_filter__params.fcut = 0.0f;
  EXPECT_EQ(spect_amp(ps, 0.0f), 0.0f);
  ps.const_params.idva = 0;
  const float at0 = spect_amp(ps, 0.0f);
  EXPECT_FALSE(std::isnan(at0));
  EXPECT_TRUE(near_rel(at0, 48.9596481 * 1.0 /*shape*/ * 1.0 /*amp*/ * 1.0 /*dimin*/ *
                                /* option 4 at f 0, r 30 */ 0.0172229987));
}

TEST(SpectAmp, OscillatorOfVelocityIsZero) {
  ParameterSet ps = full_case();
  ps.const_params.idva = 1;
  tremofas(ps, {}, {}, 0);
  for (float f : {0.5f, 3.0f, 12.0f, 40.0f}) EXPECT_EQ(spect_amp(ps, f), 0.0f);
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
    ParameterSet ps = full_case();
    ps.highcut_filter__params.itype_hcfilt = 0;
    ps.site_dimin_params.fm = 0.0f;
    tremofas(ps, {}, {}, 0);
    ps.const_params.iaorins = 1;
    ps.const_params.idva = 0;
    const float plain = spect_amp(ps, c.f);
    ps.const_params.iaorins = c.iaorins;
    ps.const_params.idva = 2;
    const float with_response = spect_amp(ps, c.f);
    EXPECT_EQ(ps.const_params.idva, 0);  // the instrument records displacement
    EXPECT_TRUE(near_rel(with_response / plain, c.r, 3e-7));
  }
}

TEST(SpectAmp, InstrumentResponseAtZeroFrequencyIsNoted) {
  // s = 0 makes the instrument response exactly 0: the response routine notes it on the console.
  for (int iaorins : {3, 4}) {
    SCOPED_TRACE(::testing::Message() << "iaorins " << iaorins);
    ParameterSet ps = full_case();
    std::ostringstream out;
    ps.out = &out;
    ps.lowcut_filter__params.fcut = 0.0f;
    tremofas(ps, {}, {}, 0);
    ps.const_params.iaorins = iaorins;
    EXPECT_GT(spect_amp(ps, 1.0f), 0.0f);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(spect_amp(ps, 0.0f), 0.0f);
    EXPECT_EQ(out.str(), " for f=  0.0 ampreal, ampimg = 0\n");
  }
}

TEST(SpectAmp, FrequencyIndependentSpreadingIsInTheConstant) {
  // Options 0, 6 and 7 skip the per-frequency spreading; the constant holds it.
  ParameterSet ps = full_case();
  ps.const_params.iaorins = 1, ps.const_params.idva = 0;
  ps.gsprd_params.i_gsprd_option = 7;
  auto& s = ps.stafford_gsprd_params;
  s.g1_gsprd = -1.0f, s.rt_gsprd = 50.0f, s.g2_gsprd = -0.5f;
  tremofas(ps, {}, {}, 0);
  const float g7 = ps.gsprd_params.gsprd;
  const float a7 = spect_amp(ps, 3.0f);
  ps.gsprd_params.i_gsprd_option = 3;  // frequency-dependent: constant spreading 1
  tremofas(ps, {}, {}, 0);
  EXPECT_EQ(ps.gsprd_params.gsprd, 1.0f);
  const float a3 = spect_amp(ps, 3.0f);
  const double g3 = std::pow(1.0 / 30.0, 1.3f);  // option 3 at 3 Hz, r 30 < rc
  EXPECT_TRUE(near_rel(a7 / a3, g7 / g3, 1e-6));
}

TEST(SpectAmp, WritesBackIntoTheParameterSet) {
  ParameterSet ps = full_case();
  ps.source_shape_params.numsource = 13;
  ps.source_shape_params.pf_b = 3.0f, ps.source_shape_params.pd_b = 0.7f;
  ps.gsprd_params.i_gsprd_option = 2;
  ps.gsprd_params.r_ref = 2.0f;
  float fas = 0;
  const float f = 3.0f;
  tremofas(ps, {&fas, 1}, {&f, 1}, 1);
  const auto& sh = ps.source_shape_params;
  EXPECT_EQ(sh.pf_a, 4.0f);
  EXPECT_EQ(sh.pd_a, 0.25f);
  EXPECT_EQ(sh.pf_b, 4.0f);
  EXPECT_EQ(sh.pd_b, 0.25f);
  EXPECT_EQ(ps.gsprd_params.r_ref, 1.0f);  // option 2 works with r_ref 1
  ps.gsprd_params.i_gsprd_option = 1;
  spect_amp(ps, f);
  EXPECT_EQ(ps.kzt_gsprd_params.r1_kzt_gsprd, 30.0f);  // option 1 keeps min(rmod, 60)
}

TEST(Tremofas, NoFrequenciesStillScalesTheSource) {
  ParameterSet ps = full_case();
  tremofas(ps, {}, {}, 0);
  EXPECT_TRUE(near_rel(ps.source_scale_params.am0, 1.12201652e+25));
  EXPECT_TRUE(near_rel(ps.source_scale_params.fa, 0.376353711));
  EXPECT_TRUE(near_rel(ps.const_params.amp_const_gsprd, 48.9596481));
}

TEST(Harmoscf, OscillatorFactor) {
  EXPECT_TRUE(near_rel(harmoscf(3.0f, 12.0f, 0.05f, 0), 0.0666429773));
  EXPECT_TRUE(near_rel(harmoscf(3.0f, 12.0f, 0.05f, 2), 0.000187565136));
  // At resonance: 1/((2 pi)^2 2 damp fo^2).
  EXPECT_TRUE(near_rel(harmoscf(12.0f, 12.0f, 0.05f, 2), 0.0017590482));
  EXPECT_EQ(harmoscf(3.0f, 12.0f, 0.05f, 1), 0.0f);
}

TEST(PolesZerosResponse, AmplitudePhaseAndZeroNotice) {
  ParameterSet ps;
  std::ostringstream out;
  ps.out = &out;
  const std::array<std::complex<float>, 2> poles = {std::complex<float>(-5.41925f, -5.68479f),
                                                   std::complex<float>(-5.41925f, 5.68479f)};
  float amplitude = 0, phase = 0;
  poles_zeros_response(ps, 2.0f, 3.0f, 2, 2, poles, 1, amplitude, phase);
  EXPECT_TRUE(near_rel(amplitude, 0.226061389));
  EXPECT_TRUE(near_rel(phase, -0.61508894));
  EXPECT_EQ(out.str(), "");
  phase = 5.0f;
  poles_zeros_response(ps, 0.0f, 3.0f, 2, 2, poles, 0, amplitude, phase);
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
    EXPECT_NEAR(durpath(c.r, 4, rdur, dur, 0.04f, 1, 6.0f), c.d, 2e-6) << "r " << c.r;
  }
  EXPECT_EQ(durpath(40.0f, 0, rdur, dur, 0.04f, 1, 6.0f), 0.0f);  // no knots
  ParameterSet ps;
  ps.path_dur_params.nknots = 4;
  ps.path_dur_params.rdur = {0.0f, 10.0f, 70.0f, 130.0f};
  ps.path_dur_params.dur = {0.0f, 0.0f, 9.6f, 7.8f};
  ps.path_dur_params.slope_last = 0.04f;
  ps.magdist.rmod = 40.0f;
  EXPECT_EQ(durpath(ps), durpath(40.0f, 4, rdur, dur, 0.04f, 1, 6.0f));
}

}  // namespace
}  // namespace tremo
