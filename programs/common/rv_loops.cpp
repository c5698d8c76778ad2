#include "common/rv_loops.h"

#include "model/distance.h"
#include "model/model_math.h"
#include "model/model_messages.h"
#include "rv/moments.h"
#include "util/fortran_format.h"
#include "util/list_directed.h"
#include "util/stop.h"

namespace tremo {

void set_kappa(Frame& frame, float akappa) {
  ParameterSet& ps = frame.ps;
  SiteDiminParams& site = ps.site_dimin_params;
  site.akappa = akappa;
  site.dkappadmag = 0.0f;
  site.amagkref = 0.0f;
  get_fup(site.fm, site.akappa, ps.rv.amp_cutoff, frame.sum, ps.rv.fup);
}

void set_stress(ParameterSet& ps, const StressList& stresses, float stress) {
  if (stresses.from_params()) return;
  StressSpecificationParams& s = ps.stress_specification_params;
  s.istress_model = 1;
  s.stressc = stress;
  s.stress_slope = 0.0f;
}

void set_magnitude(ParameterSet& ps, float amag) {
  ps.magdist.amag = amag;
  ps.source_scale_params.am0 = static_cast<float>(pow10r(1.5 * amag + 16.05f));
}

void set_finite_fault(ParameterSet& ps) {
  MagDist& md = ps.magdist;
  md.rmod = rmod_calc(md.r, md.amag, ps.f_ff_params, md.f_ff);
}

void write_case_line(std::ostream& out, const ParameterSet& ps) {
  out << " perosc, amag, rmod, stressc, akappa, fup = \n";
  write_free(out, ps.rs.perosc, ps.magdist.amag, ps.magdist.rmod,
             ps.stress_specification_params.stressc, ps.site_dimin_params.akappa, ps.rv.fup);
}

void write_compute_line(std::ostream& out, const ParameterSet& ps) {
  write_fmt(out, "A,1X,F6.2,3(1X,F6.1),1X,F5.2,1X,F8.2,1X,F5.3",
            "+ Compute psa for per, rjb, f_ff, rmod, m, stress, k0 = ", ps.rs.perosc,
            ps.magdist.rjb, ps.magdist.f_ff, ps.magdist.rmod, ps.magdist.amag,
            ps.stress_specification_params.stressc, ps.site_dimin_params.akappa);
}

namespace {

// The seven values of the SKMRT case lines before and after the core.
void write_skmrt_case_line(std::ostream& sum, const char* when, const ParameterSet& ps,
                           float stress_in) {
  sum << '\n'
      << ' ' << when << " call to core: perosc, amag, rmod, stress_in, stressc, akappa, fup = \n";
  write_free(sum, ps.rs.perosc, ps.magdist.amag, ps.magdist.rmod, stress_in,
             ps.stress_specification_params.stressc, ps.site_dimin_params.akappa, ps.rv.fup);
}

// A shard's slice of the nest and the cases before it that are evaluated again.
void begin_sweep_cases(Frame& frame, const SweepControl& c) {
  if (!frame.shard.active()) return;
  auto count = [&](char level) {
    switch (level) {
      case 'T': return c.nper;
      case 'M': return c.nmag;
      case 'R': return c.nr;
      case 'S': return c.stresses.nstress;
      default: return c.kappas.nk0;
    }
  };
  const std::int64_t total = static_cast<std::int64_t>(c.nper) * c.nmag * c.nr *
                             c.stresses.nstress * c.kappas.nk0;
  const std::int64_t first = shard_cases(total, frame.shard.spec).first;
  const std::string& order = c.loop_order;
  const ReplayPlan plan = rv_replay_plan(first, frame.ps.rv.osc_crrctn, [&](std::int64_t i) {
    const float per = c.per_in[static_cast<std::size_t>(nested_index(i, order, 'T', count))];
    return per != 0.0f && per != -1.0f;
  });
  frame.shard.begin_cases(frame, total, plan);
}

}  // namespace

void run_sweep_loops(Frame& frame, const SweepControl& c, const std::function<void()>& core,
                     SweepLoopOptions options) {
  ParameterSet& ps = frame.ps;
  std::ostream& sum = frame.sum;
  std::ostream& con = frame.con.out;
  const int nper = c.nper, nmag = c.nmag, nr = c.nr;
  const int nstress = c.stresses.nstress, nk0 = c.kappas.nk0;

  sum << '\n' << "nper, nmag, nr, nstress, nk0 =\n";
  write_free(sum, nper, nmag, nr, nstress, nk0);
  begin_sweep_cases(frame, c);

  // The work of each level as it takes value i.
  auto at_t = [&](int i) { ps.rs.perosc = c.per_in[i]; };
  auto at_m = [&](int i) { set_magnitude(ps, c.amag_in[i]); };
  auto at_r = [&](int i) { ps.magdist.rjb = c.r_in[i]; };
  auto at_s = [&](int i) { set_stress(ps, c.stresses, c.stresses.stress_in[i]); };
  auto at_k = [&](int i) { set_kappa(frame, c.kappas.k0_in[i]); };
  auto innermost = [&] {
    frame.shard.run_case([&] {
      write_case_line(sum, ps);
      write_compute_line(con, ps);
      core();
    });
  };

  const std::string& order = c.loop_order;
  if (order == "KTMRS") {
    for (int k = 0; k < nk0; ++k) {
      at_k(k);
      for (int t = 0; t < nper; ++t) {
        at_t(t);
        for (int m = 0; m < nmag; ++m) {
          at_m(m);
          for (int r = 0; r < nr; ++r) {
            at_r(r);
            set_depth_term(frame, c.depth);
            for (int s = 0; s < nstress; ++s) {
              at_s(s);
              set_finite_fault(ps);
              innermost();
            }
          }
        }
      }
    }
  } else if (order == "SKTMR") {
    for (int s = 0; s < nstress; ++s) {
      at_s(s);
      for (int k = 0; k < nk0; ++k) {
        at_k(k);
        for (int t = 0; t < nper; ++t) {
          at_t(t);
          for (int m = 0; m < nmag; ++m) {
            at_m(m);
            for (int r = 0; r < nr; ++r) {
              at_r(r);
              set_depth_term(frame, c.depth);
              set_finite_fault(ps);
              innermost();
            }
          }
        }
      }
    }
  } else if (order == "SKTRM") {
    // Magnitude inside distance: the distance work waits for the magnitude.
    const FffParams& ff = ps.f_ff_params;
    for (int s = 0; s < nstress; ++s) {
      at_s(s);
      for (int k = 0; k < nk0; ++k) {
        at_k(k);
        for (int t = 0; t < nper; ++t) {
          at_t(t);
          for (int r = 0; r < nr; ++r) {
            at_r(r);
            for (int m = 0; m < nmag; ++m) {
              at_m(m);
              set_depth_term(frame, c.depth);
              sum << "c1_log10_f_ff, c2_log10_f_ff, mh_f_ff, c3_log10_f_ff, c4_log10_f_ff\n";
              write_free(sum, ff.c1_f_ff, ff.c2_f_ff, ff.mh_f_ff, ff.c3_f_ff, ff.c4_f_ff);
              set_finite_fault(ps);
              if (options.case_line_on_console_in_sktrm) write_case_line(con, ps);
              innermost();
            }
          }
        }
      }
    }
  } else if (order == "STKMR") {
    for (int s = 0; s < nstress; ++s) {
      at_s(s);
      for (int t = 0; t < nper; ++t) {
        at_t(t);
        for (int k = 0; k < nk0; ++k) {
          at_k(k);
          for (int m = 0; m < nmag; ++m) {
            at_m(m);
            for (int r = 0; r < nr; ++r) {
              at_r(r);
              set_depth_term(frame, c.depth);
              set_finite_fault(ps);
              innermost();
            }
          }
        }
      }
    }
  } else if (order == "SKMRT") {
    sum << '\n' << " Start SKMRT loop\n" << '\n';
    for (int s = 0; s < nstress; ++s) {
      at_s(s);
      const float stress_in = c.stresses.stress_in[s];
      for (int k = 0; k < nk0; ++k) {
        at_k(k);
        for (int m = 0; m < nmag; ++m) {
          at_m(m);
          for (int r = 0; r < nr; ++r) {
            at_r(r);
            set_depth_term(frame, c.depth);
            sum << '\n';
            set_finite_fault(ps);
            for (int t = 0; t < nper; ++t) {
              at_t(t);
              frame.shard.run_case([&] {
                write_skmrt_case_line(sum, "Before", ps, stress_in);
                write_compute_line(con, ps);
                core();
                write_skmrt_case_line(sum, "After", ps, stress_in);
              });
            }
          }
        }
      }
    }
  } else {
    stop_program(free_line(" Loop order string ", order, " not valid; QUITTING"));
  }
}

}  // namespace tremo
