// The speciation kernel compiled for one instruction set (avx512).
#define KOVALIN_KERNEL_NAMESPACE kovalin_speciation_avx512
#include "model/chemistry/speciation_kernel.h"

namespace kovalin::simd_kernels {

void speciation_avx512(SpeciationGroup& g, SpeciationStage stage) {
  // Two registers where they are filled, one for the rest.
  using kovalin::simd::Avx512;
  using kovalin::simd::Lanes;
  KOVALIN_KERNEL_NAMESPACE::speciation_group<Lanes<Avx512, 1>, Lanes<Avx512, 2>>(g, stage);
}

}  // namespace kovalin::simd_kernels
