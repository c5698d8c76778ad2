#include "peakpairs/peakcalc.h"

int main(int argc, char** argv) {
  return tremo::shard_program_main(argc, argv, "peakpairs", tremo::run_peakpairs_shard);
}
