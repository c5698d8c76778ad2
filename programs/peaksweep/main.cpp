#include "peaksweep/peaksweep.h"

int main(int argc, char** argv) {
  return tremo::shard_program_main(argc, argv, "peaksweep", tremo::run_peaksweep_shard);
}
