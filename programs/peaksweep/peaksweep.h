#pragma once
// peaksweep: random-vibration ground motions (PGA, PGV, PSA of damped oscillators, instrument
// peaks) for every combination of period, magnitude, distance, stress parameter and kappa of its
// control file, the five loops nested in the order the control file names.
#include "common/shard.h"
#include "util/console.h"

namespace tremo {

// The whole program, from the control-file prompt to the elapsed-time line.
void run_peaksweep(Console& con);
// The same for shard K of N of the cases (--shard K/N).
void run_peaksweep_shard(Console& con, const ShardSpec& shard);

}  // namespace tremo
