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

float gasdev(int& seed_state, RandomState& state) {
  if (seed_state < 0) state.have_spare = false;
  if (state.have_spare) {
    state.have_spare = false;
    return state.spare;
  }
  // Each expression in double, rounded to single precision where it is stored (x, y, rsq, fac).
  float x = 0.0f, y = 0.0f, rsq = 0.0f;
  do {
    x = static_cast<float>(2.0 * ran1(seed_state, state) - 1.0);
    y = static_cast<float>(2.0 * ran1(seed_state, state) - 1.0);
    rsq = static_cast<float>(static_cast<double>(x) * x + static_cast<double>(y) * y);
  } while (rsq >= 1.0f || rsq == 0.0f);
  const float fac =
      static_cast<float>(std::sqrt(-2.0 * std::log(static_cast<double>(rsq)) / rsq));
  state.spare = static_cast<float>(static_cast<double>(x) * fac);
  state.have_spare = true;
  return static_cast<float>(static_cast<double>(y) * fac);
}

}  // namespace tremo
