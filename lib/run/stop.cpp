/*
 * Throws the text as a ProgramStop with exit code 1.
 */
#include "run/stop.h"

namespace tremo {

void stop_program(const std::string& text) { throw ProgramStop(text); }

}  // namespace tremo
