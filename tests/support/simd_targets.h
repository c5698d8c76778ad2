#pragma once
// The instruction sets the library's vector kernels were compiled for and this processor runs,
// for tests that compare each one with the scalar kernels.
#include <hwy/targets.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tremo::test {

// Restricts the kernels chosen at run time to one instruction set while it lives.
class ForcedTarget {
 public:
  explicit ForcedTarget(int64_t target) { hwy::SetSupportedTargetsForTest(target); }
  ~ForcedTarget() { hwy::SetSupportedTargetsForTest(0); }
  ForcedTarget(const ForcedTarget&) = delete;
  ForcedTarget& operator=(const ForcedTarget&) = delete;
};

inline bool is_scalar_target(int64_t target) {
  return target == HWY_EMU128 || target == HWY_SCALAR;
}

// The vector instruction sets (SSE4, AVX2, AVX-512, ...) compiled and supported here.
inline std::vector<int64_t> vector_targets() {
  std::vector<int64_t> out;
  for (int64_t t : hwy::SupportedAndGeneratedTargets()) {
    if (!is_scalar_target(t)) out.push_back(t);
  }
  return out;
}

// The target whose kernels are the scalar loops, or 0 when none was compiled (a build for one
// vector instruction set only).
inline int64_t scalar_target() {
  for (int64_t t : hwy::SupportedAndGeneratedTargets()) {
    if (is_scalar_target(t)) return t;
  }
  return 0;
}

inline std::string target_name(int64_t target) { return hwy::TargetName(target); }

}  // namespace tremo::test
