// Powers, exponentials and decimal logarithms of whole arrays on the vector
// kernels of the run's instruction set (the bits of dm::pow, dm::exp and
// dm::log10, whatever the set).
#pragma once

#include "core/simd_level.h"

namespace kovalin {

// out[k] = dm::pow(x[k], y[k]) for k < n.
void pow_lanes(SimdLevel level, const double* x, const double* y, double* out, int n);

// out[k] = dm::exp(x[k]) for k < n.
void exp_lanes(SimdLevel level, const double* x, double* out, int n);

// out[k] = dm::log10(x[k]) for k < n.
void log10_lanes(SimdLevel level, const double* x, double* out, int n);

}  // namespace kovalin
