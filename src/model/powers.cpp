#include "model/powers.h"

#include <algorithm>

#include "model/chemistry/exchange_group.h"

namespace kovalin {

namespace {

using DetmathKernel = void (*)(int fn, const double* x, const double* y, double* out, int n);

DetmathKernel detmath_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::detmath_portable, simd_kernels::detmath_sse2,
                    simd_kernels::detmath_avx2, simd_kernels::detmath_avx512);
}

constexpr int kBlock = 16;  // the kernels take multiples of 16 elements
constexpr int kExp = 0, kLog10 = 2, kPow = 3;

// fn of x and y over n elements: whole blocks in place, the rest in one
// more block padded with 1 (1^1, e^1 and log10(1) are finite).
void lanes_of(SimdLevel level, int fn, const double* x, const double* y, double* out, int n) {
  if (n <= 0) return;
  const DetmathKernel kernel = detmath_kernel(level);
  const int whole = n / kBlock * kBlock;
  if (whole > 0) kernel(fn, x, y, out, whole);
  if (whole == n) return;
  double xs[kBlock], ys[kBlock], ps[kBlock];
  std::fill(xs, xs + kBlock, 1.0);
  std::fill(ys, ys + kBlock, 1.0);
  std::copy(x + whole, x + n, xs);
  std::copy(y + whole, y + n, ys);
  kernel(fn, xs, ys, ps, kBlock);
  std::copy(ps, ps + (n - whole), out + whole);
}

}  // namespace

void pow_lanes(SimdLevel level, const double* x, const double* y, double* out, int n) {
  lanes_of(level, kPow, x, y, out, n);
}

void exp_lanes(SimdLevel level, const double* x, double* out, int n) {
  lanes_of(level, kExp, x, x, out, n);  // the kernel reads y; exp ignores it
}

void log10_lanes(SimdLevel level, const double* x, double* out, int n) {
  lanes_of(level, kLog10, x, x, out, n);  // the kernel reads y; log10 ignores it
}

}  // namespace kovalin
