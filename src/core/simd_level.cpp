#include "core/simd_level.h"

#include <cpuid.h>

#include <cstdlib>

namespace kovalin {

const char* simd_name(SimdLevel level) {
  switch (level) {
    case SimdLevel::Portable: return "portable";
    case SimdLevel::Sse2: return "sse2";
    case SimdLevel::Avx2: return "avx2";
    case SimdLevel::Avx512: return "avx512";
    default: return "auto";
  }
}

std::optional<SimdLevel> simd_from_name(const std::string& name) {
  for (SimdLevel l : {SimdLevel::Auto, SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2,
                       SimdLevel::Avx512})
    if (name == simd_name(l)) return l;
  return std::nullopt;
}

namespace {
// AVX-512F (and AVX2, which the AVX-512 kernels' compiler may also use) in
// the processor, and the AVX-512 state (opmask, upper halves of the
// lower 16 and all of the upper 16 registers, plus the AVX state) enabled
// by the operating system in XCR0.
bool avx512f_usable() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  if (!(b & bit_AVX512F) || !__builtin_cpu_supports("avx2")) return false;
  unsigned lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 0xe6) == 0xe6;
}
}  // namespace

bool simd_supported(SimdLevel level) {
  switch (level) {
    case SimdLevel::Portable:
    case SimdLevel::Sse2: return true;  // every x86-64 processor
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2");
    case SimdLevel::Avx512: {
      static const bool usable = avx512f_usable();
      return usable;
    }
    default: return false;
  }
}

namespace {
SimdLevel best_supported() {
  if (simd_supported(SimdLevel::Avx512)) return SimdLevel::Avx512;
  return simd_supported(SimdLevel::Avx2) ? SimdLevel::Avx2 : SimdLevel::Sse2;
}
}  // namespace

SimdLevel resolve_simd(SimdLevel requested) {
  if (requested == SimdLevel::Auto) {
    // The environment is read once, on first use.
    static const SimdLevel from_env = [] {
      const char* env = std::getenv("KOVALIN_SIMD");
      const auto named = env ? simd_from_name(env) : std::nullopt;
      return named ? *named : SimdLevel::Auto;
    }();
    requested = from_env;
  }
  if (requested == SimdLevel::Auto || !simd_supported(requested)) return best_supported();
  return requested;
}

}  // namespace kovalin
