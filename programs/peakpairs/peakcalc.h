#pragma once
// peakpairs: random-vibration ground motions (PGA, PGV, PSA of damped oscillators, instrument
// peaks) for magnitude-distance pairs read one by one from a file, each pair run over the
// period, stress-parameter and kappa lists of the control file in the nesting it names.
#include "common/shard.h"
#include "util/console.h"

namespace tremo {

// The whole program, from the control-file prompt to the elapsed-time line.
void run_peakpairs(Console& con);
// The same for shard K of N of the cases (--shard K/N).
void run_peakpairs_shard(Console& con, const ShardSpec& shard);

}  // namespace tremo
