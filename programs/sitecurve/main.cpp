/*
 * Starts sitecurve by handing program_main its description and run_sitecurve.
 */
#include "sitecurve/sitecurve.h"

int main(int argc, char** argv) {
  return tremo::program_main(argc, argv, tremo::kSitecurveInfo, tremo::run_sitecurve);
}
