/*
 * Hands the arguments to program_main, whose result ends the program.
 */
#include "peaksweep/peaksweep.h"

int main(int argc, char** argv) {
  return tremo::program_main(argc, argv, tremo::kPeaksweepInfo, tremo::run_peaksweep);
}
