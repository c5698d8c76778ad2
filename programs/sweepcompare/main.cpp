/*
 * Passes the command line, kSweepcompareInfo and run_sweepcompare to program_main and returns its
 * result.
 */
#include "sweepcompare/sweepcompare.h"

int main(int argc, char** argv) {
  return tremo::program_main(argc, argv, tremo::kSweepcompareInfo, tremo::run_sweepcompare);
}
