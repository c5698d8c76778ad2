// The run-time choice of instruction set for Highway's dynamic dispatch on x86: the four
// functions Highway's headers declare for it (hwy/targets.h), defined here in place of Highway's
// shared library. That library also calibrates a timer when it is loaded (its benchmark
// clock, which the suite never uses): about 5 ms at every start of every program and of the
// Python module, more than a one-case run takes. Everything else of Highway used here is in its
// headers.
//
// The choice is the one Highway makes: a target is supported when the processor has every
// instruction-set extension the target's code is compiled with and the operating system saves
// the registers it uses (XCR0). The state is Highway's, one for the process: the chosen target
// that HWY_DYNAMIC_DISPATCH reads, and the two settings only tests change (a forced set of
// targets, targets disabled). They are atomic, as in Highway, so the first dispatch may happen
// on any thread.
#include <hwy/targets.h>

#if HWY_ARCH_X86

#include <cpuid.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace hwy {
namespace {

bool bit(std::uint32_t word, int i) { return ((word >> i) & 1u) != 0; }

// The extended control register 0: which register states the operating system saves.
std::uint64_t xcr0() {
  std::uint32_t lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

// The x86 targets this processor and its operating system run, and the two portable ones.
std::int64_t detect_targets() {
  std::int64_t targets = HWY_EMU128 | HWY_SCALAR;
  unsigned a = 0, b = 0, c = 0, d = 0;
  const auto max_leaf = static_cast<unsigned>(__get_cpuid_max(0, nullptr));
  if (max_leaf < 1 || !__get_cpuid(1, &a, &b, &c, &d)) return targets;
  const std::uint32_t c1 = c, d1 = d;
  std::uint32_t b7 = 0, c7 = 0;
  if (max_leaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    b7 = b;
    c7 = c;
  }
  std::uint32_t c81 = 0;
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u &&
      __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    c81 = c;
  }

  const bool ssse3 = bit(d1, 25) && bit(d1, 26) && bit(c1, 0) && bit(c1, 9);  // SSE..SSSE3
  const bool sse4 = ssse3 && bit(c1, 19) && bit(c1, 20) && bit(c1, 1) &&     // SSE4.1/4.2,
                    bit(c1, 25);                                              // CLMUL, AES
  const bool avx2 = sse4 && bit(c1, 28) && bit(b7, 5) &&  // AVX, AVX2
                    bit(b7, 3) && bit(b7, 8) &&            // BMI1, BMI2
                    bit(c1, 12) && bit(c1, 29) &&          // FMA, F16C
                    bit(c81, 5);                           // LZCNT
  const bool avx3 = avx2 && bit(b7, 16) && bit(b7, 17) &&  // AVX-512 F, DQ
                    bit(b7, 30) && bit(b7, 31);            // BW, VL
  const bool avx3_dl = avx3 && bit(c7, 1) && bit(c7, 6) &&  // VBMI, VBMI2
                       bit(c7, 8) && bit(c7, 9) &&          // GFNI, VAES
                       bit(c7, 10) && bit(c7, 11) &&        // VPCLMULQDQ, VNNI
                       bit(c7, 12) && bit(c7, 14);          // BITALG, VPOPCNTDQ

  // The vector registers are only kept across context switches when the operating system
  // says so: XMM and YMM state for AVX, and the opmask and upper ZMM state for AVX-512.
  const bool os_saves = bit(c1, 27);  // OSXSAVE
  const std::uint64_t x = os_saves ? xcr0() : 0;
  const bool ymm = os_saves && (x & 0x6) == 0x6;
  const bool zmm = ymm && (x & 0xe0) == 0xe0;

  if (ssse3) targets |= HWY_SSSE3;
  if (sse4) targets |= HWY_SSE4;
  if (avx2 && ymm) targets |= HWY_AVX2;
  if (avx3 && zmm) targets |= HWY_AVX3;
  if (avx3_dl && zmm) targets |= HWY_AVX3_DL;
  return targets;
}

// The process's dispatch state (see the file's head).
std::atomic<std::int64_t> forced_targets{0};
std::atomic<std::int64_t> enabled_mask{~std::int64_t{0}};

}  // namespace

ChosenTarget& GetChosenTarget() {
  static ChosenTarget chosen;
  return chosen;
}

int64_t SupportedTargets() {
  // Detected once: cpuid is slow under a hypervisor, which traps it, and every dispatched
  // function asks at its first call.
  static const std::int64_t detected = detect_targets();
  std::int64_t targets = forced_targets.load();
  if (targets == 0) targets = detected;
  targets &= enabled_mask.load();
  return targets == 0 ? HWY_STATIC_TARGET : targets;
}

void DisableTargets(int64_t disabled_targets) {
  enabled_mask.store(~disabled_targets);
  GetChosenTarget().DeInit();
}

void SetSupportedTargetsForTest(int64_t targets) {
  forced_targets.store(targets);
  GetChosenTarget().DeInit();
}

// The failed-assertion report of Highway's headers (their debug checks, compiled in by
// unoptimised and sanitizer builds): the place and the message on the error output, then abort.
void Abort(const char* file, int line, const char* format, ...) {
  std::fprintf(stderr, "Abort at %s:%d: ", file, line);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace hwy

#endif  // HWY_ARCH_X86
