#pragma once
// Source spectrum: seismic moment, stress parameter and corner frequencies of the thirteen source
// models, the source shape S(f), and the frequency-independent amplitude constant.
#include "model/case.h"
#include "model/model.h"

namespace tremo {

// Moment, stress parameter (by istress_model 1..4 of `stress`; numsource 13 forces 4), corner
// frequencies fa, fb and the second-corner weight eps_b at magnitude amag. The stress
// settings of the result are `stress` as the scaling leaves it: stress set; stressc the
// computed stress for stress models 3 and 4; stressc and stress_slope 0 for the models 3..10;
// istress_model 4 for numsource 13.
// Stops for a numsource outside 1..13; for a model that uses the stress (1, 2, 11, 12, 13) when
// the stress is not positive and finite; and for model 12 when the stress is below the smallest
// stress for which fb exists.
SourceFactors spect_scale(const Model& model, float amag, const StressSpec& stress);

// Source shape S(f) (1 at low frequency) with the exponents pf_a, pd_a, pf_b, pd_b (numsource 13
// uses 4, 0.25, 4, 0.25 whatever they are). Stops for a numsource outside 1..13.
float spect_shape(float f, float fa, float fb, float pf_a, float pd_a, float pf_b, float pd_b,
                  float eps_b, int numsource);

// The frequency-independent amplitude of a case.
struct AmplitudeConstant {
  float amp_const = 0;        // radiation and unit constants over r_ref
  float gsprd = 1;            // spreading at rmod (options 0, 6, 7; 1 otherwise)
  float gsprd_exponent = 0;   // its exponent (option 0; 0 otherwise)
  float amp_const_gsprd = 0;  // amp_const * am0 * gsprd
};
AmplitudeConstant const_am0_gsprd(const Model& model, float r_ref, float am0, const MagDist& md);

}  // namespace tremo
