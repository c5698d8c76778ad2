#pragma once
// The cases of a time-domain sweep on several threads, every result and every call of the
// caller's hooks as the one-thread run makes them.
//
// The caller's loops run on the calling thread in loop order: they set up each case (the run
// state it carries, such as a raised tshift, stays theirs), prepare it, lay out its series and
// hand it on with submit(). Each case draws its own random sequence from the seed, so the
// simulations of different cases are independent of each other; those of one case share one
// sequence, drawn in the order of the simulations. The workers
//   - draw the noise of the next simulation of a case (one drawer a case at a time; different
//     cases draw at once),
//   - simulate the drawn simulations, oldest first, several at once,
//   - and, one at a time and strictly in loop order, take the simulations into their case and
//     call the hooks: begin before a case's first simulation, simulation for each, end with the
//     case's means.
// The calling thread is one of the threads: it works with the others while it waits in
// submit() (for room for its case) and in finish(). With one thread the same pipeline runs on
// the calling thread inside submit(), which returns when the case has been ended. At most a bounded number of simulations and cases are in flight,
// so a sweep of any length runs in bounded memory.
//
// A failure (an exception from a worker's step or from a hook) ends the run as the one-thread
// run ends: every simulation before it is taken and shown, none after it, and the exception is
// rethrown by the next submit() or by finish().
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/case.h"
#include "model/model.h"
#include "td/gm_td.h"
#include "td/series.h"

namespace tremo {

// What the caller does with the cases, in loop order, on whichever thread emits.
class TdSweepHooks {
 public:
  virtual ~TdSweepHooks() = default;
  // Case `number` (from 1, in the order of submit) is about to show its first simulation.
  virtual void begin(int number, const TdCaseRun& run) = 0;
  // What the caller will write of simulation s (its lines, its record), made on the thread
  // that simulated it, several simulations at once and before their turn, from its
  // acceleration `acc`: `text` (empty when called) is handed back to simulation(). Nothing by
  // default.
  virtual void render(int /*number*/, const TdCaseRun& /*run*/, const TdSimulation& /*s*/,
                      std::span<const float> /*acc*/, std::string& /*text*/) {}
  // Simulation s of the case, its ground acceleration (npts samples at dt, cm/s^2; empty unless
  // the sweep keeps the series), its oscillators' displacement s.sd (cm) and what render made.
  virtual void simulation(int number, const TdCaseRun& run, const TdSimulation& s,
                          std::span<const float> acc, std::string_view rendered) = 0;
  // The case's means, after its last simulation.
  virtual void end(int number, const TdResults& results) = 0;
};

class TdSweepRun {
 public:
  // `threads` workers (1: everything on the calling thread) for cases of nsims simulations.
  // keep_series: the hooks see each simulation's acceleration. cases_in_turn: submit returns
  // only when its case has ended (the simulations of a case are still shared among the threads).
  TdSweepRun(int threads, int nsims, TdSweepHooks& hooks, bool keep_series,
             bool cases_in_turn = false);
  ~TdSweepRun();
  TdSweepRun(const TdSweepRun&) = delete;
  TdSweepRun& operator=(const TdSweepRun&) = delete;

  // The next case (the engine's run of it, made by the caller on its thread). Waits while too
  // many cases are in flight. Rethrows the failure of an earlier case.
  void submit(std::unique_ptr<TdCaseRun> run);
  // Waits for every case to end; rethrows the failure that ended the run, if any.
  void finish();

 private:
  struct OpenCase {
    int number = 0;
    std::unique_ptr<TdCaseRun> run;
    std::uint64_t first = 0;  // stream position of its first simulation
    int drawn = 0, emitted = 0;
    bool drawing = false, begun = false;
  };
  // One simulation between its draw and its emission, at stream position pos (ring slot
  // pos % window).
  enum class State : unsigned char { free, drawn, busy, done, failed };
  struct Slot {
    State state = State::free;
    OpenCase* c = nullptr;
    int isim = 0;
    TdNoise* noise = nullptr;  // from the pool between draw and simulate
    TdSimulation result;
    std::exception_ptr error;
    std::vector<float> acc;  // kept for the hooks when the series are kept
    std::string rendered;    // what the hooks' render made of it
  };

  void work(int w);
  // The calling thread works as the last thread until done() holds.
  template <class Done>
  void work_until(std::unique_lock<std::mutex>& lock, Done done);
  // One step of the pipeline under the lock; false when there is nothing to do now.
  bool step(std::unique_lock<std::mutex>& lock, int w);
  bool emit_next(std::unique_lock<std::mutex>& lock);
  bool draw_next(std::unique_lock<std::mutex>& lock);
  bool simulate_next(std::unique_lock<std::mutex>& lock, int w);
  void fail(std::uint64_t pos);
  Slot& slot(std::uint64_t pos) { return slots_[static_cast<std::size_t>(pos % window_)]; }

  TdSweepHooks& hooks_;
  const int threads_;
  const bool keep_series_;
  bool cases_in_turn_;
  std::size_t window_ = 0;     // simulations between draw and emission
  std::size_t max_cases_ = 0;  // cases submitted and not ended
  std::size_t max_drawn_ = 0;  // simulations drawn and not yet simulated
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<TdNoise>> noise_pool_;  // the free noise buffers
  std::vector<TdWork> work_;                          // one per worker
  std::vector<std::thread> helpers_;

  std::mutex mutex_;
  std::condition_variable wake_;  // every thread waiting for work, the calling one too
  std::deque<std::unique_ptr<OpenCase>> cases_;  // in loop order, oldest first
  std::uint64_t next_pos_ = 0;    // stream position of the next submitted case's first simulation
  std::uint64_t next_emit_ = 0;   // simulations emitted so far
  std::vector<std::uint64_t> ready_;  // positions drawn and not yet taken for simulation
  std::size_t drawing_ = 0;           // draws under way
  int numbered_ = 0;
  bool writing_ = false, quit_ = false, ended_ = false;
  bool window_full_ = false;  // a draw found no room in the window
  std::uint64_t failed_pos_ = UINT64_MAX;
  std::exception_ptr failure_;
};

}  // namespace tremo
