#include "tracesweep/tracesweep.h"

int main(int argc, char** argv) {
  return tremo::shard_program_main(argc, argv, "tracesweep", tremo::run_tracesweep_shard);
}
