#include "util/random.h"

#include <algorithm>
#include <cmath>

namespace tremo {

namespace {

constexpr int kIa = 16807;
constexpr int kIm = 2147483647;
constexpr float kAm = 1.0f / static_cast<float>(kIm);  // 2^-31 in single precision
constexpr int kIq = 127773;
constexpr int kIr = 2836;
constexpr int kNtab = 32;
constexpr int kNdiv = 1 + (kIm - 1) / kNtab;  // 67108864
constexpr float kRnmx = 0.99999988f;           // 1 - 2^-23

// One step of the minimal standard generator, seed = IA seed mod IM, computed with the modulus
// split as IM = IA IQ + IR so that no product leaves 32 bits.
void advance(int& seed) {
  const int k = seed / kIq;
  seed = kIa * (seed - k * kIq) - kIr * k;
  if (seed < 0) seed += kIm;
}

}  // namespace

float ran1(int& seed_state, RandomState& state) {
  if (seed_state <= 0 || state.iy == 0) {
    seed_state = std::max(-seed_state, 1);
    // Eight warm-up steps, then fill the shuffle table from its top.
    for (int j = kNtab + 8; j >= 1; --j) {
      advance(seed_state);
      if (j <= kNtab) state.iv[j - 1] = seed_state;
    }
    state.iy = state.iv[0];
  }
  advance(seed_state);
  const int j = state.iy / kNdiv;  // 0-based slot of the table
  state.iy = state.iv[j];
  state.iv[j] = seed_state;
  return std::min(kAm * static_cast<float>(state.iy), kRnmx);
}

namespace {

// The next accepted point of the polar method. Each expression in double, rounded to single
// precision where it is stored (x, y, rsq).
PolarPoint polar_point(int& seed_state, RandomState& state) {
  PolarPoint p;
  do {
    p.x = static_cast<float>(2.0 * ran1(seed_state, state) - 1.0);
    p.y = static_cast<float>(2.0 * ran1(seed_state, state) - 1.0);
    p.rsq = static_cast<float>(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y);
  } while (p.rsq >= 1.0f || p.rsq == 0.0f);
  return p;
}

float polar_factor(const PolarPoint& p) {
  return static_cast<float>(std::sqrt(-2.0 * std::log(static_cast<double>(p.rsq)) / p.rsq));
}

float first_of(const PolarPoint& p, float fac) {
  return static_cast<float>(static_cast<double>(p.y) * fac);
}
float second_of(const PolarPoint& p, float fac) {
  return static_cast<float>(static_cast<double>(p.x) * fac);
}

}  // namespace

float gasdev(int& seed_state, RandomState& state) {
  if (seed_state < 0) state.have_spare = false;
  if (state.have_spare) {
    state.have_spare = false;
    return state.spare;
  }
  const PolarPoint p = polar_point(seed_state, state);
  const float fac = polar_factor(p);
  state.spare = second_of(p, fac);
  state.have_spare = true;
  return first_of(p, fac);
}

void GaussianDraw::draw(int& seed_state, RandomState& state, std::size_t count) {
  count_ = count;
  starts_with_spare_ = false;
  points_.clear();
  if (count == 0) return;
  // The first call: a negative seed_state drops the spare; a held spare is the first deviate.
  if (seed_state < 0) state.have_spare = false;
  std::size_t left = count;
  if (state.have_spare) {
    starts_with_spare_ = true;
    spare_ = state.spare;
    state.have_spare = false;
    --left;
  }
  const std::size_t npoints = (left + 1) / 2;
  // The points as polar_point draws them, each attempt stored and kept when accepted (no branch
  // on the acceptance, which is unpredictable).
  points_.resize(npoints + 1);
  std::size_t n = 0;
  while (n < npoints) {
    PolarPoint& p = points_[n];
    p.x = static_cast<float>(2.0 * ran1(seed_state, state) - 1.0);
    p.y = static_cast<float>(2.0 * ran1(seed_state, state) - 1.0);
    p.rsq = static_cast<float>(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y);
    n += static_cast<std::size_t>(p.rsq < 1.0f && p.rsq != 0.0f);
  }
  points_.resize(npoints);
  // An odd number of deviates from the points leaves the second of the last one as the spare.
  if (left % 2 == 1) {
    state.spare = second_of(points_.back(), polar_factor(points_.back()));
    state.have_spare = true;
  }
}

void GaussianDraw::deviates(std::size_t first, std::size_t n, float* out) const {
  std::size_t k = first;
  const std::size_t end = first + n;
  if (starts_with_spare_ && k == 0 && k < end) {
    *out++ = spare_;
    ++k;
  }
  const std::size_t shift = starts_with_spare_ ? 1 : 0;
  while (k < end) {
    const std::size_t j = k - shift;  // index among the deviates of the points
    const PolarPoint& p = points_[j / 2];
    const float fac = polar_factor(p);
    if (j % 2 == 0) {
      *out++ = first_of(p, fac);
      ++k;
      if (k < end) {
        *out++ = second_of(p, fac);
        ++k;
      }
    } else {
      *out++ = second_of(p, fac);
      ++k;
    }
  }
}

}  // namespace tremo
