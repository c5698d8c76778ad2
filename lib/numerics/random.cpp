#include "numerics/random.h"

#include <algorithm>
#include <array>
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

// (Re)starts the sequence: eight warm-up steps, then the shuffle table filled from its top.
void restart(int& seed_state, RandomState& state) {
  seed_state = std::max(-seed_state, 1);
  for (int j = kNtab + 8; j >= 1; --j) {
    advance(seed_state);
    if (j <= kNtab) state.iv[j - 1] = seed_state;
  }
  state.iy = state.iv[0];
}

bool needs_restart(int seed_state, const RandomState& state) {
  return seed_state <= 0 || state.iy == 0;
}

// The uniform deviate of a table output.
float uniform(int iy) { return std::min(kAm * static_cast<float>(iy), kRnmx); }

}  // namespace

float ran1(int& seed_state, RandomState& state) {
  if (needs_restart(seed_state, state)) restart(seed_state, state);
  advance(seed_state);
  const int j = state.iy / kNdiv;  // 0-based slot of the table
  state.iy = state.iv[j];
  state.iv[j] = seed_state;
  return uniform(state.iy);
}

namespace {

// One attempt of the polar method from the uniforms u1, u2, stored at p; true when accepted.
// Each expression in double, rounded to single precision where it is stored (x, y, rsq).
bool polar_attempt(float u1, float u2, PolarPoint& p) {
  p.x = static_cast<float>(2.0 * u1 - 1.0);
  p.y = static_cast<float>(2.0 * u2 - 1.0);
  p.rsq = static_cast<float>(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y);
  return p.rsq < 1.0f && p.rsq != 0.0f;
}

// The next accepted point of the polar method.
PolarPoint polar_point(int& seed_state, RandomState& state) {
  PolarPoint p;
  for (;;) {
    const float u1 = ran1(seed_state, state);
    const float u2 = ran1(seed_state, state);
    if (polar_attempt(u1, u2, p)) return p;
  }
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

namespace {

// The state every step of the generator keeps once started: the seed, the table and its last
// output all in 1 .. IM-1. Then no step restarts the sequence, each seed is the exact product
// IA seed mod IM and each table output picks a slot j = iy / NDIV in 0 .. 31. (A state outside
// it, e.g. from the seed IM, is left to ran1 step by step.)
bool running(int seed_state, const RandomState& state) {
  const auto inside = [](int v) { return v >= 1 && v <= kIm - 1; };
  return inside(seed_state) && inside(state.iy) &&
         std::all_of(state.iv.begin(), state.iv.end(), inside);
}

// Uniforms per block of draw(): the seeds and then the table outputs of one block stay in the
// first level of the cache.
constexpr std::size_t kBlock = 2048;

}  // namespace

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
  if (npoints == 0) return;
  points_.resize(npoints);
  std::size_t n = 0;  // points accepted
  if (!running(seed_state, state)) {
    // Step by step through ran1 (which starts the sequence) until the generator runs: the
    // attempts as polar_point makes them, each stored and kept when accepted.
    do {
      const float u1 = ran1(seed_state, state);
      const float u2 = ran1(seed_state, state);
      n += static_cast<std::size_t>(polar_attempt(u1, u2, points_[n]));
    } while (n < npoints && !running(seed_state, state));
  }
  if (n < npoints) {
    // Blocks of at most as many attempts as points are still wanted: the last point of the draw
    // is accepted on the last attempt of a block, so no block runs past the last uniform.
    std::array<int, kNtab> iv = state.iv;
    // The slot each table entry picks once it is put out (iv[k] / NDIV), so that the chain
    // from one uniform to the next is a single lookup.
    std::array<unsigned char, kNtab> next_slot;
    for (int k = 0; k < kNtab; ++k) next_slot[k] = static_cast<unsigned char>(iv[k] / kNdiv);
    unsigned j = static_cast<unsigned>(state.iy / kNdiv);
    int iy = state.iy;
    // One step of the shuffle with the next seed: the entry of slot j is put out and replaced.
    const auto shuffle = [&](int seed) {
      const int out = iv[j];
      const unsigned next = next_slot[j];
      iv[j] = seed;
      next_slot[j] = static_cast<unsigned char>(static_cast<unsigned>(seed) / kNdiv);
      j = next;
      return out;
    };
    int seed = seed_state;
    std::array<int, kBlock> seeds;
    PolarPoint* points = points_.data();
    while (n < npoints) {
      const std::size_t attempts = std::min(npoints - n, kBlock / 2);
      minimal_standard_run(seed, seeds.data(), 2 * attempts);
      seed = seeds[2 * attempts - 1];
      for (std::size_t a = 0; a < attempts; ++a) {
        const int iy1 = shuffle(seeds[2 * a]);
        iy = shuffle(seeds[2 * a + 1]);
        // Each attempt stored and kept when accepted (no branch on the acceptance, which is
        // unpredictable).
        n += static_cast<std::size_t>(polar_attempt(uniform(iy1), uniform(iy), points[n]));
      }
    }
    seed_state = seed;
    state.iy = iy;
    state.iv = iv;
  }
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
