#pragma once
// Nested loops described by a string of level letters, outermost first ("KTMRS": kappa, period,
// magnitude, distance, stress). One nester serves every program whose cases are the product of a
// few value lists: it walks the levels in the order the string names, tells the program when a
// level takes its next value, and yields each case in loop order as a value (the index of every
// level), so that cases can be handed on, to other threads for instance, without the loops.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tremo {

// One case of a nest: the index of each level's value, by the level's letter.
class NestCase {
 public:
  int operator[](char level) const { return at_[slot(level)]; }
  int& operator[](char level) { return at_[slot(level)]; }
  bool operator==(const NestCase&) const = default;

 private:
  static std::size_t slot(char level) { return static_cast<std::size_t>(level) & 0x1f; }
  std::array<int, 32> at_{};
};

class LoopNest {
 public:
  // `order`: the level letters, outermost first, each once; `count(letter)`: the number of values
  // of that level.
  LoopNest(std::string_view order, const std::function<int(char)>& count);

  const std::string& order() const { return order_; }
  // The number of cases: the product of the counts.
  std::int64_t size() const;
  // Case i (0-based) in loop order.
  NestCase at(std::int64_t i) const;
  // Every case in loop order.
  std::vector<NestCase> cases() const;

  // Walks the nest: `level(letter, i)` as a level takes its value i (outermost first, a level
  // again each time an outer one moves on), then `inner(c)` for each case. A level with no values
  // ends its branch of the nest, as an empty loop would.
  void run(const std::function<void(char level, int i)>& level,
           const std::function<void(const NestCase& c)>& inner) const;

 private:
  std::string order_;
  std::vector<int> counts_;  // by position in order_
};

}  // namespace tremo
