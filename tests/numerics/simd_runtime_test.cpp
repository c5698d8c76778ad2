// The run-time choice of instruction set (numerics/simd_runtime.cpp) against the processor's
// flags as the operating system reports them in /proc/cpuinfo, which it clears for the
// extensions whose registers it does not save.
#include <hwy/targets.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

#if HWY_ARCH_X86

// The flags of the first processor in /proc/cpuinfo; empty where there is none.
std::set<std::string> cpu_flags() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string w; words >> w;) flags.insert(w);
    return flags;
  }
  return {};
}

TEST(SimdRuntime, TargetsAreThoseTheProcessorFlagsAllow) {
  const std::set<std::string> flags = cpu_flags();
  if (flags.empty()) GTEST_SKIP() << "no flags line in /proc/cpuinfo";
  struct Row {
    std::int64_t target;
    const char* name;
    std::vector<const char*> needs;  // each target also needs those of the row before it
  };
  const std::vector<Row> rows = {
      {HWY_SSSE3, "SSSE3", {"sse", "sse2", "pni", "ssse3"}},
      {HWY_SSE4, "SSE4", {"sse4_1", "sse4_2", "pclmulqdq", "aes"}},
      {HWY_AVX2, "AVX2", {"avx", "avx2", "bmi1", "bmi2", "fma", "f16c", "abm"}},
      {HWY_AVX3, "AVX3", {"avx512f", "avx512dq", "avx512bw", "avx512vl"}},
      {HWY_AVX3_DL,
       "AVX3_DL",
       {"avx512vbmi", "avx512_vbmi2", "gfni", "vaes", "vpclmulqdq", "avx512_vnni",
        "avx512_bitalg", "avx512_vpopcntdq"}},
  };
  hwy::SetSupportedTargetsForTest(0);
  const std::int64_t supported = hwy::SupportedTargets();
  EXPECT_EQ(supported & (HWY_EMU128 | HWY_SCALAR), HWY_EMU128 | HWY_SCALAR);
  bool all_before = true;
  for (const Row& r : rows) {
    bool has = all_before;
    std::string missing;
    for (const char* f : r.needs) {
      if (flags.count(f) == 0) {
        has = false;
        missing += std::string(" ") + f;
      }
    }
    all_before = has;
    EXPECT_EQ((supported & r.target) != 0, has) << r.name << " (missing:" << missing << ")";
  }
}

TEST(SimdRuntime, ForcedAndDisabledTargets) {
  // A forced set is what SupportedTargets returns, and the chosen target is chosen anew.
  hwy::GetChosenTarget().Update(hwy::SupportedTargets());
  ASSERT_TRUE(hwy::GetChosenTarget().IsInitialized());
  hwy::SetSupportedTargetsForTest(HWY_SCALAR | HWY_EMU128);
  EXPECT_FALSE(hwy::GetChosenTarget().IsInitialized());
  EXPECT_EQ(hwy::SupportedTargets(), HWY_SCALAR | HWY_EMU128);
  // Disabled targets are left out; with none left, the static target stands.
  hwy::DisableTargets(HWY_SCALAR);
  EXPECT_EQ(hwy::SupportedTargets(), HWY_EMU128);
  hwy::DisableTargets(HWY_SCALAR | HWY_EMU128);
  EXPECT_EQ(hwy::SupportedTargets(), HWY_STATIC_TARGET);
  hwy::DisableTargets(0);
  hwy::SetSupportedTargetsForTest(0);
  EXPECT_NE(hwy::SupportedTargets() & HWY_STATIC_TARGET, 0);
}

#endif  // HWY_ARCH_X86

}  // namespace
