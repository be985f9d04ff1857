// The speciation kernel compiled for one instruction set (sse2).
#define KOVALIN_KERNEL_NAMESPACE kovalin_speciation_sse2
#include "model/chemistry/speciation_kernel.h"

namespace kovalin::simd_kernels {

void speciation_sse2(SpeciationGroup& g, SpeciationStage stage) {
  KOVALIN_KERNEL_NAMESPACE::speciation_group<kovalin::simd::Lanes<kovalin::simd::Sse2, 4>>(g, stage);
}

}  // namespace kovalin::simd_kernels
