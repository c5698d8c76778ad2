#pragma once
// The banner that opens every model run: the suite's name and version, written once on the
// console and once at the top of the summary file.
#include <ostream>

namespace tremo {

// Version text shown in the banner.
inline constexpr const char* kTremoVersion = "08Jul22";

// Writes an empty line, the 69-character name-and-version line and another empty line.
void banner(std::ostream& out);

}  // namespace tremo
