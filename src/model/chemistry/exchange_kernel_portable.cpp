// The exchange kernel compiled for one instruction set (portable).
#define KOVALIN_KERNEL_NAMESPACE kovalin_kernel_portable
#include "model/chemistry/exchange_kernel.h"

namespace kovalin::simd_kernels {

void exchange_portable(ExchangeGroup& g) {
  KOVALIN_KERNEL_NAMESPACE::exchange_group<kovalin::simd::Lanes<kovalin::simd::Portable, 4>>(g);
}

}  // namespace kovalin::simd_kernels
