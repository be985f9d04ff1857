// The speciation kernel compiled for one instruction set (avx2).
#define KOVALIN_KERNEL_NAMESPACE kovalin_speciation_avx2
#include "model/chemistry/speciation_kernel.h"

namespace kovalin::simd_kernels {

void speciation_avx2(SpeciationGroup& g, SpeciationStage stage) {
  KOVALIN_KERNEL_NAMESPACE::speciation_group<kovalin::simd::Lanes<kovalin::simd::Avx2, 2>>(g, stage);
}

}  // namespace kovalin::simd_kernels
