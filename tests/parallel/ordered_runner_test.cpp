#include "parallel/ordered_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parallel/thread_count.h"

namespace tremo {
namespace {

// A pseudo-random delay of 0..max_us microseconds, the same for an item in every run.
void delay_for(std::uint64_t k, int max_us) {
  std::uint64_t x = k * 0x9E3779B97F4A7C15ull + 1;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  std::this_thread::sleep_for(std::chrono::microseconds(x % static_cast<std::uint64_t>(max_us + 1)));
}

// prefix followed by k (built by appending: gcc 12 warns falsely of literal + to_string).
std::string label(const char* prefix, int k) {
  std::string s = prefix;
  s += std::to_string(k);
  return s;
}

struct Item {
  int k = -1;
  long carried = 0;  // a value handed from item to item by produce
  long value = 0;    // evaluate's result
  std::string text;  // what the item "writes"
};

// What a one-thread run of the same stream gives: the emitted items' text, in order.
std::vector<std::string> serial_texts(int n) {
  std::vector<std::string> out;
  long carried = 0;
  for (int k = 0; k < n; ++k) {
    carried += k % 7;
    out.push_back(std::to_string(k) + ":" + std::to_string(carried) + ":" +
                  std::to_string(static_cast<long>(k) * k + carried));
  }
  return out;
}

class OrderedRunnerTest : public ::testing::TestWithParam<int> {};

TEST_P(OrderedRunnerTest, EmitsEveryItemInStreamOrderWithinTheWindow) {
  const int threads = GetParam();
  const int n = 400;
  const std::size_t window = default_window(threads);
  int next = 0;
  long carried = 0;
  std::atomic<long> in_flight{0}, max_in_flight{0};
  std::atomic<int> bad_worker{0};
  std::vector<std::string> emitted;
  run_in_order<Item>(
      threads, window,
      [&](Item& it) {
        if (next == n) return false;
        it.k = next++;
        carried += it.k % 7;  // depends on every earlier item: produce runs in order
        it.carried = carried;
        it.text.clear();
        const long now = ++in_flight;
        long seen = max_in_flight.load();
        while (now > seen && !max_in_flight.compare_exchange_weak(seen, now)) {
        }
        return true;
      },
      [&](Item& it, int w) {
        if (w < 0 || w >= threads) ++bad_worker;
        delay_for(static_cast<std::uint64_t>(it.k), 300);
        it.value = static_cast<long>(it.k) * it.k + it.carried;
        it.text = std::to_string(it.k) + ":" + std::to_string(it.carried) + ":" +
                  std::to_string(it.value);
      },
      [&](Item& it) {
        emitted.push_back(it.text);
        --in_flight;
      });
  EXPECT_EQ(emitted, serial_texts(n));
  EXPECT_EQ(bad_worker.load(), 0);
  EXPECT_LE(max_in_flight.load(), static_cast<long>(threads <= 1 ? 1 : window));
}

// A failure in item 37 (evaluate, or produce) while later items finish first: items 0..37 are
// emitted (37 with what it wrote before the failure), none after, and the failure reaches the
// caller. An emit that fails ends the run with its own exception.
TEST_P(OrderedRunnerTest, AFailureEndsTheRunAsTheSerialRunEndsIt) {
  const int threads = GetParam();
  const int n = 200, bad = 37;
  for (const char* where : {"evaluate", "produce", "emit"}) {
    SCOPED_TRACE(where);
    const std::string w = where;
    int next = 0;
    std::vector<std::string> emitted;
    std::atomic<int> evaluated_after_bad{0};
    try {
      run_in_order<Item>(
          threads, default_window(threads),
          [&](Item& it) {
            if (next == n) return false;
            it.k = next++;
            it.text = label("p", it.k);
            if (w == "produce" && it.k == bad) throw std::runtime_error("stop in produce");
            return true;
          },
          [&](Item& it, int) {
            // Earlier items are slow, later ones fast, so later ones are done first.
            if (it.k < bad) std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (it.k > bad) ++evaluated_after_bad;
            it.text += "-e";
            if (w == "evaluate" && it.k == bad) throw std::runtime_error("stop in evaluate");
            it.text += "-done";
          },
          [&](Item& it) {
            if (w == "emit" && it.k == bad) throw std::runtime_error("stop in emit");
            emitted.push_back(it.text);
          });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("stop in ").append(w));
    }
    std::vector<std::string> expected;
    for (int k = 0; k < bad; ++k) expected.push_back(label("p", k) + "-e-done");
    if (w == "evaluate") expected.push_back("p37-e");
    if (w == "produce") expected.push_back("p37");
    EXPECT_EQ(emitted, expected);
    if (threads <= 1) {
      EXPECT_EQ(evaluated_after_bad.load(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, OrderedRunnerTest, ::testing::Values(1, 2, 7));

// One thread is the plain loop on the calling thread: produce, evaluate, emit, item by item.
TEST(OrderedRunner, OneThreadIsTheSerialLoopOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::string log;
  int next = 0;
  bool other_thread = false;
  run_in_order<Item>(
      1, 8,
      [&](Item& it) {
        if (next == 3) return false;
        it.k = next++;
        log += label("p", it.k);
        return true;
      },
      [&](Item& it, int w) {
        other_thread |= std::this_thread::get_id() != caller || w != 0;
        log += label("e", it.k);
      },
      [&](Item& it) { log += label("w", it.k); });
  EXPECT_EQ(log, "p0e0w0p1e1w1p2e2w2");
  EXPECT_FALSE(other_thread);
}

// Several threads evaluate at once: the evaluation of item 0 waits until item 1's has begun.
TEST(OrderedRunner, ItemsAreEvaluatedAtOnce) {
  std::atomic<bool> second_started{false}, waited_in_vain{false};
  int next = 0;
  std::vector<int> emitted;
  run_in_order<Item>(
      2, 4,
      [&](Item& it) {
        if (next == 2) return false;
        it.k = next++;
        return true;
      },
      [&](Item& it, int) {
        if (it.k == 1) second_started = true;
        if (it.k != 0) return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!second_started && std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        waited_in_vain = !second_started;
      },
      [&](Item& it) { emitted.push_back(it.k); });
  EXPECT_FALSE(waited_in_vain.load());
  EXPECT_EQ(emitted, (std::vector<int>{0, 1}));
}

// Production does not wait for the evaluations: with two threads and room for the whole
// stream, every item is produced while items 0 and 1 are still being evaluated (the thread that
// produces goes on producing rather than evaluate what it produced: were each thread to
// evaluate its own item, both would wait here and nothing more would be produced).
TEST(OrderedRunner, ProductionRunsAheadOfTheEvaluations) {
  const int n = 6;
  std::atomic<int> produced{0};
  std::atomic<bool> waited_in_vain{false};
  int next = 0;
  std::vector<int> emitted;
  run_in_order<Item>(
      2, n,
      [&](Item& it) {
        if (next == n) return false;
        it.k = next++;
        ++produced;
        return true;
      },
      [&](Item& it, int) {
        if (it.k > 1) return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (produced < n && std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (produced < n) waited_in_vain = true;
      },
      [&](Item& it) { emitted.push_back(it.k); });
  EXPECT_FALSE(waited_in_vain.load());
  EXPECT_EQ(emitted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// An empty stream emits nothing, however many threads.
TEST(OrderedRunner, EmptyStream) {
  for (int threads : {1, 3}) {
    int emits = 0;
    run_in_order<Item>(
        threads, 4, [](Item&) { return false; }, [](Item&, int) {}, [&](Item&) { ++emits; });
    EXPECT_EQ(emits, 0);
  }
}

// The pushed form: a loop that writes lines of its own between the items it submits.
struct Pushed {
  int k = -1;
  std::string text;
  void clear() {
    k = -1;
    text.clear();
  }
};

class FeedTest : public ::testing::TestWithParam<int> {};

// The loop writes "[k" before item k and "]" after every tenth item; the evaluation appends the
// item's result; whatever the loop writes after its last item comes last.
TEST_P(FeedTest, LinesOfTheLoopAndOfTheItemsInLoopOrder) {
  const int threads = GetParam();
  const int n = 300;
  std::string serial;
  for (int k = 0; k < n; ++k) {
    serial += label("[", k) + label("=", k * 3);
    if (k % 10 == 9) serial += "]";
  }
  serial += "end";
  // A window of one, an odd one (the loop refills it when half of it is written) and the
  // default.
  const std::size_t windows[] = {1, 3, default_window(threads)};
  for (const std::size_t window : windows)
  for (const char* fail_in : {"", "evaluate", "loop"}) {
    SCOPED_TRACE(std::string(fail_in) + " window " + std::to_string(window));
    const std::string f = fail_in;
    const int bad = 123;
    std::string out;
    std::atomic<long> in_flight{0}, max_in_flight{0};
    std::string error;
    try {
      feed_in_order<Pushed>(
          threads, window,
          [&](Feed<Pushed>& feed) {
            for (int k = 0; k < n; ++k) {
              Pushed& s = feed.current();
              s.text += label("[", k);
              if (f == "loop" && k == bad) throw std::runtime_error("loop stops");
              s.k = k;
              const long now = ++in_flight;
              long seen = max_in_flight.load();
              while (now > seen && !max_in_flight.compare_exchange_weak(seen, now)) {
              }
              feed.submit();
              if (k % 10 == 9) feed.current().text += "]";
            }
            feed.current().text += "end";
          },
          [&](Pushed& s, int) {
            delay_for(static_cast<std::uint64_t>(s.k), 200);
            if (f == "evaluate" && s.k == bad) throw std::runtime_error("evaluation stops");
            s.text += label("=", s.k * 3);
          },
          [&](Pushed& s) {
            out += s.text;
            if (s.k >= 0) --in_flight;
          });
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    if (f.empty()) {
      EXPECT_EQ(out, serial);
      EXPECT_EQ(error, "");
    } else {
      // Everything before item 123, then what item 123 holds at the failure.
      const std::string before = serial.substr(0, serial.find(label("[", bad)));
      EXPECT_EQ(out, before + label("[", bad));
      EXPECT_EQ(error, f == "loop" ? "loop stops" : "evaluation stops");
    }
    EXPECT_LE(max_in_flight.load(), static_cast<long>(window));
  }
}

// A run on `threads` threads uses no more than that many, the loop's own among them: a loop
// faster than the evaluations fills the window and then evaluates as thread threads-1, so that
// a run on all cores does not start a thread more than there are cores.
TEST(Feed, TheLoopsThreadIsOneOfTheThreads) {
  for (const int threads : {2, 7}) {
    SCOPED_TRACE(threads);
    const std::thread::id loop_thread = std::this_thread::get_id();
    std::mutex m;
    std::vector<std::thread::id> by_number(static_cast<std::size_t>(threads));
    bool numbers_in_range = true, one_number_a_thread = true;
    std::vector<std::thread::id> seen;
    feed_in_order<Pushed>(
        threads, 2 * static_cast<std::size_t>(threads),
        [&](Feed<Pushed>& feed) {
          for (int k = 0; k < 40 * threads; ++k) {
            feed.current().k = k;
            feed.submit();
          }
        },
        [&](Pushed& s, int w) {
          delay_for(static_cast<std::uint64_t>(s.k), 300);
          std::lock_guard<std::mutex> lock(m);
          if (w < 0 || w >= threads) {
            numbers_in_range = false;
            return;
          }
          const std::thread::id me = std::this_thread::get_id();
          std::thread::id& owner = by_number[static_cast<std::size_t>(w)];
          if (owner == std::thread::id()) owner = me;
          if (owner != me) one_number_a_thread = false;
          if (std::find(seen.begin(), seen.end(), me) == seen.end()) seen.push_back(me);
        },
        [](Pushed&) {});
    EXPECT_TRUE(numbers_in_range);
    EXPECT_TRUE(one_number_a_thread);
    EXPECT_LE(seen.size(), static_cast<std::size_t>(threads));
    EXPECT_EQ(by_number[static_cast<std::size_t>(threads - 1)], loop_thread);
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, FeedTest, ::testing::Values(1, 2, 7));

TEST(Window, PerThreadAndCapped) {
  EXPECT_EQ(default_window(0), kItemsInFlightPerThread);
  EXPECT_EQ(default_window(3), 3 * kItemsInFlightPerThread);
  EXPECT_EQ(default_window(15, 64), 960u);
  EXPECT_EQ(default_window(1024, 64), kMaxWindow);
}

TEST(ThreadCount, OptionThenVariableThenCores) {
  const int cores = available_cores();
  EXPECT_GE(cores, 1);
  struct Row {
    int asked;
    const char* env;
    int expected;  // 0: the cores
  };
  const Row rows[] = {
      {3, "5", 3},       {0, "5", 5},      {0, nullptr, 0},   {0, "", 0},
      {0, "0", 0},       {0, "-2", 0},     {0, "4x", 0},      {0, " 4", 0},
      {0, "1", 1},       {2, "junk", 2},   {5000, nullptr, kMaxThreads},
      {0, "123456789", kMaxThreads},       {0, "1234567890", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.asked) + " / " + (r.env ? r.env : "(unset)"));
    EXPECT_EQ(resolve_thread_count(r.asked, r.env), r.expected == 0 ? cores : r.expected);
  }
}

}  // namespace
}  // namespace tremo
