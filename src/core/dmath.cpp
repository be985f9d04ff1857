#include "core/dmath.h"

#include <cmath>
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

// ---- tan, asin, acos, atan, cbrt (scalar only) -----------------------------
// Classical methods: reduction by pi/2 and a minimax polynomial on
// [-pi/4, pi/4] (tan); rational approximations of asin on [0, 1/2] with the
// half-angle identity beyond (asin, acos); reduction to |x| < 7/16 around
// atan(1/2), atan(1), atan(3/2) and atan(inf) (atan); Newton's iteration with
// a last step on an exact residual (cbrt). Only +, -, *, / and sqrt (all
// correctly rounded by IEEE 754), without multiply-add.

namespace {

constexpr double kPio2Hi = 1.57079632679489655800e+00;  // pi/2 = kPio2Hi + kPio2Lo
constexpr double kPio2Lo = 6.12323399573676603587e-17;
constexpr double kPio4Hi = 7.85398163397448278999e-01;
constexpr double kPio4Lo = 3.06161699786838301793e-17;

// Zero low 32 bits: a value whose square is exact.
inline double high_half(double x) { return of_bits(bits_of(x) & 0xFFFFFFFF00000000ull); }

// The bits of 2/pi after the binary point, 32 per word (enough for the
// largest double).
constexpr std::uint32_t kTwoOverPi[40] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB,
    0xDEBBC561, 0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E,
    0xE88235F5, 0x2EBB4484, 0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B,
    0xBDF9283B, 0x1FF897FF, 0xDE05980F, 0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7,
    0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1,
    0x1F8D5D08, 0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D};

// Bit i (1-based after the point) of 2/pi; 0 before the point.
inline std::uint64_t two_over_pi_bit(int i) {
  if (i < 1) return 0;
  return (kTwoOverPi[(i - 1) / 32] >> (31 - (i - 1) % 32)) & 1u;
}

// 64 bits of 2/pi starting after bit s.
inline std::uint64_t two_over_pi_word(int s) {
  std::uint64_t w = 0;
  for (int k = 1; k <= 64; ++k) w = (w << 1) | two_over_pi_bit(s + k);
  return w;
}

// |x| >= 2^20 finite, reduced by pi/2 exactly enough for every double:
// x = n pi/2 + rh + rl with |rh + rl| <= pi/4, n modulo 4. x = m 2^E;
// the bits of 2/pi whose product with m is a multiple of 4 are skipped and
// the next 192 bits multiplied out in integers.
void reduce_pio2_large(double x, double& rh, double& rl, int& n) {
  using u128 = unsigned __int128;
  const std::uint64_t b = bits_of(x);
  const int E = static_cast<int>((b >> 52) & 0x7FF) - 1075;
  const std::uint64_t m = (b & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull;
  const int s = E - 2;
  const std::uint64_t w0 = two_over_pi_word(s), w1 = two_over_pi_word(s + 64),
                      w2 = two_over_pi_word(s + 128);
  // P = m (w0 2^128 + w1 2^64 + w2) in four 64-bit limbs L3..L0.
  const u128 p2 = static_cast<u128>(m) * w2, p1 = static_cast<u128>(m) * w1,
             p0 = static_cast<u128>(m) * w0;
  const std::uint64_t L0 = static_cast<std::uint64_t>(p2);
  const u128 c1 = (p2 >> 64) + static_cast<std::uint64_t>(p1);
  const std::uint64_t L1 = static_cast<std::uint64_t>(c1);
  const u128 c2 = (c1 >> 64) + (p1 >> 64) + static_cast<std::uint64_t>(p0);
  const std::uint64_t L2 = static_cast<std::uint64_t>(c2);
  // x 2/pi modulo 4 is P / 2^190: two integer bits, then the fraction.
  n = static_cast<int>(L2 >> 62);
  const u128 F = (static_cast<u128>((L2 << 2) | (L1 >> 62)) << 64) | ((L1 << 2) | (L0 >> 62));
  if (F >> 127) n = (n + 1) & 3;  // fraction >= 1/2: reduce towards the next multiple
  const bool neg = (F >> 127) != 0;
  u128 a = neg ? (~F + 1) : F;  // |fraction| 2^128
  rh = rl = 0.0;
  if (a != 0) {
    int lz = 0;
    while (!(a >> 127)) {
      a <<= 1;
      ++lz;
    }
    const double h = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(a >> 75)), -53 - lz);
    const double l = std::ldexp(
        static_cast<double>(static_cast<std::uint64_t>(a >> 22) & 0x001FFFFFFFFFFFFFull), -106 - lz);
    double p, e;
    two_prod(h, kPio2Hi, p, e);
    e = e + (h * kPio2Lo + l * kPio2Hi);
    two_sum(p, e, rh, rl);
    if (neg) {
      rh = -rh;
      rl = -rl;
    }
  }
  if (x < 0) {
    rh = -rh;
    rl = -rl;
    n = (4 - n) & 3;
  }
}

// tan(x + y) (odd: -1/tan) for |x + y| <= pi/4, y a tail below ulp(x).
double tan_kernel(double x, double y, bool odd) {
  constexpr double T[] = {
      3.33333333333334091986e-01,  1.33333333333201242699e-01,  5.39682539762260521377e-02,
      2.18694882948595424599e-02,  8.86323982359930005737e-03,  3.59207910759131235356e-03,
      1.45620945432529025516e-03,  5.88041240820264096874e-04,  2.46463134818469906812e-04,
      7.81794442939557092300e-05,  7.14072491382608190305e-05,  -1.85586374855275456654e-05,
      2.59073051863633712884e-05};
  const bool big = std::fabs(x) >= 0.6744;
  const bool negative = x < 0;
  if (big) {
    // tan(pi/4 - t) from t, so that the polynomial works on |t| < 0.11.
    if (negative) {
      x = -x;
      y = -y;
    }
    x = (kPio4Hi - x) + (kPio4Lo - y);
    y = 0.0;
  }
  double z = x * x, w = z * z;
  double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
  double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
  const double s = z * x;
  r = y + z * (s * (r + v) + y);
  r = r + T[0] * s;
  w = x + r;
  if (big) {
    v = odd ? -1.0 : 1.0;
    const double t = v - 2.0 * (x - (w * w / (w + v) - r));
    return negative ? -t : t;
  }
  if (!odd) return w;
  // -1/(x + r) with the low parts carried along.
  z = high_half(w);
  v = r - (z - x);
  const double a = -1.0 / w;
  const double t = high_half(a);
  const double q = 1.0 + t * z;
  return t + a * (q + t * v);
}

// Rational approximation of (asin(sqrt t) - sqrt t) / sqrt(t)^3 on [0, 1/4].
double asin_ratio(double t) {
  const double p =
      t * (1.66666666666666657415e-01 +
           t * (-3.25565818622400915405e-01 +
                t * (2.01212532134862925881e-01 +
                     t * (-4.00555345006794114027e-02 +
                          t * (7.91534994289814532176e-04 + t * 3.47933107596021167570e-05)))));
  const double q =
      1.0 + t * (-2.40339491173441421878e+00 +
                 t * (2.02094576023350569471e+00 +
                      t * (-6.88283971605453293030e-01 + t * 7.70381505559019352791e-02)));
  return p / q;
}

}  // namespace

double tan(double x) {
  const double ax = std::fabs(x);
  if (!(ax < __builtin_inf())) return x - x;  // NaN for inf and NaN
  if (ax < 3.725290298461914e-09) return x;  // tan x = x to the last bit (2^-28)
  double rh, rl;
  int n;
  if (ax < 1048576.0) {  // 2^20: n below 2^20
    V h, l, q;
    simd::detmath::reduce_pio2(in(x), h, l, q);
    rh = first(h);
    rl = first(l);
    n = static_cast<int>(first(q));
  } else {
    reduce_pio2_large(x, rh, rl, n);
  }
  return tan_kernel(rh, rl, (n & 1) != 0);
}

double asin(double x) {
  const double ax = std::fabs(x);
  if (!(ax < 1.0)) {
    if (ax == 1.0) return x * kPio2Hi + x * kPio2Lo;  // +-pi/2
    return (x - x) / (x - x);                          // NaN outside [-1, 1]
  }
  if (ax < 0.5) {
    if (ax < 7.450580596923828e-09) return x;  // 2^-27
    return x + x * asin_ratio(x * x);
  }
  // asin x = pi/2 - 2 asin(sqrt((1 - x) / 2)).
  const double t = (1.0 - ax) * 0.5;
  const double r = asin_ratio(t);
  const double s = std::sqrt(t);
  double y;
  if (ax >= 0.975) {
    y = kPio2Hi - (2.0 * (s + s * r) - kPio2Lo);
  } else {
    const double w = high_half(s);
    const double c = (t - w * w) / (s + w);  // s = w + c exactly enough
    const double p = 2.0 * s * r - (kPio2Lo - 2.0 * c);
    const double q = kPio4Hi - 2.0 * w;
    y = kPio4Hi - (p - q);
  }
  return x < 0 ? -y : y;
}

double acos(double x) {
  const double ax = std::fabs(x);
  if (!(ax < 1.0)) {
    if (x == 1.0) return 0.0;
    if (x == -1.0) return 2.0 * kPio2Hi + 2.0 * kPio2Lo;  // pi
    return (x - x) / (x - x);
  }
  if (ax < 0.5) {
    if (ax <= 6.938893903907228e-18) return kPio2Hi + kPio2Lo;  // 2^-57
    return kPio2Hi - (x - (kPio2Lo - x * asin_ratio(x * x)));
  }
  if (x < 0) {
    // acos x = pi - 2 asin(sqrt((1 + x) / 2)).
    const double t = (1.0 + x) * 0.5;
    const double s = std::sqrt(t);
    const double w = asin_ratio(t) * s - kPio2Lo;
    return 2.0 * kPio2Hi - 2.0 * (s + w);
  }
  // acos x = 2 asin(sqrt((1 - x) / 2)).
  const double t = (1.0 - x) * 0.5;
  const double s = std::sqrt(t);
  const double df = high_half(s);
  const double c = (t - df * df) / (s + df);
  const double w = asin_ratio(t) * s + c;
  return 2.0 * (df + w);
}

double atan(double x) {
  constexpr double hi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                           9.82793723247329054082e-01, 1.57079632679489655800e+00};
  constexpr double lo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                           1.39033110312309984516e-17, 6.12323399573676603587e-17};
  constexpr double aT[] = {
      3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
      -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
      6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
      -3.65315727442169155270e-02, 1.62858201153657823623e-02};
  if (x != x) return x + x;
  double ax = std::fabs(x);
  if (ax >= 7.378697629483821e+19) {  // 2^66: atan x = +-pi/2 to the last bit
    return x > 0 ? hi[3] + lo[3] : -hi[3] - lo[3];
  }
  int id;
  if (ax < 0.4375) {
    if (ax < 7.450580596923828e-09) return x;  // 2^-27
    id = -1;
  } else if (ax < 0.6875) {  // atan x = atan(1/2) + atan((2x - 1) / (2 + x))
    id = 0;
    ax = (2.0 * ax - 1.0) / (2.0 + ax);
  } else if (ax < 1.1875) {  // atan(1) + atan((x - 1) / (x + 1))
    id = 1;
    ax = (ax - 1.0) / (ax + 1.0);
  } else if (ax < 2.4375) {  // atan(3/2) + atan((x - 3/2) / (1 + 3x/2))
    id = 2;
    ax = (ax - 1.5) / (1.0 + 1.5 * ax);
  } else {  // atan(inf) + atan(-1/x)
    id = 3;
    ax = -1.0 / ax;
  }
  const double z = ax * ax, w = z * z;
  const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
  const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
  if (id < 0) return x - x * (s1 + s2);
  const double y = hi[id] - ((ax * (s1 + s2) - lo[id]) - ax);
  return x < 0 ? -y : y;
}

double cbrt(double x) {
  if (x == 0.0 || !(std::fabs(x) < __builtin_inf())) return x + x;  // +-0, +-inf, NaN
  // Far from 1, scaled by 2^-+300 (and the result by 2^+-100) so that the
  // residual below neither underflows nor overflows.
  double a = std::fabs(x), post = 1.0;
  if (a < 0x1p-900) {
    a = a * 0x1p300;
    post = 0x1p-100;
  } else if (a > 0x1p900) {
    a = a * 0x1p-300;
    post = 0x1p100;
  }
  // A third of the exponent from the bits (within a few per cent), four
  // Newton steps, then one on the exact residual t^3 - a: the last step's
  // correction is a few units in the last place, computed to about 2^-100.
  double t = of_bits(((bits_of(a) >> 32) / 3 + 715094163ull) << 32);
  for (int i = 0; i < 4; ++i) t = t - (t * t * t - a) / (3.0 * t * t);
  double s, se, p, pe;
  two_prod(t, t, s, se);
  two_prod(s, t, p, pe);
  const double r = (p - a) + (pe + se * t);  // p - a exact: p is within a few ulp of a
  t = t - r / (3.0 * (t * t));
  t = t * post;
  return x < 0 ? -t : t;
}

}  // namespace kovalin::dm
