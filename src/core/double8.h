// Eight doubles computed side by side with SSE2 (part of every x86-64
// processor), four pairs per operation. Each operation is the IEEE operation
// of the scalar code on each element, so a formula written with Double8
// gives, in each element, the same bits as the same formula on doubles.
// Comparisons give masks (all bits set where true) for select(); min and
// max follow std::min and std::max exactly. The eight elements of one
// operation are independent, so the processor overlaps their latencies.
#pragma once

#include <emmintrin.h>

namespace kovalin::simd {

// The operations are tiny and used in long formulas: they must be inlined
// for the elements of neighbouring operations to overlap.
#define KOVALIN_SIMD_INLINE inline __attribute__((always_inline))

struct Double8 {
  __m128d v[4];
};

template <class F>
KOVALIN_SIMD_INLINE Double8 map1(Double8 a, F f) {
  return {{f(a.v[0]), f(a.v[1]), f(a.v[2]), f(a.v[3])}};
}
template <class F>
KOVALIN_SIMD_INLINE Double8 map2(Double8 a, Double8 b, F f) {
  return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}

KOVALIN_SIMD_INLINE Double8 d8(double x) {
  const __m128d p = _mm_set1_pd(x);
  return {{p, p, p, p}};
}
// Element l (0..7) of x.
KOVALIN_SIMD_INLINE double get(const Double8& x, int l) {
  alignas(16) double a[2];
  _mm_store_pd(a, x.v[l >> 1]);
  return a[l & 1];
}
KOVALIN_SIMD_INLINE Double8 load(const double* a) {  // a[0..7]
  return {{_mm_loadu_pd(a), _mm_loadu_pd(a + 2), _mm_loadu_pd(a + 4), _mm_loadu_pd(a + 6)}};
}

KOVALIN_SIMD_INLINE Double8 operator+(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_add_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator-(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_sub_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator*(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_mul_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator/(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_div_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator-(Double8 a) {
  return map1(a, [](__m128d x) __attribute__((always_inline)) { return _mm_xor_pd(x, _mm_set1_pd(-0.0)); });
}
KOVALIN_SIMD_INLINE Double8 sqrt(Double8 a) {
  return map1(a, [](__m128d x) __attribute__((always_inline)) { return _mm_sqrt_pd(x); });
}
KOVALIN_SIMD_INLINE Double8 fabs(Double8 a) {
  return map1(a, [](__m128d x) __attribute__((always_inline)) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); });
}
// std::min(a, b) is (b < a) ? b : a; minpd(x, y) is x < y ? x : y.
KOVALIN_SIMD_INLINE Double8 min(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_min_pd(y, x); });
}
// std::max(a, b) is (a < b) ? b : a; maxpd(x, y) is x > y ? x : y.
KOVALIN_SIMD_INLINE Double8 max(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_max_pd(y, x); });
}

// Masks.
KOVALIN_SIMD_INLINE Double8 operator<(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_cmplt_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator<=(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_cmple_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator>(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_cmpgt_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator>=(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_cmpge_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator==(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_cmpeq_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator&(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_and_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 operator|(Double8 a, Double8 b) {
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_or_pd(x, y); });
}
KOVALIN_SIMD_INLINE Double8 andnot(Double8 a, Double8 b) {  // ~a & b
  return map2(a, b, [](__m128d x, __m128d y) __attribute__((always_inline)) { return _mm_andnot_pd(x, y); });
}
// Finite: x - x is 0 for a finite x and NaN for an infinity or NaN.
KOVALIN_SIMD_INLINE Double8 isfinite(Double8 a) {
  return map1(a, [](__m128d x) __attribute__((always_inline)) { return _mm_cmpeq_pd(_mm_sub_pd(x, x), _mm_setzero_pd()); });
}
// mask ? a : b in each element.
KOVALIN_SIMD_INLINE Double8 select(Double8 mask, Double8 a, Double8 b) {
  return {{_mm_or_pd(_mm_and_pd(mask.v[0], a.v[0]), _mm_andnot_pd(mask.v[0], b.v[0])),
           _mm_or_pd(_mm_and_pd(mask.v[1], a.v[1]), _mm_andnot_pd(mask.v[1], b.v[1])),
           _mm_or_pd(_mm_and_pd(mask.v[2], a.v[2]), _mm_andnot_pd(mask.v[2], b.v[2])),
           _mm_or_pd(_mm_and_pd(mask.v[3], a.v[3]), _mm_andnot_pd(mask.v[3], b.v[3]))}};
}
// Bit l set where element l of the mask is true.
KOVALIN_SIMD_INLINE int bits(Double8 mask) {
  return _mm_movemask_pd(mask.v[0]) | _mm_movemask_pd(mask.v[1]) << 2 |
         _mm_movemask_pd(mask.v[2]) << 4 | _mm_movemask_pd(mask.v[3]) << 6;
}
// Mask with element l true where bit l of b is set.
KOVALIN_SIMD_INLINE Double8 mask_of(int b) {
  auto pair = [b](int l) {
    return _mm_castsi128_pd(_mm_set_epi64x(b >> (l + 1) & 1 ? -1 : 0, b >> l & 1 ? -1 : 0));
  };
  return {{pair(0), pair(2), pair(4), pair(6)}};
}

}  // namespace kovalin::simd
