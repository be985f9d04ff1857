#include "core/simd_level.h"

#include <cstdlib>

namespace kovalin {

const char* simd_name(SimdLevel level) {
  switch (level) {
    case SimdLevel::Portable: return "portable";
    case SimdLevel::Sse2: return "sse2";
    case SimdLevel::Avx2: return "avx2";
    default: return "auto";
  }
}

std::optional<SimdLevel> simd_from_name(const std::string& name) {
  for (SimdLevel l : {SimdLevel::Auto, SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2})
    if (name == simd_name(l)) return l;
  return std::nullopt;
}

bool simd_supported(SimdLevel level) {
  switch (level) {
    case SimdLevel::Portable:
    case SimdLevel::Sse2: return true;  // every x86-64 processor
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2");
    default: return false;
  }
}

namespace {
SimdLevel best_supported() {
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
