#pragma once
// Helpers of the sweep-layer tests: the example params files, and a case moved to a magnitude
// and distance as a program's loops move it.
#include <filesystem>
#include <sstream>
#include <string>

#include "model/params_reader.h"
#include "sweep/case_setters.h"

namespace tremo::testing {

// The path of a file of examples/.
inline std::string example_file(const std::string& name) {
  return (std::filesystem::path(TREMO_SOURCE_DIR) / "examples" / name).string();
}

// The model of a params file, its echo discarded.
inline Model read_model(const std::string& params_file) {
  Model m;
  std::ostringstream echo;
  get_params(m, params_file, false, echo);
  return m;
}

// A low cut at 0.15 Hz of order 4, a raised-cosine high cut from 12 to 25 Hz (power 2) and a
// three-segment Q (150 f^0.6 below 1.5 Hz, 500 (f/8)^0.3 above 4 Hz): kinks inside the band.
inline void add_filters_and_q_segments(Model& m) {
  m.lowcut_filter__params.fcut = 0.15f, m.lowcut_filter__params.norder = 4;
  auto& hc = m.highcut_filter__params;
  hc.itype_hcfilt = 1, hc.fhc1 = 12.0f, hc.fhc2 = 25.0f, hc.eta_hcfilt = 2.0f;
  m.q_params = {1.0f, 150.0f, 0.6f, 1.5f, 4.0f, 8.0f, 500.0f, 0.3f, 3.6f};
}

// The case at magnitude amag and Joyner-Boore distance rjb (km): its magnitude terms, rupture
// distance and finite-fault term set as the sweep programs set them.
inline void place_case(const Model& m, Case& c, float amag, float rjb) {
  set_magnitude(c, amag);
  c.magdist.rjb = rjb;
  set_rrup(c.magdist, DepthTerm{});
  set_finite_fault(m, c);
}

}  // namespace tremo::testing
