/*
 * Hands the command line and console streams to merge_main, returning its status.
 */
#include <iostream>

#include "tremo_merge/merge.h"

int main(int argc, char** argv) { return tremo::merge_main(argc, argv, std::cout, std::cerr); }
