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
      // Beyond kMaxThreads the variable is no thread count (the command line refuses it).
      {0, "1024", kMaxThreads},            {0, "1025", 0},
      {0, "123456789", 0},                 {0, "1234567890", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.asked) + " / " + (r.env ? r.env : "(unset)"));
    EXPECT_EQ(resolve_thread_count(r.asked, r.env), r.expected == 0 ? cores : r.expected);
  }
}

}  // namespace
}  // namespace tremo
