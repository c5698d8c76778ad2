/*
 * Walks the nested sweep loops and hands each finished case to the caller's core. Each level
 * writes its value into the one Case or run state of the sweep, where it stays until that level
 * moves on, so the inner levels build on what the outer ones left. The distance work needs both
 * magnitude and distance and runs at the inner of those two levels. Each case goes through the
 * frame's shard, which is given both the evaluation and a cheaper carry of the run state.
 */
#include "common/rv_loops.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "common/loop_nest.h"
#include "common/rv_core.h"
#include "model/model_math.h"
#include "model/model_messages.h"
#include "rv/moments.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

void set_kappa(const Model& model, std::ostream& summary, Case& cs, RvRunState& run,
               float akappa) {
  // The kappa goes into the case first because get_fup reads it from there; fup then stays in the
  // run state for each case until the next kappa.
  cs.akappa = akappa;
  cs.dkappadmag = 0.0f;
  cs.amagkref = 0.0f;
  run.fup = get_fup(model.site_dimin_params.fm, cs.akappa, model.rv.amp_cutoff);
  write_fmt(summary, "A,ES10.3", " fup calculated in driver = ", run.fup);
}

void set_listed_stress(RunState& run, const StressList& stresses, float stress) {
  // A stress list from the params file holds only a placeholder, which must not replace the stress
  // the run started with.
  if (!stresses.from_params()) set_stress(run, stress);
}

void write_case_line(std::ostream& out, const Case& cs, const RvRunState& run) {
  out << " perosc, amag, rmod, stressc, akappa, fup = \n";
  write_free(out, cs.perosc, cs.magdist.amag, cs.magdist.rmod, run.stress.stressc, cs.akappa,
             run.fup);
}

void write_compute_line(std::ostream& out, const Case& cs, const RunState& run) {
  write_fmt(out, "A,1X,F6.2,3(1X,F6.1),1X,F5.2,1X,F8.2,1X,F5.3",
            "+ Compute psa for per, rjb, f_ff, rmod, m, stress, k0 = ", cs.perosc,
            cs.magdist.rjb, cs.magdist.f_ff, cs.magdist.rmod, cs.magdist.amag,
            run.stress.stressc, cs.akappa);
}

namespace {

// The seven values of the SKMRT case lines before and after the core.
void write_skmrt_case_line(std::ostream& sum, const char* when, const Case& cs,
                           const RvRunState& run, float stress_in) {
  sum << '\n'
      << ' ' << when << " call to core: perosc, amag, rmod, stress_in, stressc, akappa, fup = \n";
  write_free(sum, cs.perosc, cs.magdist.amag, cs.magdist.rmod, stress_in, run.stress.stressc,
             cs.akappa, run.fup);
}

// The number of values of each loop level: T periods, M magnitudes, R distances, S stresses, K
// kappas.
std::function<int(char)> level_count(const SweepControl& c) {
  // Captures the control values by reference, so the returned function must not outlive them.
  return [&c](char level) {
    switch (level) {
      case 'T': return c.nper;
      case 'M': return c.nmag;
      case 'R': return c.nr;
      case 'S': return c.stresses.nstress;
      default: return c.kappas.nk0;
    }
  };
}

// A shard's slice of the nest and the cases before it that are evaluated again.
void begin_sweep_cases(Frame& frame, const SweepControl& c, const Model& model) {
  if (!frame.shard().active()) return;
  const std::function<int(char)> count = level_count(c);
  // The cast comes first so that the whole product is formed in 64 bits: full lists give 1000 *
  // 500 * 1000 * 1000 * 1000 = 5e14 cases, far beyond a 32-bit int.
  const std::int64_t total = static_cast<std::int64_t>(c.nper) * c.nmag * c.nr *
                             c.stresses.nstress * c.kappas.nk0;
  const std::int64_t first = shard_cases(total, frame.shard().choice).first;
  const std::string& order = c.loop_order;
  const ReplayPlan plan = rv_replay_plan(first, model.rv.osc_crrctn, [&](std::int64_t i) {
    const float per = c.per_in[static_cast<std::size_t>(nested_index(i, order, 'T', count))];
    // True for oscillators and the instrument codes -2 and -3, false for PGA (0) and PGV (-1).
    return per != 0.0f && per != -1.0f;
  });
  frame.shard().begin_cases(frame, total, plan);
}

}  // namespace

void run_sweep_loops(Frame& frame, const SweepControl& c, RvSweep& sweep,
                     const std::function<void()>& core, SweepLoopOptions options) {
  const Model& model = sweep.model;
  Case& cs = sweep.cs;
  RvRunState& run = sweep.run;
  MagDist& md = cs.magdist;
  cs.damp = c.damp;
  std::ostream& sum = frame.summary();
  std::ostream& con = frame.progress();  // the per-case console lines
  const int nper = c.nper, nmag = c.nmag, nr = c.nr;
  const int nstress = c.stresses.nstress, nk0 = c.kappas.nk0;

  sum << '\n' << "nper, nmag, nr, nstress, nk0 =\n";
  write_free(sum, nper, nmag, nr, nstress, nk0);
  begin_sweep_cases(frame, c, model);
  auto carry = [&] {
    if (options.carry_state) {
      options.carry_state();
    } else {
      carry_rv_state(model, cs, run);
    }
  };

  // The work of each level as it takes value i.
  auto at_t = [&](int i) { cs.perosc = c.per_in[i]; };
  auto at_m = [&](int i) { set_magnitude(cs, c.amag_in[i]); };
  auto at_r = [&](int i) { md.rjb = c.r_in[i]; };
  auto at_s = [&](int i) { set_listed_stress(run, c.stresses, c.stresses.stress_in[i]); };
  auto at_k = [&](int i) { set_kappa(frame.model(), frame.summary(), cs, run, c.kappas.k0_in[i]); };
  auto innermost = [&] {
    frame.shard().run_case(
        [&] {
          write_case_line(sum, cs, run);
          write_compute_line(con, cs, run);
          core();
        },
        carry);
  };

  const std::string& order = c.loop_order;
  constexpr std::string_view kOrders[] = {"KTMRS", "SKTMR", "SKTRM", "STKMR", "SKMRT"};
  if (std::find(std::begin(kOrders), std::end(kOrders), order) == std::end(kOrders)) {
    stop_program(free_line(" Loop order string ", order, " not valid; QUITTING"));
  }
  // The distance work waits for the later of the magnitude and distance levels.
  const char distance_level = order.find('M') > order.find('R') ? 'M' : 'R';
  const bool skmrt = order == "SKMRT";
  const FffParams& ff = model.f_ff_params;
  if (skmrt) sum << '\n' << " Start SKMRT loop\n" << '\n';

  auto level = [&](char letter, int i) {
    switch (letter) {
      case 'T': at_t(i); break;
      case 'M': at_m(i); break;
      case 'R': at_r(i); break;
      case 'S': at_s(i); break;
      default: at_k(i); break;
    }
    // An outer level only stores its value; at the distance level the depth term comes before the
    // finite-fault step, with magnitude and rjb both already set.
    if (letter != distance_level) return;
    set_depth_term(frame.summary(), md, c.depth);
    if (order == "SKTRM") {
      sum << "c1_log10_f_ff, c2_log10_f_ff, mh_f_ff, c3_log10_f_ff, c4_log10_f_ff\n";
      write_free(sum, ff.c1_f_ff, ff.c2_f_ff, ff.mh_f_ff, ff.c3_f_ff, ff.c4_f_ff);
    }
    if (skmrt) sum << '\n';
    set_finite_fault(model, cs);
    // In SKTRM the stress, kappa and period levels lie outside this one, so the values shown are
    // those of the coming case.
    if (order == "SKTRM" && options.case_line_on_console_in_sktrm) write_case_line(con, cs, run);
  };
  auto one_case = [&](const NestCase& at) {
    if (!skmrt) {
      innermost();
      return;
    }
    // The control-file entry, shown beside stressc; when the stress comes from the params file it
    // is just the placeholder, and the two can differ.
    const float stress_in = c.stresses.stress_in[static_cast<std::size_t>(at['S'])];
    frame.shard().run_case(
        [&] {
          write_skmrt_case_line(sum, "Before", cs, run, stress_in);
          write_compute_line(con, cs, run);
          core();
          write_skmrt_case_line(sum, "After", cs, run, stress_in);
        },
        carry);
  };
  LoopNest(order, level_count(c)).run(level, one_case);
}

}  // namespace tremo
