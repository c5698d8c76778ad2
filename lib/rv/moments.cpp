#include "rv/moments.h"

#include <cmath>

#include "run/stop.h"

namespace tremo {

float get_fup(float fm, float akappa, float amp_cutoff) {
  if (akappa == 0.0f && fm == 0.0f) {
    stop_program(
        " akappa = 0 and fm = 0: with neither kappa nor fmax the spectrum has no upper "
        "frequency for the moment integrals; QUITTING");
  }
  const double pi = static_cast<float>(4.0 * std::atan(1.0));
  // Frequencies at which the fmax filter, 1/sqrt(1 + (f/fm)^8), and the kappa filter,
  // exp(-pi akappa f), fall to amp_cutoff.
  auto fup_fm = [&] { return static_cast<float>(fm / rpow(amp_cutoff, 0.25)); };
  auto fup_kappa = [&] {
    return static_cast<float>(-std::log(static_cast<double>(amp_cutoff)) / (pi * akappa));
  };
  if (akappa == 0.0f) return fup_fm();
  if (fm == 0.0f) return fup_kappa();
  return std::fmin(fup_fm(), fup_kappa());
}

}  // namespace tremo
