/*
 * Passes the command line, kSpecsweepInfo and run_specsweep to program_main and returns its
 * result.
 */
#include "specsweep/specsweep.h"

int main(int argc, char** argv) {
  return tremo::program_main(argc, argv, tremo::kSpecsweepInfo, tremo::run_specsweep);
}
