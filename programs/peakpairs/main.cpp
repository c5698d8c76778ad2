#include "peakpairs/peakcalc.h"

int main() {
  auto con = tremo::standard_console();
  return tremo::run_program(con, [](tremo::Console& c) { tremo::run_peakpairs_threads(c, 0); });
}
