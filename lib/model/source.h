#pragma once
// Source spectrum: seismic moment, stress parameter and corner frequencies of the thirteen source
// models, the source shape S(f), and the frequency-independent amplitude constant.
#include "model/parameter_set.h"

namespace tremo {

// Moment, stress parameter (by istress_model 1..4; numsource 13 forces 4), corner frequencies fa, fb
// and the second-corner weight eps_b for the current magnitude and numsource. Writes am0, stress,
// fa, fb, eps_b (and stressc for stress models 3 and 4; stressc and stress_slope = 0 for the
// models 3..10; istress_model = 4 for numsource 13).
// Stops for a numsource outside 1..13; for a model that uses the stress (1, 2, 11, 12, 13) when
// the stress is not positive and finite; and for model 12 when the stress is below the smallest
// stress for which fb exists.
void spect_scale(ParameterSet& ps);

// Source shape S(f) (1 at low frequency). For numsource 13 the four exponents are overwritten with
// 4, 0.25, 4, 0.25. Stops for a numsource outside 1..13.
float spect_shape(float f, float fa, float fb, float& pf_a, float& pd_a, float& pf_b, float& pd_b,
                  float eps_b, int numsource);

// amp_const (radiation and unit constants), the frequency-independent geometric spreading at rmod
// (options 0, 6, 7; 1 otherwise) in gsprd and gsprd_exponent, and amp_const_gsprd =
// amp_const * am0 * gsprd. Needs am0 from spect_scale.
void const_am0_gsprd(ParameterSet& ps);

}  // namespace tremo
