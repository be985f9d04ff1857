// Elementary functions of our own (exp, log, log10, pow, sin, cos), written
// once over the lane type (lanes.h) so that the scalar functions (detmath.cpp)
// and every vector width give the same bits: only additions, subtractions,
// multiplications, divisions, comparisons and bit moves, in a fixed order,
// without multiply-add. The C library picks different code on processors
// with and without multiply-add, so its results differ between machines;
// these do not. Each is within one unit in the last place of the exact value
// (tested against long double).
//
// Method: argument reduction by a multiple of ln 2 (exp) or pi/2 (sin, cos)
// with the constant split in parts whose products are exact, or to a
// mantissa within [sqrt(1/2), sqrt(2)) (log); minimax polynomials on the
// reduced argument. pow works on a double-double logarithm so that the
// exponent's rounding does not spoil the result.
//
// Every function is always inlined: a kernel compiled for one instruction
// set never shares code with another.
#pragma once

#include <cstdint>

#include "core/lanes.h"

namespace kovalin::simd::detmath {

template <class V>
KOVALIN_LANE_INLINE V k_(double x) {
  return splat<V>(x);
}

// Nearest integer (halves to even) of |x| < 2^51, as a double.
template <class V>
KOVALIN_LANE_INLINE V round_int(V x) {
  const V magic = k_<V>(6755399441055744.0);  // 1.5 * 2^52
  return (x + magic) - magic;
}

// 2^n for an integer-valued n in -1022 .. 1023.
template <class V>
KOVALIN_LANE_INLINE V pow2i(V n) {
  // n + 1.5*2^52 + 1023 holds n + 1023 in its low mantissa bits.
  const V t = n + k_<V>(6755399441055744.0 + 1023.0);
  return shl(t, 52);
}

// y * 2^k for an integer-valued k in -1080 .. 1025, with one rounding
// where the result is subnormal.
template <class V>
KOVALIN_LANE_INLINE V scale2(V y, V k) {
  const V low = k < k_<V>(-1000.0), high = k > k_<V>(1000.0);
  const V kk = select(low, k + k_<V>(54.0), select(high, k - k_<V>(1.0), k));
  const V m = select(low, k_<V>(5.551115123125783e-17) /* 2^-54 */,
                     select(high, k_<V>(2.0), k_<V>(1.0)));
  return (y * pow2i(kk)) * m;
}

// Exact product a * b = p + e (splitting each factor in halves of 26 bits).
template <class V>
KOVALIN_LANE_INLINE void two_prod(V a, V b, V& p, V& e) {
  const V split = k_<V>(134217729.0);  // 2^27 + 1
  const V ca = split * a, cb = split * b;
  const V ah = ca - (ca - a), al = a - ah;
  const V bh = cb - (cb - b), bl = b - bh;
  p = a * b;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// Exact sum a + b = s + e.
template <class V>
KOVALIN_LANE_INLINE void two_sum(V a, V b, V& s, V& e) {
  s = a + b;
  const V bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// The min and max of lanes.h follow std::min and std::max; here only for
// finite bounds, so either order of arguments is fine.
template <class V>
KOVALIN_LANE_INLINE V fmin_(V a, V b) {
  return min(a, b);
}
template <class V>
KOVALIN_LANE_INLINE V fmax_(V a, V b) {
  return max(a, b);
}

constexpr double kLn2Hi = 6.93147180369123816490e-01;  // 32 significant bits
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// exp(hi + lo) for |lo| <= ulp(hi) (lo = 0 for a plain argument): the
// reduced r = hi + lo - k ln2 lies within +-ln2/2, and exp(r) comes from a
// rational form 1 + 2r / (R(r^2) - r) with R of degree 5.
template <class V>
KOVALIN_LANE_INLINE V exp_dd(V xh, V xl) {
  const V k = round_int(fmin_(fmax_(xh * k_<V>(kInvLn2), k_<V>(-1100.0)), k_<V>(1100.0)));
  const V hi = xh - k * k_<V>(kLn2Hi);
  const V lo = k * k_<V>(kLn2Lo) - xl;
  const V r = hi - lo;
  const V t = r * r;
  const V c =
      r - t * (k_<V>(1.66666666666666019037e-01) +
               t * (k_<V>(-2.77777777770155933842e-03) +
                    t * (k_<V>(6.61375632143793436117e-05) +
                         t * (k_<V>(-1.65339022054652515390e-06) +
                              t * k_<V>(4.13813679705723846039e-08)))));
  const V y = k_<V>(1.0) - ((lo - (r * c) / (k_<V>(2.0) - c)) - hi);
  V e = scale2(y, k);
  e = select(xh > k_<V>(709.782712893384), k_<V>(__builtin_inf()), e);
  e = select(xh < k_<V>(-745.1332191019412), k_<V>(0.0), e);
  return select(xh == xh, e, xh + xh);  // NaN stays NaN
}

template <class V>
KOVALIN_LANE_INLINE V exp(V x) {
  return exp_dd(x, k_<V>(0.0));
}

// x > 0 finite as 2^k * m, m within [sqrt(1/2), sqrt(2)); f = m - 1 exactly.
template <class V>
KOVALIN_LANE_INLINE void reduce_log(V x, V& k, V& m, V& f) {
  const V sub = x < k_<V>(2.2250738585072014e-308);
  x = select(sub, x * k_<V>(18014398509481984.0) /* 2^54 */, x);
  const V expo = shr(x, 52);  // biased exponent in the low bits (x > 0)
  // An integer i < 2^52 in the low bits of 2^52's pattern is 2^52 + i.
  const V two52 = k_<V>(4503599627370496.0);
  const V e = (expo | two52) - two52;
  m = (x & splat_bits<V>(0x000FFFFFFFFFFFFFull)) | splat_bits<V>(0x3FF0000000000000ull);
  const V big = m > k_<V>(1.4142135623730951);
  m = select(big, m * k_<V>(0.5), m);
  k = e - k_<V>(1023.0) + select(big, k_<V>(1.0), k_<V>(0.0)) -
      select(sub, k_<V>(54.0), k_<V>(0.0));
  f = m - k_<V>(1.0);
}

// Special values of log: NaN below zero and for NaN, -inf at zero, +inf at +inf.
template <class V>
KOVALIN_LANE_INLINE V log_special(V x, V r) {
  r = select(x == k_<V>(__builtin_inf()), x, r);
  r = select(x == k_<V>(0.0), k_<V>(-__builtin_inf()), r);
  r = select(x < k_<V>(0.0), k_<V>(__builtin_nan("")), r);
  return select(x == x, r, x + x);
}

template <class V>
KOVALIN_LANE_INLINE V log(V x) {
  V k, m, f;
  reduce_log(x, k, m, f);
  const V s = f / (k_<V>(2.0) + f);
  const V z = s * s, w = z * z;
  const V t1 = w * (k_<V>(3.999999999940941908e-01) +
                    w * (k_<V>(2.222219843214978396e-01) + w * k_<V>(1.531383769920937332e-01)));
  const V t2 = z * (k_<V>(6.666666666666735130e-01) +
                    w * (k_<V>(2.857142874366239149e-01) +
                         w * (k_<V>(1.818357216161805012e-01) +
                              w * k_<V>(1.479819860511658591e-01))));
  const V R = t2 + t1;
  const V hfsq = k_<V>(0.5) * f * f;
  const V r = k * k_<V>(kLn2Hi) - ((hfsq - (s * (hfsq + R) + k * k_<V>(kLn2Lo))) - f);
  return log_special(x, r);
}

// log x = hi + lo for finite x > 0, to about 2^-60 of its value: with
// t = 2 (m-1)/(m+1) as a double-double, log m = t + t^3/12 + t^5/80 + ...
template <class V>
KOVALIN_LANE_INLINE void log_dd(V x, V& hi, V& lo) {
  V k, m, f;
  reduce_log(x, k, m, f);
  V dh, dl;  // m + 1 exactly
  two_sum(m, k_<V>(1.0), dh, dl);
  const V num = f + f;
  const V q = num / dh;
  V ph, pl;
  two_prod(q, dh, ph, pl);
  const V rem = ((num - ph) - pl) - q * dl;
  const V ql = rem / dh;
  // Tail: t * (t^2/12 + t^4/80 + ...), the coefficients 1 / (4^n (2n+1)).
  const V u = q * q;
  V p = k_<V>(1.0 / (4194304.0 * 23.0));
  p = p * u + k_<V>(1.0 / (1048576.0 * 21.0));
  p = p * u + k_<V>(1.0 / (262144.0 * 19.0));
  p = p * u + k_<V>(1.0 / (65536.0 * 17.0));
  p = p * u + k_<V>(1.0 / (16384.0 * 15.0));
  p = p * u + k_<V>(1.0 / (4096.0 * 13.0));
  p = p * u + k_<V>(1.0 / (1024.0 * 11.0));
  p = p * u + k_<V>(1.0 / (256.0 * 9.0));
  p = p * u + k_<V>(1.0 / (64.0 * 7.0));
  p = p * u + k_<V>(1.0 / (16.0 * 5.0));
  p = p * u + k_<V>(1.0 / (4.0 * 3.0));
  const V tail = q * (p * u);
  V sh, se;
  two_sum(k * k_<V>(kLn2Hi), q, sh, se);
  const V l = se + ((ql + tail) + k * k_<V>(kLn2Lo));
  two_sum(sh, l, hi, lo);
}

template <class V>
KOVALIN_LANE_INLINE V log10(V x) {
  V h, l;
  log_dd(x, h, l);
  // 1/ln 10 as a double-double.
  const V ch = k_<V>(0.4342944819032518), cl = k_<V>(1.098319650216765e-17);
  V p, e;
  two_prod(h, ch, p, e);
  const V r = p + (e + (l * ch + h * cl));
  return log_special(x, r);
}

// x^y with the C library's special cases for the values a model meets:
// y = 0 or x = 1 give 1; x = 0 gives 0 (y > 0) or inf (y < 0); x < 0
// gives NaN unless y is an integer; NaN and infinities propagate.
template <class V>
KOVALIN_LANE_INLINE V pow(V x, V y) {
  const V zero = k_<V>(0.0), one = k_<V>(1.0), inf = k_<V>(__builtin_inf());
  const V ax = fabs(x);
  const V axs = select(ax == zero, one, select(ax == inf, one, ax));  // finite > 0
  V lh, ll;
  log_dd(axs, lh, ll);
  V zh, zl, s;
  two_prod(y, lh, zh, zl);
  zl = zl + y * ll;
  two_sum(zh, zl, zh, s);
  V r = exp_dd(zh, s);
  // Integer and odd exponents (every |y| >= 2^53 is an even integer).
  const V ay = fabs(y);
  const V big = ay >= k_<V>(9007199254740992.0);
  const V yr = select(big, zero, y), half = yr * k_<V>(0.5);
  const V yint = big | (round_int(yr) == yr);
  const V yodd = andnot(round_int(half) == half, andnot(big, yint));
  const V two52 = k_<V>(4503599627370496.0);
  const V xneg = ((shr(x, 63) | two52) - two52) == one;  // sign bit, also of -0
  const V flip = xneg & yodd;
  // Negative base: an odd integer exponent keeps the sign, a fraction gives NaN.
  r = select(flip, -r, r);
  r = select(andnot(yint, x < zero), k_<V>(__builtin_nan("")), r);
  // Zero and infinite bases.
  const V ypos = y > zero;
  const V z = select(ypos, zero, inf), w = select(ypos, inf, zero);
  r = select(ax == zero, select(flip, -z, z), r);
  r = select(ax == inf, select(flip, -w, w), r);
  const V grows = ((ax > one) & ypos) | ((ax < one) & (y < zero));
  r = select(ay == inf, select(ax == one, one, select(grows, inf, zero)), r);
  r = select(x == x, r, x + x);
  r = select(y == y, r, y + y);
  return select(y == zero, one, select(x == one, one, r));
}

// x reduced by pi/2: x = n pi/2 + (rh + rl), |rh| <= about pi/4, for
// |x| < 2^20 * pi/2; n modulo 4 as 0..3.
template <class V>
KOVALIN_LANE_INLINE void reduce_pio2(V x, V& rh, V& rl, V& q) {
  const V n = round_int(x * k_<V>(6.36619772367581382433e-01));
  // pi/2 = p1 + p2 + p3 + p3t, the first three of 33 bits, so that n times
  // each is exact for |n| < 2^20.
  const V p1 = k_<V>(1.57079632673412561417e+00), p2 = k_<V>(6.07710050630396597660e-11),
          p3 = k_<V>(2.02226624871116645580e-21), p3t = k_<V>(8.47842766036889956997e-32);
  const V a = x - n * p1;  // exact
  V s, e;
  two_sum(a, -(n * p2), s, e);
  two_sum(s, (e - n * p3) - n * p3t, rh, rl);
  const V quarter = n * k_<V>(0.25);
  V fl = round_int(quarter);
  fl = select(fl > quarter, fl - k_<V>(1.0), fl);
  q = n - k_<V>(4.0) * fl;
}

template <class V>
KOVALIN_LANE_INLINE V sin_kernel(V x, V y) {
  const V z = x * x, v = z * x;
  const V r = k_<V>(8.33333333332248946124e-03) +
              z * (k_<V>(-1.98412698298579493134e-04) +
                   z * (k_<V>(2.75573137070700676789e-06) +
                        z * (k_<V>(-2.50507602534068634195e-08) +
                             z * k_<V>(1.58969099521155010221e-10))));
  return x - ((z * (k_<V>(0.5) * y - v * r) - y) - v * k_<V>(-1.66666666666666324348e-01));
}

template <class V>
KOVALIN_LANE_INLINE V cos_kernel(V x, V y) {
  const V z = x * x;
  const V r =
      z * (k_<V>(4.16666666666666019037e-02) +
           z * (k_<V>(-1.38888888888741095749e-03) +
                z * (k_<V>(2.48015872894767294178e-05) +
                     z * (k_<V>(-2.75573143513906633035e-07) +
                          z * (k_<V>(2.08757232129817482790e-09) +
                               z * k_<V>(-1.13596475577881948265e-11))))));
  const V hz = k_<V>(0.5) * z;
  const V w = k_<V>(1.0) - hz;
  return w + (((k_<V>(1.0) - w) - hz) + (z * r - x * y));
}

// sin (phase 0) or cos (phase 1) of |x| < 2^20 * pi/2.
template <class V>
KOVALIN_LANE_INLINE V sincos_(V x, double phase) {
  V rh, rl, q;
  reduce_pio2(x, rh, rl, q);
  q = q + k_<V>(phase);
  q = select(q > k_<V>(3.5), q - k_<V>(4.0), q);
  const V s = sin_kernel(rh, rl), c = cos_kernel(rh, rl);
  // Quadrant 0: s, 1: c, 2: -s, 3: -c.
  const V odd = (q == k_<V>(1.0)) | (q == k_<V>(3.0));
  const V v = select(odd, c, s);
  const V r = select(q > k_<V>(1.5), -v, v);
  return select(fabs(x) < k_<V>(__builtin_inf()), r, x - x);
}

template <class V>
KOVALIN_LANE_INLINE V sin(V x) {
  return select(x == k_<V>(0.0), x, sincos_(x, 0.0));  // sin(-0) = -0
}
template <class V>
KOVALIN_LANE_INLINE V cos(V x) {
  return sincos_(x, 1.0);
}

}  // namespace kovalin::simd::detmath
