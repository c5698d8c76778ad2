#pragma once
// Uniform (Park-Miller minimal standard with Bays-Durham shuffle) and Gaussian (polar Box-Muller)
// deviates. The shuffle table, its last output and the Gaussian spare live in a RandomState object
// owned by the caller (the run state of model/case.h), never in statics.
#include <array>
#include <cstddef>
#include <vector>

namespace tremo {

struct RandomState {
  std::array<int, 32> iv{};  // shuffle table iv(1..32)
  int iy = 0;                // last output of the table, 0 until the first call
  bool have_spare = false;   // gasdev holds a second deviate
  float spare = 0.0f;
};

// Uniform deviate in (0, 1); a seed_state <= 0 (re)starts the sequence.
float ran1(int& seed_state, RandomState& state);
// Standard normal deviate; a negative seed_state discards a held spare.
float gasdev(int& seed_state, RandomState& state);

// The seeds of the next n steps of the minimal standard generator from seed (1 <= seed <
// 2^31 - 1): out[k] = 16807^(k+1) seed mod (2^31 - 1), the values n steps of ran1 give.
void minimal_standard_run(int seed, int* out, std::size_t n);

// An accepted point of the polar method: gasdev turns it into the deviates y*fac and then (the
// spare) x*fac, fac = sqrt(-2 ln(rsq)/rsq).
struct PolarPoint {
  float x = 0, y = 0, rsq = 0;
};

// The next `count` deviates of gasdev in two steps, so that the costly second can run on
// several threads. draw() takes, in order, the uniform deviates those count calls of gasdev take
// and keeps their accepted polar points (no logarithm), leaving seed_state and state exactly as
// the calls leave them; deviates() then gives any run of the count deviates, the same to the
// last bit as the calls return them. draw() takes the seeds in blocks (minimal_standard_run),
// so that only the shuffle is a step-by-step chain; a block is never longer than the uniforms
// still wanted if every attempt were accepted, so none is drawn past the last one gasdev would
// take.
class GaussianDraw {
 public:
  void draw(int& seed_state, RandomState& state, std::size_t count);
  std::size_t size() const { return count_; }
  // Deviates first .. first+n-1 (0-based, first+n <= size()) into out[0..n-1].
  void deviates(std::size_t first, std::size_t n, float* out) const;

 private:
  std::size_t count_ = 0;
  bool starts_with_spare_ = false;  // the first deviate is the spare gasdev held
  float spare_ = 0;
  std::vector<PolarPoint> points_;
};

}  // namespace tremo
