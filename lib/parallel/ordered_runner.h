#pragma once
// Evaluates a stream of work items on several threads and hands the results on strictly in the
// order of the stream, with a bounded number of items in flight: a loop on the calling thread
// pushes its items (feed_in_order, below), worker threads evaluate them, and one writer at a
// time emits them in stream order.
//
// At most `window` items are in flight, so a stream of any length runs in the memory of
// `window` slots. Each slot is default-constructed when first taken (a short stream builds the
// few it fills) and reused from item to item: a slot that keeps its buffers (cleared, not
// freed) makes the steady state allocate nothing.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace tremo {

// Items in flight per worker thread by default: enough that a slow item does not keep the others
// idle, few enough that memory stays small. Streams of small items of uneven cost (a sweep's
// cases) want many more: the writer waits for the oldest item, and the others must find work
// meanwhile.
inline constexpr std::size_t kItemsInFlightPerThread = 4;

// Never more than this many items in flight, whatever the thread count.
inline constexpr std::size_t kMaxWindow = 4096;

inline std::size_t default_window(int threads, std::size_t per_thread = kItemsInFlightPerThread) {
  const std::size_t w = per_thread * static_cast<std::size_t>(threads < 1 ? 1 : threads);
  return w < kMaxWindow ? w : kMaxWindow;
}

namespace detail {

// The slots of a window, each built when first taken: a short run (one case on all cores)
// builds the few slots it fills, not the whole window. A slot is first taken by the thread that
// fills it, alone with it, and reaches the others through the run's mutex.
template <class Slot>
class Slots {
 public:
  explicit Slots(std::size_t n) : slots_(n) {}
  Slot& operator[](std::size_t i) {
    std::unique_ptr<Slot>& s = slots_[i];
    if (!s) s = std::make_unique<Slot>();
    return *s;
  }

 private:
  std::vector<std::unique_ptr<Slot>> slots_;
};

// Emits one item with the lock released (one writer at a time: `writing` is set meanwhile).
// Returns false, with `failure` and `ended` set, when the item had failed (its own error) or
// emit threw (emit's error).
template <class Slot, class Emit>
bool emit_unlocked(std::unique_lock<std::mutex>& lock, Emit& emit, Slot& slot, bool failed,
                   const std::exception_ptr& item_error, bool& writing,
                   std::exception_ptr& failure, bool& ended) {
  writing = true;
  lock.unlock();
  std::exception_ptr emit_error;
  try {
    emit(slot);
  } catch (...) {
    emit_error = std::current_exception();
  }
  lock.lock();
  writing = false;
  if (!emit_error && !failed) return true;
  failure = emit_error ? emit_error : item_error;
  ended = true;
  return false;
}

}  // namespace detail

// The pipeline driven from a loop that pushes its items (a loop nest that writes lines of its
// own between the items keeps its shape):
//
//   feed_in_order<Slot>(threads, window, loop, evaluate, emit);
//
//   void loop(Feed<Slot>& feed)  runs on the calling thread. feed.current() is the slot being
//                                filled (cleared with its clear() when first taken; taking one
//                                waits while `window` slots are in flight); feed.submit() hands
//                                it to the workers. What the loop puts into the slot after the
//                                last submit is emitted at the end, without an evaluation.
//   void evaluate(Slot&, int w)  the expensive part; runs on any thread, for several slots at
//                                once. w (0 .. threads-1) names the thread, so that each thread
//                                can work in scratch space of its own.
//   void emit(Slot&)             called for one item at a time and in stream order (writes what
//                                the item holds).
//                                `threads` threads in all evaluate and emit in turn: threads-1 workers and, while the window is full
//                                (or the loop has ended), the loop's own thread, as thread
//                                threads-1. With threads <= 1, one thread evaluates at a
//                                time: the loop's until the worker starts.
//
// The loop's thread is one of the `threads`, so that a run on all cores starts no more threads
// than there are cores: a thread more than the cores is preempted in turn, and the item it holds
// keeps every later one from being written meanwhile. A loop faster than the evaluations fills
// the window and then evaluates (and writes) with the workers until a slot is free. The
// workers start as the items come, so that a run of one case starts one thread, not one a core.
//
// A failure in the evaluation of item k: items before k are emitted, then k, and the loop's
// next current() throws the failure, which reaches the caller. A failure in the loop itself
// (it throws while filling item k): every submitted item is evaluated and emitted, then item k
// with what the loop had put into it, and the loop's exception reaches the caller.
template <class Slot>
class Feed {
 public:
  virtual Slot& current() = 0;
  virtual void submit() = 0;

 protected:
  ~Feed() = default;
};

namespace detail {

template <class Slot, class Evaluate, class Emit>
class FeedRun final : public Feed<Slot> {
 public:
  FeedRun(std::size_t window, Evaluate& evaluate, Emit& emit)
      : window_(window), low_water_(window / 2), slots_(window), state_(window, State::free), errors_(window),
        evaluate_(evaluate), emit_(emit) {}

  ~FeedRun() { stop_workers(); }

  template <class Loop>
  void run(int threads, Loop& loop) {
    helpers_ = static_cast<std::size_t>(threads > 1 ? threads - 1 : 1);
    loop_worker_ = threads > 1 ? threads - 1 : -1;
    workers_.reserve(helpers_);
    std::exception_ptr loop_error;
    try {
      loop(static_cast<Feed<Slot>&>(*this));
    } catch (...) {
      loop_error = std::current_exception();
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (has_current_) {
        // The lines the loop wrote after its last item, or the item it failed in.
        state_[index(next_produce_)] = State::done;
        if (loop_error && !ended_) {
          errors_[index(next_produce_)] = loop_error;
          state_[index(next_produce_)] = State::failed;
        }
        ++next_produce_;
        has_current_ = false;
      }
      work_.notify_all();
      low_water_ = 0;
      while (!ended_ && next_emit_ != next_produce_) {
        if (loop_number() >= 0 && step(lock, loop_number())) continue;
        loop_waiting_ = true;
        space_.wait(lock);
        loop_waiting_ = false;
      }
    }
    stop_workers();
    if (failure_) std::rethrow_exception(failure_);
    if (loop_error) std::rethrow_exception(loop_error);
  }

  Slot& current() override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!has_current_) {
      // The window is full: the loop evaluates and writes with the workers while it is; with
      // nothing to take, it sleeps until the window is half empty, so that it fills slots in
      // bursts and sleeps once a burst rather than once an item (a wake-up costs far more than
      // a small case on some machines).
      while (!ended_ && next_produce_ - next_emit_ >= window_) {
        if (loop_number() >= 0 && step(lock, loop_number())) continue;
        loop_waiting_ = true;
        space_.wait(lock, [this] { return ended_ || next_produce_ - next_emit_ <= low_water_; });
        loop_waiting_ = false;
      }
      if (ended_) std::rethrow_exception(failure_);
      state_[index(next_produce_)] = State::filling;
      has_current_ = true;
      Slot& slot = slots_[index(next_produce_)];
      lock.unlock();
      slot.clear();
      return slot;
    }
    return slots_[index(next_produce_)];
  }

  void submit() override {
    current();
    bool more_workers = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state_[index(next_produce_)] = State::queued;
      ++next_produce_;
      has_current_ = false;
      work_.notify_one();  // a waiting worker takes it (busy ones look when they are done)
      // The workers start as the items come, one more while the items waiting outnumber the
      // workers waiting and the one item the loop takes at the end: a run of one case starts
      // no thread, one of a few cases a few, not one a core.
      more_workers = workers_.size() < helpers_ && next_produce_ - next_evaluate_ > idle_ + 1;
    }
    if (more_workers) start_worker();
  }

 private:
  enum class State : unsigned char { free, filling, queued, busy, done, failed };

  std::size_t index(std::uint64_t k) const { return static_cast<std::size_t>(k % window_); }

  // The workers and helpers_ are the loop's alone: only its thread starts, counts and joins
  // them.
  void start_worker() {
    const int w = static_cast<int>(workers_.size());
    try {
      workers_.emplace_back([this, w] { work(w); });
    } catch (const std::system_error&) {
      // A thread the system would not start: the run goes on with those that did start (with
      // none, the loop evaluates every item itself).
      helpers_ = workers_.size();
    }
  }

  // The number the loop's thread evaluates under, or -1 when it leaves the items to the
  // workers (one thread asked for, and a worker started).
  int loop_number() const {
    if (loop_worker_ >= 0) return loop_worker_;
    return workers_.empty() ? 0 : -1;
  }

  void stop_workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      work_.notify_all();
    }
    for (std::thread& t : workers_) {
      if (t.joinable()) t.join();
    }
  }

  void work(int w) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (step(lock, w)) continue;
      ++idle_;
      work_.wait(lock);
      --idle_;
    }
  }

  // One piece of work for thread w, if there is one: writing the next item when it is done
  // (which keeps the window moving), else evaluating the oldest item queued. False when there
  // is nothing to do.
  bool step(std::unique_lock<std::mutex>& lock, int w) {
    if (!ended_ && !writing_ && next_emit_ < next_produce_) {
      const std::size_t i = index(next_emit_);
      if (state_[i] == State::done || state_[i] == State::failed) {
        emit_next(lock, i);
        return true;
      }
    }
    if (ended_ || next_evaluate_ >= next_produce_) return false;
    const std::size_t i = index(next_evaluate_);
    if (state_[i] == State::done || state_[i] == State::failed) {
      ++next_evaluate_;  // the closing slot: nothing to evaluate
      return true;
    }
    if (state_[i] != State::queued) return false;
    ++next_evaluate_;
    state_[i] = State::busy;
    lock.unlock();
    std::exception_ptr error;
    try {
      evaluate_(slots_[i], w);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    // No one to wake: this thread writes the item when it is next, or the one writing the item
    // before it does once it is done.
    state_[i] = error ? State::failed : State::done;
    if (error) errors_[i] = std::move(error);
    return true;
  }

  void emit_next(std::unique_lock<std::mutex>& lock, std::size_t i) {
    if (emit_unlocked(lock, emit_, slots_[i], state_[i] == State::failed, errors_[i], writing_,
                      failure_, ended_)) {
      state_[i] = State::free;
      ++next_emit_;
      if (!loop_waiting_ || next_produce_ - next_emit_ > low_water_) return;
    }
    space_.notify_one();  // the loop, waiting for free slots or for the end
  }

  const std::size_t window_;
  std::size_t low_water_;  // a full window wakes the loop when this few are left in flight
  Slots<Slot> slots_;
  std::vector<State> state_;
  std::vector<std::exception_ptr> errors_;
  Evaluate& evaluate_;
  Emit& emit_;
  std::vector<std::thread> workers_;
  std::size_t helpers_ = 1;  // the workers the run may start
  int loop_worker_ = -1;     // the loop's thread number when it evaluates too, else -1

  std::mutex mutex_;
  std::condition_variable work_;   // the workers wait here
  std::condition_variable space_;  // the loop waits here
  std::uint64_t next_produce_ = 0;   // items submitted (or closed) so far
  std::uint64_t next_evaluate_ = 0;  // items taken by a worker so far
  std::uint64_t next_emit_ = 0;      // items emitted so far
  bool has_current_ = false;         // the loop is filling slot next_produce_
  bool loop_waiting_ = false;        // the loop sleeps on space_
  std::uint64_t idle_ = 0;           // workers waiting for an item
  bool writing_ = false;
  bool ended_ = false;   // a failure has been emitted (or emit failed)
  bool quit_ = false;
  std::exception_ptr failure_;
};

}  // namespace detail

template <class Slot, class Loop, class Evaluate, class Emit>
void feed_in_order(int threads, std::size_t window, Loop&& loop, Evaluate&& evaluate,
                   Emit&& emit) {
  if (window < 1) window = 1;
  if (threads < 1) threads = 1;
  detail::FeedRun<Slot, std::remove_reference_t<Evaluate>, std::remove_reference_t<Emit>> run(
      window, evaluate, emit);
  run.run(threads, loop);
}

}  // namespace tremo
