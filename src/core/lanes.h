// Lanes<Isa, K>: K registers of an instruction set side by side, holding
// N = K * Isa::width doubles. Each operation is the IEEE operation of the
// scalar code on each element, so a formula written with Lanes gives, in each
// element, the same bits as the same formula on doubles, whatever the
// instruction set and group size. Comparisons give masks (all bits set where
// true) for select(); min and max follow std::min and std::max exactly.
//
// The loops over the K registers are unrolled, so that the registers of a
// value stay in processor registers.
//
// Instruction sets: Portable (plain doubles, any processor), Sse2 (every
// x86-64 processor), Avx2 and Avx512 (AVX-512F; each only where the
// translation unit is compiled for it; the caller dispatches at run time).
// There is no multiply-add: the build keeps contraction off so that every
// set gives the same bits.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__) || defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace kovalin::simd {

#define KOVALIN_LANE_INLINE inline __attribute__((always_inline))

// A large step of a kernel: inlined into its loop in release builds, so that
// its values stay in registers; a call under the address sanitizer, whose
// instrumented copies of every inlined step would take minutes and
// gigabytes to compile. The results are the same either way.
#if defined(__SANITIZE_ADDRESS__)
#define KOVALIN_KERNEL_PART __attribute__((noinline))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVALIN_KERNEL_PART __attribute__((noinline))
#endif
#endif
#if !defined(KOVALIN_KERNEL_PART)
#define KOVALIN_KERNEL_PART KOVALIN_LANE_INLINE
#endif

// One double per register, with masks as all-ones bit patterns.
struct Portable {
  using reg = double;
  static constexpr int width = 1;
  static KOVALIN_LANE_INLINE std::uint64_t u(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, 8);
    return b;
  }
  static KOVALIN_LANE_INLINE double d(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, 8);
    return x;
  }
  static KOVALIN_LANE_INLINE double m(bool t) { return d(t ? ~std::uint64_t{0} : 0); }
  static KOVALIN_LANE_INLINE reg set1(double x) { return x; }
  static KOVALIN_LANE_INLINE reg load(const double* a) { return *a; }
  static KOVALIN_LANE_INLINE void store(double* a, reg x) { *a = x; }
  static KOVALIN_LANE_INLINE reg add(reg x, reg y) { return x + y; }
  static KOVALIN_LANE_INLINE reg sub(reg x, reg y) { return x - y; }
  static KOVALIN_LANE_INLINE reg mul(reg x, reg y) { return x * y; }
  static KOVALIN_LANE_INLINE reg div(reg x, reg y) { return x / y; }
  static KOVALIN_LANE_INLINE reg sqrt(reg x) { return __builtin_sqrt(x); }
  static KOVALIN_LANE_INLINE reg min(reg a, reg b) { return b < a ? b : a; }
  static KOVALIN_LANE_INLINE reg max(reg a, reg b) { return a < b ? b : a; }
  static KOVALIN_LANE_INLINE reg lt(reg x, reg y) { return m(x < y); }
  static KOVALIN_LANE_INLINE reg le(reg x, reg y) { return m(x <= y); }
  static KOVALIN_LANE_INLINE reg eq(reg x, reg y) { return m(x == y); }
  static KOVALIN_LANE_INLINE reg band(reg x, reg y) { return d(u(x) & u(y)); }
  static KOVALIN_LANE_INLINE reg bor(reg x, reg y) { return d(u(x) | u(y)); }
  static KOVALIN_LANE_INLINE reg bxor(reg x, reg y) { return d(u(x) ^ u(y)); }
  static KOVALIN_LANE_INLINE reg andnot(reg x, reg y) { return d(~u(x) & u(y)); }
  static KOVALIN_LANE_INLINE int bits(reg mask) { return static_cast<int>(u(mask) >> 63); }
  static KOVALIN_LANE_INLINE reg mask_of(int b) { return m(b & 1); }
  // The 64-bit pattern of each element shifted by n bits.
  static KOVALIN_LANE_INLINE reg shl(reg x, int n) { return d(u(x) << n); }
  static KOVALIN_LANE_INLINE reg shr(reg x, int n) { return d(u(x) >> n); }
};

#if defined(__SSE2__)
struct Sse2 {
  using reg = __m128d;
  static constexpr int width = 2;
  static KOVALIN_LANE_INLINE reg set1(double x) { return _mm_set1_pd(x); }
  static KOVALIN_LANE_INLINE reg load(const double* a) { return _mm_loadu_pd(a); }
  static KOVALIN_LANE_INLINE void store(double* a, reg x) { _mm_storeu_pd(a, x); }
  static KOVALIN_LANE_INLINE reg add(reg x, reg y) { return _mm_add_pd(x, y); }
  static KOVALIN_LANE_INLINE reg sub(reg x, reg y) { return _mm_sub_pd(x, y); }
  static KOVALIN_LANE_INLINE reg mul(reg x, reg y) { return _mm_mul_pd(x, y); }
  static KOVALIN_LANE_INLINE reg div(reg x, reg y) { return _mm_div_pd(x, y); }
  static KOVALIN_LANE_INLINE reg sqrt(reg x) { return _mm_sqrt_pd(x); }
  // std::min(a, b) is (b < a) ? b : a; minpd(x, y) is x < y ? x : y.
  static KOVALIN_LANE_INLINE reg min(reg a, reg b) { return _mm_min_pd(b, a); }
  static KOVALIN_LANE_INLINE reg max(reg a, reg b) { return _mm_max_pd(b, a); }
  static KOVALIN_LANE_INLINE reg lt(reg x, reg y) { return _mm_cmplt_pd(x, y); }
  static KOVALIN_LANE_INLINE reg le(reg x, reg y) { return _mm_cmple_pd(x, y); }
  static KOVALIN_LANE_INLINE reg eq(reg x, reg y) { return _mm_cmpeq_pd(x, y); }
  static KOVALIN_LANE_INLINE reg band(reg x, reg y) { return _mm_and_pd(x, y); }
  static KOVALIN_LANE_INLINE reg bor(reg x, reg y) { return _mm_or_pd(x, y); }
  static KOVALIN_LANE_INLINE reg bxor(reg x, reg y) { return _mm_xor_pd(x, y); }
  static KOVALIN_LANE_INLINE reg andnot(reg x, reg y) { return _mm_andnot_pd(x, y); }
  static KOVALIN_LANE_INLINE int bits(reg mask) { return _mm_movemask_pd(mask); }
  static KOVALIN_LANE_INLINE reg mask_of(int b) {
    return _mm_castsi128_pd(_mm_set_epi64x(b & 2 ? -1 : 0, b & 1 ? -1 : 0));
  }
  static KOVALIN_LANE_INLINE reg shl(reg x, int n) {
    return _mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(x), n));
  }
  static KOVALIN_LANE_INLINE reg shr(reg x, int n) {
    return _mm_castsi128_pd(_mm_srli_epi64(_mm_castpd_si128(x), n));
  }
};
#endif

#if defined(__AVX2__)
struct Avx2 {
  using reg = __m256d;
  static constexpr int width = 4;
  static KOVALIN_LANE_INLINE reg set1(double x) { return _mm256_set1_pd(x); }
  static KOVALIN_LANE_INLINE reg load(const double* a) { return _mm256_loadu_pd(a); }
  static KOVALIN_LANE_INLINE void store(double* a, reg x) { _mm256_storeu_pd(a, x); }
  static KOVALIN_LANE_INLINE reg add(reg x, reg y) { return _mm256_add_pd(x, y); }
  static KOVALIN_LANE_INLINE reg sub(reg x, reg y) { return _mm256_sub_pd(x, y); }
  static KOVALIN_LANE_INLINE reg mul(reg x, reg y) { return _mm256_mul_pd(x, y); }
  static KOVALIN_LANE_INLINE reg div(reg x, reg y) { return _mm256_div_pd(x, y); }
  static KOVALIN_LANE_INLINE reg sqrt(reg x) { return _mm256_sqrt_pd(x); }
  static KOVALIN_LANE_INLINE reg min(reg a, reg b) { return _mm256_min_pd(b, a); }
  static KOVALIN_LANE_INLINE reg max(reg a, reg b) { return _mm256_max_pd(b, a); }
  // Ordered comparisons: false where either side is NaN, as in the scalar code.
  static KOVALIN_LANE_INLINE reg lt(reg x, reg y) { return _mm256_cmp_pd(x, y, _CMP_LT_OQ); }
  static KOVALIN_LANE_INLINE reg le(reg x, reg y) { return _mm256_cmp_pd(x, y, _CMP_LE_OQ); }
  static KOVALIN_LANE_INLINE reg eq(reg x, reg y) { return _mm256_cmp_pd(x, y, _CMP_EQ_OQ); }
  static KOVALIN_LANE_INLINE reg band(reg x, reg y) { return _mm256_and_pd(x, y); }
  static KOVALIN_LANE_INLINE reg bor(reg x, reg y) { return _mm256_or_pd(x, y); }
  static KOVALIN_LANE_INLINE reg bxor(reg x, reg y) { return _mm256_xor_pd(x, y); }
  static KOVALIN_LANE_INLINE reg andnot(reg x, reg y) { return _mm256_andnot_pd(x, y); }
  static KOVALIN_LANE_INLINE int bits(reg mask) { return _mm256_movemask_pd(mask); }
  static KOVALIN_LANE_INLINE reg mask_of(int b) {
    return _mm256_castsi256_pd(_mm256_set_epi64x(b & 8 ? -1 : 0, b & 4 ? -1 : 0,
                                                 b & 2 ? -1 : 0, b & 1 ? -1 : 0));
  }
  static KOVALIN_LANE_INLINE reg shl(reg x, int n) {
    return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(x), n));
  }
  static KOVALIN_LANE_INLINE reg shr(reg x, int n) {
    return _mm256_castsi256_pd(_mm256_srli_epi64(_mm256_castpd_si256(x), n));
  }
};
#endif

#if defined(__AVX512F__)
// AVX-512F alone (no DQ): comparisons give bit masks, turned into vectors
// of all-ones elements; bitwise operations on the integer view.
struct Avx512 {
  using reg = __m512d;
  static constexpr int width = 8;
  static KOVALIN_LANE_INLINE __m512i i(reg x) { return _mm512_castpd_si512(x); }
  static KOVALIN_LANE_INLINE reg d(__m512i x) { return _mm512_castsi512_pd(x); }
  static KOVALIN_LANE_INLINE reg m(__mmask8 k) { return d(_mm512_maskz_set1_epi64(k, -1)); }
  static KOVALIN_LANE_INLINE reg set1(double x) { return _mm512_set1_pd(x); }
  static KOVALIN_LANE_INLINE reg load(const double* a) { return _mm512_loadu_pd(a); }
  static KOVALIN_LANE_INLINE void store(double* a, reg x) { _mm512_storeu_pd(a, x); }
  static KOVALIN_LANE_INLINE reg add(reg x, reg y) { return _mm512_add_pd(x, y); }
  static KOVALIN_LANE_INLINE reg sub(reg x, reg y) { return _mm512_sub_pd(x, y); }
  static KOVALIN_LANE_INLINE reg mul(reg x, reg y) { return _mm512_mul_pd(x, y); }
  static KOVALIN_LANE_INLINE reg div(reg x, reg y) { return _mm512_div_pd(x, y); }
  static KOVALIN_LANE_INLINE reg sqrt(reg x) { return _mm512_sqrt_pd(x); }
  static KOVALIN_LANE_INLINE reg min(reg a, reg b) { return _mm512_min_pd(b, a); }
  static KOVALIN_LANE_INLINE reg max(reg a, reg b) { return _mm512_max_pd(b, a); }
  static KOVALIN_LANE_INLINE reg lt(reg x, reg y) { return m(_mm512_cmp_pd_mask(x, y, _CMP_LT_OQ)); }
  static KOVALIN_LANE_INLINE reg le(reg x, reg y) { return m(_mm512_cmp_pd_mask(x, y, _CMP_LE_OQ)); }
  static KOVALIN_LANE_INLINE reg eq(reg x, reg y) { return m(_mm512_cmp_pd_mask(x, y, _CMP_EQ_OQ)); }
  static KOVALIN_LANE_INLINE reg band(reg x, reg y) { return d(_mm512_and_si512(i(x), i(y))); }
  static KOVALIN_LANE_INLINE reg bor(reg x, reg y) { return d(_mm512_or_si512(i(x), i(y))); }
  static KOVALIN_LANE_INLINE reg bxor(reg x, reg y) { return d(_mm512_xor_si512(i(x), i(y))); }
  static KOVALIN_LANE_INLINE reg andnot(reg x, reg y) { return d(_mm512_andnot_si512(i(x), i(y))); }
  // The sign bit of each element, as movemask gives it.
  static KOVALIN_LANE_INLINE int bits(reg mask) {
    return static_cast<int>(_mm512_cmplt_epi64_mask(i(mask), _mm512_setzero_si512()));
  }
  static KOVALIN_LANE_INLINE reg mask_of(int b) { return m(static_cast<__mmask8>(b & 0xff)); }
  static KOVALIN_LANE_INLINE reg shl(reg x, int n) {
    return d(_mm512_sll_epi64(i(x), _mm_cvtsi32_si128(n)));
  }
  static KOVALIN_LANE_INLINE reg shr(reg x, int n) {
    return d(_mm512_srl_epi64(i(x), _mm_cvtsi32_si128(n)));
  }
};
#endif

// N = K * Isa::width doubles.
template <class Isa, int K>
struct Lanes {
  using I = Isa;
  static constexpr int N = K * Isa::width;
  typename Isa::reg v[K];
};

#define KOVALIN_LANES_MAP2(name, op)                                  \
  template <class I, int K>                                           \
  KOVALIN_LANE_INLINE Lanes<I, K> name(Lanes<I, K> a, Lanes<I, K> b) { \
    Lanes<I, K> r;                                                    \
    _Pragma("GCC unroll 16")                                         \
    for (int k = 0; k < K; ++k) r.v[k] = I::op(a.v[k], b.v[k]);       \
    return r;                                                         \
  }
KOVALIN_LANES_MAP2(operator+, add)
KOVALIN_LANES_MAP2(operator-, sub)
KOVALIN_LANES_MAP2(operator*, mul)
KOVALIN_LANES_MAP2(operator/, div)
KOVALIN_LANES_MAP2(min, min)
KOVALIN_LANES_MAP2(max, max)
KOVALIN_LANES_MAP2(operator<, lt)
KOVALIN_LANES_MAP2(operator<=, le)
KOVALIN_LANES_MAP2(operator==, eq)
KOVALIN_LANES_MAP2(operator&, band)
KOVALIN_LANES_MAP2(operator|, bor)
KOVALIN_LANES_MAP2(andnot, andnot)  // ~a & b
#undef KOVALIN_LANES_MAP2

template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> operator>(Lanes<I, K> a, Lanes<I, K> b) { return b < a; }
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> operator>=(Lanes<I, K> a, Lanes<I, K> b) { return b <= a; }

template <class V>
KOVALIN_LANE_INLINE V splat(double x) {
  V r;
#pragma GCC unroll 16
  for (int k = 0; k < V::N / V::I::width; ++k) r.v[k] = V::I::set1(x);
  return r;
}
template <class V>
KOVALIN_LANE_INLINE V load(const double* a) {  // a[0 .. N-1]
  V r;
#pragma GCC unroll 16
  for (int k = 0; k < V::N / V::I::width; ++k) r.v[k] = V::I::load(a + k * V::I::width);
  return r;
}
template <class I, int K>
KOVALIN_LANE_INLINE void store(double* a, Lanes<I, K> x) {
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) I::store(a + k * I::width, x.v[k]);
}
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> operator-(Lanes<I, K> a) {
  const auto s = I::set1(-0.0);
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) a.v[k] = I::bxor(a.v[k], s);
  return a;
}
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> sqrt(Lanes<I, K> a) {
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) a.v[k] = I::sqrt(a.v[k]);
  return a;
}
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> fabs(Lanes<I, K> a) {
  const auto s = I::set1(-0.0);
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) a.v[k] = I::andnot(s, a.v[k]);
  return a;
}
// Finite: x - x is 0 for a finite x and NaN for an infinity or NaN.
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> isfinite(Lanes<I, K> a) {
  const auto z = I::set1(0.0);
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) a.v[k] = I::eq(I::sub(a.v[k], a.v[k]), z);
  return a;
}
// Each element passed through single precision and widened back, as a cast
// of the double to float and back.
KOVALIN_LANE_INLINE double to_single(double x) { return static_cast<double>(static_cast<float>(x)); }
#if defined(__SSE2__)
KOVALIN_LANE_INLINE __m128d to_single(__m128d x) { return _mm_cvtps_pd(_mm_cvtpd_ps(x)); }
#endif
#if defined(__AVX2__)
KOVALIN_LANE_INLINE __m256d to_single(__m256d x) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(x)); }
#endif
#if defined(__AVX512F__)
KOVALIN_LANE_INLINE __m512d to_single(__m512d x) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(x)); }
#endif
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> single(Lanes<I, K> x) {
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) x.v[k] = to_single(x.v[k]);
  return x;
}
// mask ? a : b in each element.
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> select(Lanes<I, K> mask, Lanes<I, K> a, Lanes<I, K> b) {
  Lanes<I, K> r;
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k)
    r.v[k] = I::bor(I::band(mask.v[k], a.v[k]), I::andnot(mask.v[k], b.v[k]));
  return r;
}
// The bit pattern of each element shifted left or right by n bits.
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> shl(Lanes<I, K> a, int n) {
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) a.v[k] = I::shl(a.v[k], n);
  return a;
}
template <class I, int K>
KOVALIN_LANE_INLINE Lanes<I, K> shr(Lanes<I, K> a, int n) {
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) a.v[k] = I::shr(a.v[k], n);
  return a;
}
// Elements whose bit pattern is b.
template <class V>
KOVALIN_LANE_INLINE V splat_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, 8);
  return splat<V>(x);
}
// Bit l set where element l of the mask is true.
template <class I, int K>
KOVALIN_LANE_INLINE unsigned bits(Lanes<I, K> mask) {
  unsigned b = 0;
#pragma GCC unroll 16
  for (int k = 0; k < K; ++k) b |= static_cast<unsigned>(I::bits(mask.v[k])) << (k * I::width);
  return b;
}
// Mask with element l true where bit l of b is set.
template <class V>
KOVALIN_LANE_INLINE V mask_of(unsigned b) {
  V r;
  constexpr int w = V::I::width;
#pragma GCC unroll 16
  for (int k = 0; k < V::N / w; ++k)
    r.v[k] = V::I::mask_of(static_cast<int>(b >> (k * w) & ((1u << w) - 1)));
  return r;
}

}  // namespace kovalin::simd
