/*
 * Evaluates one case at a single frequency: a copy of the case is prepared as ground displacement,
 * and the acceleration values and path terms are derived from that one spectrum value.
 */
#include "sweep/fas_case.h"

#include <cmath>
#include <span>

#include "model/model_math.h"
#include "model/path.h"
#include "model/spectrum.h"

namespace tremo {
namespace {

bool uses_stress(int numsource) {
  return numsource == 1 || numsource == 2 || numsource == 11 || numsource == 12 ||
         numsource == 13;
}

}  // namespace

FasLine evaluate_fas(const Model& model, const Case& cs, RunState& run, float f) {
  const double pi = kPi;
  const MagDist& md = cs.magdist;
  // Displacement spectrum (cm-s): iaorins 1 and idva 0.
  Case c = cs;
  c.iaorins = Response::ground;
  c.idva = Motion::displacement;
  const PreparedCase p = prepare(model, c, run);
  FasLine l;
  l.f = f;
  tremofas(model, p, std::span<float>(&l.fds, 1), std::span<const float>(&f, 1), 1);
  // Updates run from the prepared case, so the order in which cases are evaluated can matter.
  carry_forward(model, p, run);
  const double w = 2.0 * pi * f;
  // Differentiating twice multiplies the amplitude by w squared, about 39.5 at 1 Hz.
  l.fas = static_cast<float>(w * w * l.fds);  // acceleration spectrum, cm/s
  l.period = f == 0.0f ? 9999.0f : static_cast<float>(1.0 / f);

  l.gsprd = p.gsprd;
  l.q = -999.0f;
  l.gsprd_qop = -999.0f;
  // Zero or negative f keeps the -999 markers.
  if (f > 0.0f) {
    l.q = q_(p, f);
    // For f = 1, rmod = 100, Q = 200 and c_q = 3.5, this is exp(-0.449), about 0.64.
    const float anelastic = static_cast<float>(
        std::exp(-pi * f * md.rmod / (static_cast<double>(l.q) * c.q.c_q)));
    l.gsprd_qop = static_cast<float>(static_cast<double>(l.gsprd) * anelastic);
  }
  const int numsource = model.source_shape_params.numsource;
  l.stress_shown = uses_stress(numsource) ? p.source.stress.stress : 0.0f;
  l.fas_g = static_cast<float>(static_cast<double>(l.fas) * kOneOverG);
  return l;
}

}  // namespace tremo
