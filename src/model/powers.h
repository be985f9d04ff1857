// Powers of whole arrays on the vector kernels of the run's instruction set
// (the bits of dm::pow, whatever the set).
#pragma once

#include "core/simd_level.h"

namespace kovalin {

// out[k] = dm::pow(x[k], y[k]) for k < n.
void pow_lanes(SimdLevel level, const double* x, const double* y, double* out, int n);

}  // namespace kovalin
