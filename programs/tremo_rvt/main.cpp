/*
 * Hands the command line and the standard streams to rvt_main, whose result is the exit status.
 */
#include <iostream>

#include "tremo_rvt/rvt_main.h"

int main(int argc, char** argv) { return tremo::rvt_main(argc, argv, std::cout, std::cerr); }
