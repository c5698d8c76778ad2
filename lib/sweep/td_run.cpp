#include "sweep/td_run.h"

#include <algorithm>
#include <system_error>

namespace tremo {
namespace {

// Simulations between draw and emission per thread when the series are kept (each slot then
// holds a whole accelerogram), and the most in flight whatever the thread count.
constexpr std::size_t kKeptSeriesPerThread = 4;
constexpr std::size_t kMaxWindow = 1 << 14;
// Without the series a slot holds a few numbers: the window spans this many cases, so that
// several cases draw their sequences at once and the last cases' draws, each a serial chain,
// start well before the end of the run.
constexpr std::size_t kCasesInWindow = 8;
// Simulations drawn ahead of the workers, per thread.
constexpr std::size_t kDrawnPerThread = 2;

}  // namespace

TdSweepRun::TdSweepRun(int threads, int nsims, TdSweepHooks& hooks, bool keep_series,
                       bool cases_in_turn)
    : hooks_(hooks), threads_(std::max(threads, 1)), keep_series_(keep_series),
      cases_in_turn_(cases_in_turn || threads <= 1) {
  const auto t = static_cast<std::size_t>(threads_);
  const auto n = static_cast<std::size_t>(std::max(nsims, 1));
  window_ = keep_series_ ? kKeptSeriesPerThread * t : std::max(8 * t, kCasesInWindow * n);
  window_ = std::clamp<std::size_t>(window_, 2, kMaxWindow);
  max_cases_ = std::clamp<std::size_t>(window_ / n + 2, 2, 64);
  max_drawn_ = kDrawnPerThread * t;
  slots_.resize(window_);
  for (std::size_t i = 0; i < max_drawn_ + t; ++i) {
    noise_pool_.push_back(std::make_unique<TdNoise>());
  }
  ready_.reserve(max_drawn_ + t);
  work_.resize(t);
  // The calling thread is the last of the threads while it waits in submit and finish, so a
  // run on every core starts no more threads than there are cores.
  if (threads_ > 1) {
    try {
      for (int w = 0; w + 1 < threads_; ++w) helpers_.emplace_back([this, w] { work(w); });
    } catch (const std::system_error&) {
      // Threads the system would not start: the run goes on with those that did.
    }
  }
  if (helpers_.empty()) cases_in_turn_ = true;  // the calling thread does everything
}

TdSweepRun::~TdSweepRun() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
  // A run ended by a failure leaves noise buffers in the slots it did not simulate.
  for (Slot& s : slots_) {
    if (s.noise != nullptr) noise_pool_.emplace_back(s.noise);
    s.noise = nullptr;
  }
}

void TdSweepRun::submit(std::unique_ptr<TdCaseRun> run) {
  auto c = std::make_unique<OpenCase>();
  c->run = std::move(run);
  std::unique_lock<std::mutex> lock(mutex_);
  work_until(lock, [this] { return ended_ || cases_.size() < max_cases_; });
  if (ended_) std::rethrow_exception(failure_);
  c->number = ++numbered_;
  c->first = next_pos_;
  next_pos_ += static_cast<std::uint64_t>(c->run->nsims());
  cases_.push_back(std::move(c));
  wake_.notify_all();
  if (cases_in_turn_) work_until(lock, [this] { return ended_ || cases_.empty(); });
  if (ended_) std::rethrow_exception(failure_);
}

void TdSweepRun::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  work_until(lock, [this] { return ended_ || cases_.empty(); });
  if (ended_) std::rethrow_exception(failure_);
}

template <class Done>
void TdSweepRun::work_until(std::unique_lock<std::mutex>& lock, Done done) {
  const int w = threads_ - 1;
  while (!done()) {
    if (!step(lock, w)) wake_.wait(lock);
  }
}

void TdSweepRun::work(int w) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    if (!ended_ && step(lock, w)) continue;
    wake_.wait(lock);
  }
}

// Writing first (it keeps the window moving), then a draw when few simulations are waiting for
// a thread, then the oldest drawn simulation, then draws up to the limit.
bool TdSweepRun::step(std::unique_lock<std::mutex>& lock, int w) {
  if (emit_next(lock)) return true;
  if (ended_) return false;
  if (ready_.size() + drawing_ < static_cast<std::size_t>(threads_) && draw_next(lock)) return true;
  if (simulate_next(lock, w)) return true;
  return draw_next(lock);
}

// The oldest case's simulations that are done, as many in a row as there are, in one turn of
// the writer; then, after its last, the case's end.
bool TdSweepRun::emit_next(std::unique_lock<std::mutex>& lock) {
  if (writing_ || ended_ || cases_.empty()) return false;
  OpenCase& c = *cases_.front();
  const int nsims = c.run->nsims();
  std::exception_ptr error;
  if (c.emitted < nsims) {
    // The run of done slots from the oldest (only the writer touches a done slot).
    int n = 0;
    while (c.emitted + n < nsims && slot(next_emit_ + static_cast<std::uint64_t>(n)).state == State::done) {
      ++n;
    }
    const bool failed_next =
        c.emitted + n < nsims && slot(next_emit_ + static_cast<std::uint64_t>(n)).state == State::failed;
    if (n == 0 && !failed_next) return false;
    int shown = 0;
    if (n > 0) {
      writing_ = true;
      lock.unlock();
      try {
        if (!c.begun) hooks_.begin(c.number, *c.run);
        c.begun = true;
        for (; shown < n; ++shown) {
          Slot& s = slot(next_emit_ + static_cast<std::uint64_t>(shown));
          c.run->take(s.result);
          hooks_.simulation(c.number, *c.run, s.result,
                            keep_series_ ? std::span<const float>(s.acc)
                                         : std::span<const float>(),
                            s.rendered);
        }
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      writing_ = false;
    }
    for (int k = 0; k < shown; ++k) slot(next_emit_ + static_cast<std::uint64_t>(k)).state = State::free;
    next_emit_ += static_cast<std::uint64_t>(shown);
    c.emitted += shown;
    if (!error && shown == n && failed_next) error = slot(next_emit_).error;
    if (!error && c.emitted < nsims) {
      // Room in the window: the threads that found none may draw again. Waking every thread
      // on each emission would keep them fighting for the lock the drawers need.
      if (window_full_) {
        window_full_ = false;
        wake_.notify_all();
      }
      return true;
    }
  }
  if (!error) {
    writing_ = true;
    lock.unlock();
    try {
      if (!c.begun) hooks_.begin(c.number, *c.run);
      c.begun = true;
      hooks_.end(c.number, c.run->results());
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    writing_ = false;
  }
  if (error) {
    failure_ = error;
    ended_ = true;
  } else {
    cases_.pop_front();
  }
  wake_.notify_all();
  return true;
}

bool TdSweepRun::draw_next(std::unique_lock<std::mutex>& lock) {
  if (ready_.size() + drawing_ >= max_drawn_ || noise_pool_.empty()) return false;
  for (const std::unique_ptr<OpenCase>& cp : cases_) {
    OpenCase& c = *cp;
    if (c.drawing || c.drawn >= c.run->nsims()) continue;
    const std::uint64_t pos = c.first + static_cast<std::uint64_t>(c.drawn);
    // Later cases lie further on: none of them may be drawn either.
    if (pos >= next_emit_ + window_) {
      window_full_ = true;
      return false;
    }
    if (pos >= failed_pos_) return false;
    Slot& s = slot(pos);
    s.state = State::busy;
    s.c = &c;
    s.isim = c.drawn + 1;
    s.noise = noise_pool_.back().release();
    noise_pool_.pop_back();
    c.drawing = true;
    ++drawing_;
    lock.unlock();
    std::exception_ptr error;
    try {
      c.run->draw(*s.noise);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    c.drawing = false;
    ++c.drawn;
    --drawing_;
    if (error) {
      noise_pool_.emplace_back(s.noise);
      s.noise = nullptr;
      s.error = error;
      s.state = State::failed;
      fail(pos);
    } else {
      s.state = State::drawn;
      ready_.push_back(pos);
      wake_.notify_one();
    }
    return true;
  }
  return false;
}

bool TdSweepRun::simulate_next(std::unique_lock<std::mutex>& lock, int w) {
  if (ready_.empty()) return false;
  const auto oldest = std::min_element(ready_.begin(), ready_.end());
  const std::uint64_t pos = *oldest;
  if (pos >= failed_pos_) return false;
  ready_.erase(oldest);
  Slot& s = slot(pos);
  s.state = State::busy;
  lock.unlock();
  std::exception_ptr error;
  try {
    TdWork& work = work_[static_cast<std::size_t>(w)];
    s.c->run->simulate(s.isim, *s.noise, work, s.result);
    s.rendered.clear();
    if (keep_series_) s.acc.assign(work.acc.begin(), work.acc.end());
    hooks_.render(s.c->number, *s.c->run, s.result, work.acc, s.rendered);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  noise_pool_.emplace_back(s.noise);
  s.noise = nullptr;
  if (error) {
    s.error = error;
    s.state = State::failed;
    fail(pos);
  } else {
    s.state = State::done;
  }
  // No wake-up: this thread's next step writes what it made ready, or draws into the noise
  // buffer it gave back.
  return true;
}

// The simulation at pos failed: nothing after it is drawn or simulated; it ends the run when
// its turn to be written comes.
void TdSweepRun::fail(std::uint64_t pos) {
  if (pos < failed_pos_) failed_pos_ = pos;
}

}  // namespace tremo
