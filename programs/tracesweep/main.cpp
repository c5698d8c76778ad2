/*
 * Hands the arguments, program info and run_tracesweep to program_main.
 */
#include "tracesweep/tracesweep.h"

int main(int argc, char** argv) {
  return tremo::program_main(argc, argv, tremo::kTracesweepInfo, tremo::run_tracesweep);
}
