#pragma once
// Uniform (Park-Miller minimal standard with Bays-Durham shuffle) and Gaussian (polar Box-Muller)
// deviates. The shuffle table, its last output and the Gaussian spare live in a RandomState object
// owned by the caller (the run state of model/case.h), never in statics.
#include <array>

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

}  // namespace tremo
