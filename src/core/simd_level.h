// Instruction sets of the vectorised kernels. Every set gives the same bits;
// the fastest the processor offers is used unless a run or test asks for
// another (option or the environment variable KOVALIN_SIMD).
#pragma once

#include <optional>
#include <string>

namespace kovalin {

enum class SimdLevel { Auto = -1, Portable = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

// Name as in KOVALIN_SIMD and --simd: "portable", "sse2", "avx2", "avx512"
// ("auto").
const char* simd_name(SimdLevel level);
std::optional<SimdLevel> simd_from_name(const std::string& name);

// True when this processor runs the level's kernels (for AVX-512: the
// processor has AVX-512F and the operating system saves its registers).
bool simd_supported(SimdLevel level);

// The level to use: the requested one; for Auto the one KOVALIN_SIMD names,
// else the best this processor supports. A level the processor lacks gives
// the best it has.
SimdLevel resolve_simd(SimdLevel requested);

// Of the kernels compiled for each instruction set, the one of the level to
// use (resolve_simd).
template <class Kernel>
Kernel kernel_for(SimdLevel level, Kernel portable, Kernel sse2, Kernel avx2, Kernel avx512) {
  switch (resolve_simd(level)) {
    case SimdLevel::Portable: return portable;
    case SimdLevel::Avx2: return avx2;
    case SimdLevel::Avx512: return avx512;
    default: return sse2;
  }
}

}  // namespace kovalin
