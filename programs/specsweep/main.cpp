#include "specsweep/specsweep.h"

int main(int argc, char** argv) {
  return tremo::shard_program_main(argc, argv, "specsweep", tremo::run_specsweep_shard);
}
