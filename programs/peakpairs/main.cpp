/*
 * Passes the command line to program_main and returns its result.
 */
#include "peakpairs/peakcalc.h"

int main(int argc, char** argv) {
  return tremo::program_main(argc, argv, tremo::kPeakpairsInfo, tremo::run_peakpairs);
}
