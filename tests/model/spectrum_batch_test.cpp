// The batch evaluation of the spectrum gives spect_amp's values to the last bit for every
// setting of the case (each source shape, Q form, filter, table, spreading form and response),
// at frequencies on and between the points where a factor changes form, on every instruction set
// compiled in and supported here, for batches of every length (whole vectors and a padded rest).
#include "model/spectrum_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/model_test_support.h"
#include "model/spectrum.h"
#include "support/simd_targets.h"

namespace tremo {
namespace {

struct Setting {
  std::string name;
  std::function<void(Model&, Case&)> on_case;             // before prepare
  std::function<void(Model&, PreparedCase&)> on_prepared;  // after it
};

// Frequencies between 1e-4 and 300 Hz, 37 a decade, then the points where a factor changes form.
std::vector<float> frequencies() {
  std::vector<float> f;
  for (int k = 0; k <= 240; ++k) f.push_back(static_cast<float>(1e-4 * std::pow(10.0, k / 37.0)));
  for (float x : {0.0f, 0.001f, 0.1f, 1.0f, 10.0f, 2.0f, 5.0f, 30.0f, 20.0f, 12.0f, 0.5f, 0.4f,
                  3.0f, 1e-30f, 1e4f, 1e6f}) {
    f.push_back(x);
    f.push_back(std::nextafter(x, 0.0f));
    f.push_back(std::nextafter(x, 1e30f));
  }
  return f;
}

std::vector<Setting> settings() {
  std::vector<Setting> s;
  auto none = [](Model&, Case&) {};
  auto keep = [](Model&, PreparedCase&) {};
  s.push_back({"every factor", none, keep});
  // Each source shape, from corners and exponents set on the prepared case.
  for (int ns = 1; ns <= 13; ++ns) {
    s.push_back({"source shape " + std::to_string(ns),
                 [](Model& m, Case&) { m.highcut_filter__params.itype_hcfilt = 0; },
                 [ns](Model& m, PreparedCase& p) {
                   m.source_shape_params.numsource = ns;
                   p.source.fa = 0.4f, p.source.fb = 3.0f, p.source.eps_b = 0.3f;
                   p.source.pf_a = 2.0f, p.source.pd_a = 1.0f;
                   p.source.pf_b = 1.5f, p.source.pd_b = 0.5f;
                 }});
  }
  s.push_back({"Q0 f^eta", none, [](Model&, PreparedCase& p) {
                 p.c.q.fr1 = -1.0f;
                 p.q_exponent = 0.37;
               }});
  s.push_back({"Q one transition", none, [](Model&, PreparedCase& p) { p.c.q.ft2 = p.c.q.ft1; }});
  // Values past the largest float round to infinity, on the portable instruction sets too.
  s.push_back({"spectrum beyond the float range",
               [](Model& m, Case&) {
                 auto& sa = m.site_amp_params;
                 for (int k = 0; k < sa.namps; ++k) sa.amp[k] *= 1e4f;
               },
               [](Model&, PreparedCase& p) { p.amp_const_gsprd = 3e38f; }});
  s.push_back({"no fmax", [](Model& m, Case&) { m.site_dimin_params.fm = 0.0f; }, keep});
  s.push_back({"no low cut", [](Model& m, Case&) { m.lowcut_filter__params.fcut = 0.0f; }, keep});
  s.push_back({"low cut order 3", [](Model& m, Case&) { m.lowcut_filter__params.norder = 3; },
               keep});
  s.push_back({"quarter-cycle high cut",
               [](Model& m, Case&) { m.highcut_filter__params.itype_hcfilt = 2; }, keep});
  s.push_back({"no site table", [](Model& m, Case&) { m.site_amp_params.namps = 0; }, keep});
  s.push_back({"one-point table", [](Model& m, Case&) { m.site_amp_params.namps = 1; }, keep});
  s.push_back({"table with a repeated frequency", [](Model& m, Case&) {
                 auto& sa = m.site_amp_params;
                 sa.namps = 5;
                 const float fr[] = {0.1f, 1.0f, 1.0f, 3.0f, 10.0f};
                 const float am[] = {1.0f, 1.5f, 2.5f, 3.0f, 4.0f};
                 for (int k = 0; k < 5; ++k) sa.famp[k] = fr[k], sa.amp[k] = am[k];
               }, keep});
  // Tables at the largest length the kernel looks up in registers and beyond it.
  for (int n : {16, 17, 18, 40}) {
    s.push_back({"table of " + std::to_string(n) + " points", [n](Model& m, Case&) {
                   auto& sa = m.site_amp_params;
                   sa.namps = n;
                   for (int k = 0; k < n; ++k) {
                     sa.famp[k] = static_cast<float>(0.05 * std::pow(1.4, k));
                     sa.amp[k] = static_cast<float>(1.0 + 0.1 * k + 0.05 * (k % 3));
                   }
                 }, keep});
  }
  s.push_back({"table not in order", [](Model& m, Case&) {
                 auto& sa = m.site_amp_params;
                 sa.namps = 4;
                 const float fr[] = {0.1f, 3.0f, 1.0f, 10.0f};
                 const float am[] = {1.0f, 1.5f, 2.5f, 4.0f};
                 for (int k = 0; k < 4; ++k) sa.famp[k] = fr[k], sa.amp[k] = am[k];
               }, keep});
  for (int g : {0, 1, 2, 3, 5}) {
    s.push_back({"spreading option " + std::to_string(g),
                 [g](Model& m, Case&) { m.gsprd_params.i_gsprd_option = g; }, keep});
  }
  struct Pair {
    int iaorins, idva;
  };
  for (Pair mo : {Pair{1, 0}, Pair{1, 1}, Pair{1, 2}, Pair{2, 0}, Pair{3, 0},
                    Pair{4, 0}}) {
    s.push_back({"motion " + std::to_string(mo.iaorins) + "/" + std::to_string(mo.idva),
                 [mo](Model&, Case& c) {
                   c.iaorins = static_cast<Response>(mo.iaorins);
                   c.idva = static_cast<tremo::Motion>(mo.idva);
                 },
                 keep});
  }
  return s;
}

struct Prepared {
  Model m;
  PreparedCase p;
};

Prepared prepared(const Setting& s) {
  Prepared out{testing::every_factor_model(), {}};
  Case c = make_case(out.m);
  c.magdist.amag = 6.0f;
  c.magdist.rmod = 30.0f, c.magdist.rrup = 20.0f;
  c.iaorins = Response::oscillator, c.idva = Motion::acceleration;
  c.perosc = 1.0f / 12.0f, c.damp = 0.05f;
  s.on_case(out.m, c);
  out.p = prepare(out.m, c, start_run(out.m));
  s.on_prepared(out.m, out.p);
  return out;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<int64_t> all_targets() {
  std::vector<int64_t> t = test::vector_targets();
  if (test::scalar_target() != 0) t.push_back(test::scalar_target());
  return t;
}

TEST(SpectrumBatch, EverySettingGivesSpectAmpBits) {
  const std::vector<float> f = frequencies();
  for (const Setting& s : settings()) {
    SCOPED_TRACE(s.name);
    const Prepared c = prepared(s);
    std::vector<float> expected(f.size());
    {
      std::ostringstream notices;
      for (std::size_t i = 0; i < f.size(); ++i) {
        SpectrumScratch fresh;
        fresh.notices = &notices;
        expected[i] = spect_amp(c.m, c.p, f[i], fresh);
      }
    }
    for (int64_t target : all_targets()) {
      const test::ForcedTarget forced(target);
      SpectrumBatchScratch scratch;
      std::ostringstream notices;
      const BatchSpectrum batch(c.m, c.p, scratch, &notices);
      // The whole list at once, and in pieces of every length from 1 to 11.
      std::vector<float> got(f.size());
      batch(f.data(), got.data(), f.size());
      for (std::size_t piece = 1; piece <= 11; ++piece) {
        std::vector<float> pieces(f.size());
        for (std::size_t i = 0; i < f.size(); i += piece) {
          batch(f.data() + i, pieces.data() + i, std::min(piece, f.size() - i));
        }
        for (std::size_t i = 0; i < f.size(); ++i) {
          ASSERT_TRUE(same_bits(pieces[i], got[i])) << "piece " << piece << " f " << f[i];
        }
      }
      int differ = 0;
      for (std::size_t i = 0; i < f.size(); ++i) {
        if (!same_bits(got[i], expected[i]) && differ++ < 3) {
          ADD_FAILURE() << test::target_name(target) << " f " << f[i] << ": " << got[i]
                        << " against " << expected[i];
        }
      }
      EXPECT_EQ(differ, 0) << test::target_name(target);
    }
  }
}

// The instruments note a zero response (at f = 0): the batch writes each notice once, in the
// order of the frequencies, also when the zero falls in the padded last vector.
TEST(SpectrumBatch, InstrumentNoticesInFrequencyOrder) {
  for (int iaorins : {3, 4}) {
    Setting s{"instrument", [iaorins](Model&, Case& c) {
                c.iaorins = static_cast<Response>(iaorins);
                c.idva = Motion::displacement;
              },
              [](Model&, PreparedCase&) {}};
    const Prepared c = prepared(s);
    const std::vector<float> f = {1.0f, 0.0f, 2.0f, 0.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 0.0f};
    std::ostringstream one_by_one;
    for (float x : f) {
      SpectrumScratch fresh;
      fresh.notices = &one_by_one;
      spect_amp(c.m, c.p, x, fresh);
    }
    ASSERT_NE(one_by_one.str(), "");
    for (int64_t target : all_targets()) {
      const test::ForcedTarget forced(target);
      SpectrumBatchScratch scratch;
      std::ostringstream notices;
      const BatchSpectrum batch(c.m, c.p, scratch, &notices);
      EXPECT_TRUE(batch.may_write_notices());
      std::vector<float> out(f.size());
      batch(f.data(), out.data(), f.size());
      EXPECT_EQ(notices.str(), one_by_one.str()) << test::target_name(target);
    }
  }
}

}  // namespace
}  // namespace tremo
