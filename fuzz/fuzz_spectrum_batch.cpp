// The batch spectrum against spect_amp: for any case settings and frequencies (the input's bytes
// taken as the values, not-a-number, infinities and subnormals included), both give the same
// bits (or both not a number), stop alike, and write the same notices.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/spectrum.h"
#include "model/spectrum_batch.h"

using namespace tremo;

namespace {

// The input read as a stream of values; zeros once it is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  float f() {
    float v = 0.0f;
    if (at_ + sizeof v <= size_) std::memcpy(&v, data_ + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  int i(int lo, int hi) {
    const uint8_t b = at_ < size_ ? data_[at_] : 0;
    ++at_;
    return lo + b % (hi - lo + 1);
  }
  bool left() const { return at_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

bool same(float a, float b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  Model m;
  m.source_shape_params.numsource = in.i(1, 14);  // 14: a model no routine knows
  m.lowcut_filter__params.fcut = in.i(0, 1) ? in.f() : 0.0f;
  m.lowcut_filter__params.norder = in.i(-3, 6);
  auto& hc = m.highcut_filter__params;
  hc.itype_hcfilt = in.i(0, 3);
  hc.fhc1 = in.f(), hc.fhc2 = in.f(), hc.eta_hcfilt = in.f();
  auto& sa = m.site_amp_params;
  sa.namps = in.i(0, 8);
  for (int k = 0; k < sa.namps; ++k) sa.famp[k] = in.f(), sa.amp[k] = in.f();
  m.site_dimin_params.fm = in.i(0, 1) ? in.f() : 0.0f;
  m.gsprd_params.i_gsprd_option = in.i(0, 7);
  auto& kzt = m.kzt_gsprd_params;
  kzt.r1_kzt_gsprd = in.f(), kzt.pgsprd_r_le_r1_lf = in.f(), kzt.pgsprd_r_le_r1_hf = in.f();
  kzt.pgsprd_r_gt_r1 = in.f(), kzt.ft1_kzt_gsprd = in.f(), kzt.ft2_kzt_gsprd = in.f();

  PreparedCase p;
  p.source.fa = in.f(), p.source.fb = in.f(), p.source.eps_b = in.f();
  p.source.pf_a = in.f(), p.source.pd_a = in.f(), p.source.pf_b = in.f(), p.source.pd_b = in.f();
  p.amp_const_gsprd = in.f();
  p.r_ref = in.f();
  p.c.magdist.rmod = in.f();
  auto& q = p.c.q;
  q.fr1 = in.f(), q.Qr1 = in.f(), q.s1 = in.f(), q.ft1 = in.f(), q.ft2 = in.f();
  q.fr2 = in.f(), q.qr2 = in.f(), q.s2 = in.f(), q.c_q = in.f();
  p.q_exponent = in.f();
  p.q_first_call.qt1 = in.f(), p.q_first_call.st = in.f();
  p.kappa = in.f();
  p.tstar_r = in.f();
  p.c.iaorins = static_cast<Response>(in.i(1, 4));
  p.c.idva = static_cast<Motion>(in.i(0, 2));
  p.freq_osc = in.f();
  p.c.damp = in.f();

  std::vector<float> f;
  while (in.left() && f.size() < 64) f.push_back(in.f());
  if (f.empty()) return 0;

  std::vector<float> want(f.size()), got(f.size());
  std::ostringstream want_notes, got_notes;
  std::string want_stop, got_stop;
  try {
    for (std::size_t k = 0; k < f.size(); ++k) {
      SpectrumScratch fresh;
      fresh.notices = &want_notes;
      want[k] = spect_amp(m, p, f[k], fresh);
    }
  } catch (const ProgramStop& stop) {
    want_stop = stop.text();
  }
  try {
    SpectrumBatchScratch scratch;
    const BatchSpectrum batch(m, p, scratch, &got_notes);
    batch(f.data(), got.data(), f.size());
  } catch (const ProgramStop& stop) {
    got_stop = stop.text();
  }
  if (want_stop != got_stop) __builtin_trap();
  if (!want_stop.empty()) return 0;  // stopped alike (at the first frequency, in both)
  if (want_notes.str() != got_notes.str()) __builtin_trap();
  for (std::size_t k = 0; k < f.size(); ++k) {
    if (!same(want[k], got[k])) __builtin_trap();
  }
  return 0;
}
