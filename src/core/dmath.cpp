#include "core/dmath.h"

#include <cstdint>
#include <cstring>

#include "core/detmath.h"

namespace kovalin::dm {

namespace {
// One register of the baseline instruction set; only its first element is used.
#if defined(__SSE2__)
using V = simd::Lanes<simd::Sse2, 1>;
inline double first(V v) { return _mm_cvtsd_f64(v.v[0]); }
#else
using V = simd::Lanes<simd::Portable, 1>;
inline double first(V v) { return v.v[0]; }
#endif
inline V in(double x) { return simd::splat<V>(x); }

// Fast paths for arguments whose results are normal numbers: the operations
// of detmath.h in the same order, without the selections that only act on
// special values (a test compares both over many arguments).
using simd::detmath::kInvLn2;
using simd::detmath::kLn2Hi;
using simd::detmath::kLn2Lo;

inline std::uint64_t bits_of(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, 8);
  return b;
}
inline double of_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, 8);
  return x;
}
inline double round_int(double x) {
  const double magic = 6755399441055744.0;
  return (x + magic) - magic;
}
inline double pow2i(double n) { return of_bits(bits_of(n + (6755399441055744.0 + 1023.0)) << 52); }

inline void two_prod(double a, double b, double& p, double& e) {
  const double split = 134217729.0;
  const double ca = split * a, cb = split * b;
  const double ah = ca - (ca - a), al = a - ah;
  const double bh = cb - (cb - b), bl = b - bh;
  p = a * b;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}
inline void two_sum(double a, double b, double& s, double& e) {
  s = a + b;
  const double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

// exp(xh + xl) for |xh| < 708.
inline double exp_normal(double xh, double xl) {
  const double k = round_int(xh * kInvLn2);
  const double hi = xh - k * kLn2Hi;
  const double lo = k * kLn2Lo - xl;
  const double r = hi - lo;
  const double t = r * r;
  const double c =
      r - t * (1.66666666666666019037e-01 +
               t * (-2.77777777770155933842e-03 +
                    t * (6.61375632143793436117e-05 +
                         t * (-1.65339022054652515390e-06 + t * 4.13813679705723846039e-08))));
  const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
  return y * pow2i(k);
}

// log x as a double-double for a normal x > 0.
inline void log_dd_normal(double x, double& hi, double& lo) {
  const double two52 = 4503599627370496.0;
  const double e = of_bits((bits_of(x) >> 52) | bits_of(two52)) - two52;
  double m = of_bits((bits_of(x) & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
  const bool big = m > 1.4142135623730951;
  if (big) m = m * 0.5;
  const double k = ((e - 1023.0) + (big ? 1.0 : 0.0)) - 0.0;
  const double f = m - 1.0;
  double dh, dl;
  two_sum(m, 1.0, dh, dl);
  const double num = f + f;
  const double q = num / dh;
  double ph, pl;
  two_prod(q, dh, ph, pl);
  const double rem = ((num - ph) - pl) - q * dl;
  const double ql = rem / dh;
  const double u = q * q;
  double p = 1.0 / (4194304.0 * 23.0);
  p = p * u + 1.0 / (1048576.0 * 21.0);
  p = p * u + 1.0 / (262144.0 * 19.0);
  p = p * u + 1.0 / (65536.0 * 17.0);
  p = p * u + 1.0 / (16384.0 * 15.0);
  p = p * u + 1.0 / (4096.0 * 13.0);
  p = p * u + 1.0 / (1024.0 * 11.0);
  p = p * u + 1.0 / (256.0 * 9.0);
  p = p * u + 1.0 / (64.0 * 7.0);
  p = p * u + 1.0 / (16.0 * 5.0);
  p = p * u + 1.0 / (4.0 * 3.0);
  const double tail = q * (p * u);
  double sh, se;
  two_sum(k * kLn2Hi, q, sh, se);
  const double l = se + ((ql + tail) + k * kLn2Lo);
  two_sum(sh, l, hi, lo);
}
}  // namespace

double exp(double x) {
  if (x > -708.0 && x < 708.0) return exp_normal(x, 0.0);
  return first(simd::detmath::exp(in(x)));
}
double log(double x) { return first(simd::detmath::log(in(x))); }
double log10(double x) { return first(simd::detmath::log10(in(x))); }
double pow(double x, double y) {
  if (x >= 2.2250738585072014e-308 && x < 1.7976931348623157e308 && x != 1.0 && y != 0.0 &&
      y > -1e300 && y < 1e300) {
    double lh, ll, zh, zl, s;
    log_dd_normal(x, lh, ll);
    two_prod(y, lh, zh, zl);
    zl = zl + y * ll;
    two_sum(zh, zl, zh, s);
    if (zh > -708.0 && zh < 708.0) return exp_normal(zh, s);
  }
  return first(simd::detmath::pow(in(x), in(y)));
}
double sin(double x) { return first(simd::detmath::sin(in(x))); }
double cos(double x) { return first(simd::detmath::cos(in(x))); }

}  // namespace kovalin::dm
