// The cases of a time-domain sweep shared among threads: the hooks see every case and every
// simulation in loop order with the values of one case evaluated alone, whatever the thread
// count; a failure ends the run where the one-thread run ends.
#include "sweep/td_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/small_model.h"
#include "run/stop.h"

namespace tremo {
namespace {

// Every call of the hooks, as text, with the bits of the values.
struct Log : TdSweepHooks {
  std::vector<std::string> calls;
  int throw_at_case = 0, throw_at_sim = 0;  // a hook that fails there
  static std::string bits(std::span<const float> v) {
    std::string s;
    for (float x : v) {
      std::uint32_t u;
      std::memcpy(&u, &x, sizeof u);
      s += ' ';
      s += std::to_string(u);
    }
    return s;
  }
  void begin(int number, const TdCaseRun& run) override {
    calls.push_back("begin " + std::to_string(number) + " " + std::to_string(run.npts()));
  }
  // The rendered text: the simulation's number and the bits of its series, made on the thread
  // that simulated it.
  void render(int number, const TdCaseRun&, const TdSimulation& s, std::span<const float> acc,
              std::string& text) override {
    text = std::to_string(number);
    text += '.';
    text += std::to_string(s.isim);
    text += bits(acc);
  }
  void simulation(int number, const TdCaseRun&, const TdSimulation& s,
                  std::span<const float> acc, std::string_view rendered) override {
    if (number == throw_at_case && s.isim == throw_at_sim) stop_program(" hook failed");
    const float m[] = {s.pga, s.pgv, s.asqint, s.dur75, s.dur95};
    calls.push_back("sim " + std::to_string(number) + " " + std::to_string(s.isim) + bits(m) +
                    " |" + bits(s.sd) + " |" + bits(acc) + " |" + std::string(rendered));
  }
  void end(int number, const TdResults& r) override {
    const float m[] = {r.pga_am, r.pga_gm, r.pgv_am, r.arias_gm, r.dur_95_05_am};
    calls.push_back("end " + std::to_string(number) + bits(m) + " |" + bits(r.psv_am) +
                    bits(r.psv_gm_fctr));
  }
};

// Cases at distances rmods: each carries to the next what the loops carry (tshift raised by a
// low-cut filter), and is evaluated alone by gm_td for the expected log.
struct Sweep {
  testing::SmallModel t = testing::td_model(5.0f);
  std::vector<float> per{0.2f, 2.0f};
  std::vector<float> rmods{10.0f, 20.0f, 40.0f, 15.0f, 80.0f};

  Sweep(int nsims, int iran_type) {
    t.m.tdsim_params.nsims = nsims;
    t.m.tdsim_params.iran_type = iran_type;
    t.m.tdsim_params.tshift = 2.0f;
    t.m.lowcut_filter__params.fcut = 0.5f;
    t.m.lowcut_filter__params.norder = 4;
  }

  template <class Each>
  void cases(Each each) {
    RunState run = start_run(t.m);
    for (float rmod : rmods) {
      Case c = t.c;
      c.magdist.rmod = rmod;
      const PreparedCase p = prepare(t.m, c, run);
      const TdLayout layout = get_npts_for_td_calcs(t.m, p, run);
      carry_forward(t.m, p, run);
      each(p, layout);
    }
  }

  Log alone(bool keep_series) {
    Log log;
    int number = 0;
    cases([&](const PreparedCase& p, const TdLayout& layout) {
      ++number;
      TdCaseRun sims(t.m, p, layout, per);
      log.begin(number, sims);
      // The plain loop of the engine's steps, one simulation after the other.
      TdNoise noise;
      TdWork work;
      TdSimulation s;
      for (int isim = 1; isim <= sims.nsims(); ++isim) {
        sims.draw(noise);
        sims.simulate(isim, noise, work, s);
        sims.take(s);
        std::string rendered;
        log.render(number, sims, s, work.acc, rendered);
        log.simulation(number, sims, s,
                       keep_series ? std::span<const float>(work.acc) : std::span<const float>(),
                       rendered);
      }
      log.end(number, sims.results());
      // gm_td gives the same means.
      const TdResults r = gm_td(t.m, p, layout, per);
      EXPECT_EQ(r.psv_am, sims.results().psv_am);
    });
    return log;
  }

  Log shared(int threads, bool keep_series, bool in_turn, int throw_case = 0,
             int throw_sim = 0, std::string* error = nullptr) {
    Log log;
    log.throw_at_case = throw_case;
    log.throw_at_sim = throw_sim;
    try {
      TdSweepRun run(threads, t.m.tdsim_params.nsims, log, keep_series, in_turn);
      cases([&](const PreparedCase& p, const TdLayout& layout) {
        run.submit(std::make_unique<TdCaseRun>(t.m, p, layout, per));
      });
      run.finish();
    } catch (const ProgramStop& e) {
      if (error) *error = e.what();
    }
    return log;
  }
};

TEST(TdSweepRun, EveryThreadCountShowsTheCasesOfTheOneThreadLoop) {
  struct Setting {
    int nsims, iran_type;
    bool keep_series, in_turn;
  };
  const Setting settings[] = {
      {7, 0, false, false}, {7, 1, false, false}, {3, 0, true, false},
      {40, 0, false, false}, {7, 0, false, true}, {1, 0, true, true},
  };
  for (const Setting& s : settings) {
    Sweep sweep(s.nsims, s.iran_type);
    const Log alone = sweep.alone(s.keep_series);
    ASSERT_EQ(alone.calls.size(), sweep.rmods.size() * (2 + s.nsims));
    for (int threads : {1, 2, 7, 15}) {
      const Log shared = sweep.shared(threads, s.keep_series, s.in_turn);
      EXPECT_EQ(shared.calls, alone.calls)
          << threads << " threads, nsims " << s.nsims << ", noise " << s.iran_type;
    }
  }
}

TEST(TdSweepRun, AFailureEndsTheRunAfterEverythingBeforeIt) {
  Sweep sweep(6, 0);
  const Log alone = sweep.alone(false);
  // Case 3, simulation 4 fails in its hook: the calls before it, then nothing.
  std::vector<std::string> before;
  for (const std::string& c : alone.calls) {
    if (c.rfind("sim 3 4 ", 0) == 0) break;
    before.push_back(c);
  }
  ASSERT_EQ(before.size(), 2 * (2 + 6) + 1 + 3u);
  for (int threads : {1, 2, 7}) {
    std::string error;
    const Log shared = sweep.shared(threads, false, false, 3, 4, &error);
    EXPECT_EQ(shared.calls, before) << threads;
    EXPECT_NE(error.find("hook failed"), std::string::npos) << threads;
  }
}

}  // namespace
}  // namespace tremo
