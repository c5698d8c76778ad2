/*
 * Settles a thread count: a positive request wins, then a valid number in env_value, then the
 * cores the process may run on, capped at kMaxThreads.
 */
#include "parallel/thread_count.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tremo {

int available_cores() {
  // A mask for up to 4096 CPUs; larger machines fall back to the library's count.
  constexpr int kMaxCpus = 4096;
  cpu_set_t* set = CPU_ALLOC(kMaxCpus);
  if (set != nullptr) {
    const std::size_t size = CPU_ALLOC_SIZE(kMaxCpus);
    CPU_ZERO_S(size, set);
    int count = 0;
    // On failure count stays 0, which leads to the fallback below.
    if (sched_getaffinity(0, size, set) == 0) count = CPU_COUNT_S(size, set);
    CPU_FREE(set);
    if (count > 0) return count;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

std::optional<int> parse_thread_count(std::string_view text) {
  // Nine digits at most keep v in a 32-bit int: 999999999 fits.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kMaxThreads) return std::nullopt;
  return v;
}

int resolve_thread_count(int asked, const char* env_value) {
  int n = asked;
  // A rejected text, even one above kMaxThreads, becomes 0 and so yields the core count.
  if (n < 1 && env_value != nullptr) n = parse_thread_count(env_value).value_or(0);
  if (n < 1) n = available_cores();
  return std::min(n, kMaxThreads);
}

}  // namespace tremo
