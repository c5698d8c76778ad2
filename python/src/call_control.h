#pragma once
// What a long evaluation of tremo._core shares with the Python thread that waits for it: a
// cancel flag the workers poll between cases (and between simulations), a count of the work
// done for a progress display, and the wait itself, which wakes a few times a second to look
// for a Ctrl-C (PyErr_CheckSignals, with the GIL) and to report progress.
//
// A Ctrl-C, or an exception of the progress callback, sets the cancel flag; the workers stop
// at their next poll, every thread is joined, and the Python exception is raised from the call
// with nothing returned.
#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tremo::python {

// Thrown by a worker that sees the cancel flag; never leaves the call.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

class CallControl {
 public:
  // progress: None, or a callable progress(done, total) called from the waiting thread.
  CallControl(pybind11::object progress, std::size_t total)
      : progress_(std::move(progress)), total_(total) {}
  CallControl(const CallControl&) = delete;
  CallControl& operator=(const CallControl&) = delete;

  // Workers: throws Cancelled once the call is cancelled.
  void poll() const {
    if (cancel_.load(std::memory_order_relaxed)) throw Cancelled();
  }
  bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }
  void add_done(std::size_t n = 1) { done_.fetch_add(n, std::memory_order_relaxed); }

  // Runs body(id) on `threads` threads (ids 0 .. threads-1) while the calling thread, which
  // must not hold the GIL, waits for them. The first exception of a body stops the others and
  // is rethrown here; a Ctrl-C or a failed progress callback cancels the bodies and is
  // rethrown (as the Python error) once every thread has ended.
  template <class Body>
  void run(unsigned threads, Body&& body) {
    std::exception_ptr error;
    std::mutex m;
    std::condition_variable ended;
    unsigned running = threads;
    auto worker = [&](unsigned id) {
      try {
        body(id);
      } catch (const Cancelled&) {
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!error) error = std::current_exception();
        cancel_ = true;
      }
      std::lock_guard<std::mutex> lock(m);
      if (--running == 0) ended.notify_all();
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned id = 0; id < threads; ++id) pool.emplace_back(worker, id);
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m);
        if (ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
          break;
        }
      }
      if (!check_python()) break;
    }
    for (std::thread& t : pool) t.join();
    if (interrupt_) std::rethrow_exception(interrupt_);
    if (error) std::rethrow_exception(error);
  }

  // Reports the final count (when nothing failed); called once the work is done.
  void finish() {
    done_ = total_;
    check_python();
    if (interrupt_) std::rethrow_exception(interrupt_);
  }

 private:
  // With the GIL: a pending signal, then the progress report. False (and the call cancelled)
  // when either raised.
  bool check_python() {
    if (interrupt_) return false;
    pybind11::gil_scoped_acquire gil;
    bool ok = PyErr_CheckSignals() == 0;
    if (ok && !progress_.is_none()) {
      const std::size_t done = done_.load(std::memory_order_relaxed);
      if (done != reported_) {
        reported_ = done;
        PyObject* r = PyObject_CallFunction(progress_.ptr(), "nn", static_cast<Py_ssize_t>(done),
                                            static_cast<Py_ssize_t>(total_));
        ok = r != nullptr;
        Py_XDECREF(r);
      }
    }
    if (!ok) {
      interrupt_ = std::make_exception_ptr(pybind11::error_already_set());
      cancel_ = true;
    }
    return ok;
  }

  pybind11::object progress_;
  std::size_t total_;
  std::size_t reported_ = static_cast<std::size_t>(-1);
  std::atomic<bool> cancel_{false};
  std::atomic<std::size_t> done_{0};
  std::exception_ptr interrupt_;
};

}  // namespace tremo::python
