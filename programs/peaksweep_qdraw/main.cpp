#include "peaksweep_qdraw/peaksweep_qdraw.h"

int main() {
  auto con = tremo::standard_console();
  return tremo::run_program(con, [](tremo::Console& c) { tremo::run_peaksweep_qdraw_threads(c, 0); });
}
