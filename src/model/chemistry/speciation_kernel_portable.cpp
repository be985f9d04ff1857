// The speciation kernel compiled for one instruction set (portable).
#define KOVALIN_KERNEL_NAMESPACE kovalin_speciation_portable
#include "model/chemistry/speciation_kernel.h"

namespace kovalin::simd_kernels {

void speciation_portable(SpeciationGroup& g, SpeciationStage stage) {
  KOVALIN_KERNEL_NAMESPACE::speciation_group<kovalin::simd::Lanes<kovalin::simd::Portable, 4>>(g, stage);
}

}  // namespace kovalin::simd_kernels
