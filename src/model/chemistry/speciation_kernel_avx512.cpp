// The speciation kernel compiled for one instruction set (avx512).
#define KOVALIN_KERNEL_NAMESPACE kovalin_speciation_avx512
#include "model/chemistry/speciation_kernel.h"

namespace kovalin::simd_kernels {

void speciation_avx512(SpeciationGroup& g, SpeciationStage stage) {
  KOVALIN_KERNEL_NAMESPACE::speciation_group<kovalin::simd::Lanes<kovalin::simd::Avx512, 1>>(g,
                                                                                           stage);
}

}  // namespace kovalin::simd_kernels
