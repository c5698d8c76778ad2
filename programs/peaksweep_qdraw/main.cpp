#include "peaksweep_qdraw/peaksweep_qdraw.h"

int main(int argc, char** argv) {
  return tremo::shard_program_main(argc, argv, "peaksweep_qdraw", tremo::run_peaksweep_qdraw_shard);
}
