#include "peaksweep_qdraw/peaksweep_qdraw.h"

int main() { auto con = tremo::standard_console(); return tremo::run_program(con, tremo::run_peaksweep_qdraw); }
