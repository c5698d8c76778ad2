// The column file of specsweep: its head, and compute_write_fas, which evaluates the displacement
// Fourier spectrum at one frequency and writes it with the acceleration spectrum in cm/s and in
// g-s and with the path terms behind it (geometric spreading, Q, spreading times the anelastic
// factor).
#include <cmath>
#include <span>

#include "model/model_math.h"
#include "model/path.h"
#include "model/spectrum.h"
#include "specsweep/specsweep.h"
#include "util/fortran_format.h"
#include "util/list_directed.h"

namespace tremo {
namespace {

// Division by g (981 cm/s^2) as a multiplication by its single-precision reciprocal.
constexpr float kOneOverG = 0.001019368f;

constexpr std::string_view kFasLine =
    "1X,ES11.4, 1X,ES11.4, 1X,F6.3, 1X,F8.3, 1X,F5.2, 1X,F8.3, 1X,F7.2, 1X,F8.3, 1X,F6.4, 8X,I2, "
    "1X,ES12.5, 1X,ES14.7, 1X,ES14.7, 1X,ES13.6, 1X,ES11.4, 1X,ES11.4, 1X,ES11.4";

bool uses_stress(int numsource) {
  return numsource == 1 || numsource == 2 || numsource == 11 || numsource == 12 ||
         numsource == 13;
}

}  // namespace

void write_fas_column_head(std::ostream& col, const std::string& f_params,
                           const SpecsweepControl& c) {
  col << "! Parameter file: " << f_params << '\n';
  write_depth_term_line(col, c.depth);
  // Each heading right-aligned over its data column.
  const std::string& t = c.col_tag;
  col << "      f:" << t << "      T:" << t << "      M" << "      Rjb" << "     h"
      << "     Rrup" << "    F_FF" << "      Rps" << "     k0" << " numsource"
      << "       S:" << t << " fds(cm-s):" << t << " fas(cm/s):" << t << " fas(g-s):" << t
      << "       gsprd" << "           Q" << "   gsprd*Qop" << '\n';
}

FasLine evaluate_fas(const Model& model, const Case& cs, RunState& run, float f) {
  const double pi = kPi;
  const MagDist& md = cs.magdist;
  // Displacement spectrum (cm-s): iaorins 1 and idva 0.
  Case c = cs;
  c.iaorins = 1;
  c.idva = 0;
  c.stress = run.stress;
  const PreparedCase p = prepare(model, c, run);
  FasLine l;
  l.f = f;
  tremofas(model, p, std::span<float>(&l.fds, 1), std::span<const float>(&f, 1), 1);
  carry_forward(model, p, run);
  const double w = 2.0 * pi * f;
  l.fas = static_cast<float>(w * w * l.fds);  // acceleration spectrum, cm/s
  l.period = f == 0.0f ? 9999.0f : static_cast<float>(1.0 / f);

  l.gsprd = p.gsprd;
  l.q = -999.0f;
  l.gsprd_qop = -999.0f;
  if (f > 0.0f) {
    l.q = q_(p, f);
    const float anelastic = static_cast<float>(
        std::exp(-pi * f * md.rmod / (static_cast<double>(l.q) * c.q.c_q)));
    l.gsprd_qop = static_cast<float>(static_cast<double>(l.gsprd) * anelastic);
  }
  const int numsource = model.source_shape_params.numsource;
  l.stress_shown = uses_stress(numsource) ? p.source.stress.stress : 0.0f;
  l.fas_g = static_cast<float>(static_cast<double>(l.fas) * kOneOverG);
  return l;
}

void compute_write_fas(const Model& model, const Case& cs, RunState& run, float f,
                       std::ostream& console, std::ostream& col) {
  const MagDist& md = cs.magdist;
  write_free(console, " freq, amag, r, f_ff, rmod, stress, k0 = ", f, md.amag, md.r, md.f_ff,
             md.rmod, run.stress.stressc, cs.akappa);
  const FasLine l = evaluate_fas(model, cs, run, f);
  write_fmt(col, kFasLine, l.f, l.period, md.amag, md.rjb, md.h4rjb2rrup, md.rrup, md.f_ff,
            md.rmod, cs.akappa, model.source_shape_params.numsource, l.stress_shown, l.fds,
            l.fas, l.fas_g, l.gsprd, l.q, l.gsprd_qop);
}

}  // namespace tremo
