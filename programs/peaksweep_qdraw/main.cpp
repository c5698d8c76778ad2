/*
 * Gives program_main the command line and returns its result.
 */
#include "peaksweep_qdraw/peaksweep_qdraw.h"

int main(int argc, char** argv) {
  return tremo::program_main(argc, argv, tremo::kPeaksweepQdrawInfo, tremo::run_peaksweep_qdraw);
}
