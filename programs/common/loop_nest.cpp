/*
 * Enumerates the cases of nested loops, outermost level first. The counts are fixed at
 * construction, and a case is reached either by walking the loops or directly from its index, in
 * the same order.
 */
#include "common/loop_nest.h"

namespace tremo {

LoopNest::LoopNest(std::string_view order, const std::function<int(char)>& count) : order_(order) {
  for (char level : order_) counts_.push_back(count(level));
}

std::int64_t LoopNest::size() const {
  std::int64_t n = 1;
  // A count of zero or less makes the size 0, as the walk then reaches no case.
  for (int c : counts_) n *= c > 0 ? c : 0;
  return n;
}

NestCase LoopNest::at(std::int64_t i) const {
  // The innermost level is the last digit of i.
  NestCase c;
  for (std::size_t p = order_.size(); p-- > 0;) {
    const int n = counts_[p];
    if (n <= 0) break;
    // With counts 2 and 3, i = 5 gives 2 inside, then 5 / 3 = 1 outside.
    c[order_[p]] = static_cast<int>(i % n);
    i /= n;
  }
  return c;
}

std::vector<NestCase> LoopNest::cases() const {
  std::vector<NestCase> out;
  out.reserve(static_cast<std::size_t>(size()));
  run([](char, int) {}, [&](const NestCase& c) { out.push_back(c); });
  return out;
}

void LoopNest::run(const std::function<void(char level, int i)>& level,
                   const std::function<void(const NestCase& c)>& inner) const {
  NestCase now;
  const std::function<void(std::size_t)> walk = [&](std::size_t p) {
    if (p == order_.size()) {
      inner(now);
      return;
    }
    for (int i = 0; i < counts_[p]; ++i) {
      now[order_[p]] = i;
      level(order_[p], i);
      walk(p + 1);
    }
  };
  walk(0);
}

}  // namespace tremo
