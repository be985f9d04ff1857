// The model's own elementary functions: within one unit in the last place of
// a long double reference over many arguments in the ranges the model uses
// and far beyond, the special values of the C library, and the same bits in
// every instruction set the processor offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/dmath.h"
#include "core/simd_level.h"
#include "model/chemistry/exchange_group.h"
#include "model/powers.h"

namespace kovalin {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Error of v in units of the last place of the exact value r.
double ulps(double v, long double r) {
  const double rd = static_cast<double>(r);
  if (rd == 0.0) return v == 0.0 ? 0.0 : 1e9;
  const double ulp = std::ldexp(1.0, std::ilogb(rd) - 52);
  return static_cast<double>(std::fabs(static_cast<long double>(v) - r) / ulp);
}

struct Range {
  const char* fn;
  double lo, hi;      // argument range (x)
  double ylo, yhi;    // exponent range (pow)
  bool log_spaced;    // x spread over orders of magnitude
};

double call(const char* fn, double x, double y) {
  const std::string f = fn;
  if (f == "exp") return dm::exp(x);
  if (f == "log") return dm::log(x);
  if (f == "log10") return dm::log10(x);
  if (f == "pow") return dm::pow(x, y);
  if (f == "sin") return dm::sin(x);
  if (f == "cos") return dm::cos(x);
  if (f == "tan") return dm::tan(x);
  if (f == "asin") return dm::asin(x);
  if (f == "acos") return dm::acos(x);
  if (f == "atan") return dm::atan(x);
  return dm::cbrt(x);
}

long double reference(const char* fn, double x, double y) {
  const std::string f = fn;
  const long double lx = x;
  if (f == "exp") return expl(lx);
  if (f == "log") return logl(lx);
  if (f == "log10") return log10l(lx);
  if (f == "pow") return powl(lx, static_cast<long double>(y));
  if (f == "sin") return sinl(lx);
  if (f == "cos") return cosl(lx);
  if (f == "tan") return tanl(lx);
  if (f == "asin") return asinl(lx);
  if (f == "acos") return acosl(lx);
  if (f == "atan") return atanl(lx);
  return cbrtl(lx);
}

TEST(DeterministicMath, WithinOneUlpOfLongDouble) {
  const Range ranges[] = {
      {"exp", -745.0, 709.7, 0, 0, false},   {"exp", -1.0, 1.0, 0, 0, false},
      {"exp", -1e-8, 1e-8, 0, 0, false},     {"log", 1e-307, 1e307, 0, 0, true},
      {"log", 0.5, 2.0, 0, 0, false},        {"log", 4e-320, 1e-308, 0, 0, true},
      {"log10", 1e-300, 1e300, 0, 0, true},  {"log10", 0.7, 1.5, 0, 0, false},
      {"pow", 1e-6, 1e3, -8.0, 8.0, true},   {"pow", 0.05, 1.0, -30.0, 30.0, false},
      {"pow", 1e-12, 10.0, 0.8, 1.0, true},  {"pow", 1e-300, 1e300, -1.0, 1.0, true},
      {"sin", -7.0, 7.0, 0, 0, false},       {"sin", -3000.0, 3000.0, 0, 0, false},
      {"cos", -7.0, 7.0, 0, 0, false},       {"cos", -3000.0, 3000.0, 0, 0, false},
      {"tan", -1.6, 1.6, 0, 0, false},       {"tan", -3000.0, 3000.0, 0, 0, false},
      {"tan", 1e-12, 1e-3, 0, 0, true},      {"tan", 1e5, 1e300, 0, 0, true},
      {"tan", 1.5707963, 1.5707964, 0, 0, false},
      {"asin", -1.0, 1.0, 0, 0, false},      {"asin", 0.97, 1.0, 0, 0, false},
      {"asin", 1e-12, 0.5, 0, 0, true},      {"acos", -1.0, 1.0, 0, 0, false},
      {"acos", 0.97, 1.0, 0, 0, false},      {"acos", -1.0, -0.97, 0, 0, false},
      {"atan", -3.0, 3.0, 0, 0, false},      {"atan", 1e-12, 1e300, 0, 0, true},
      {"cbrt", -1000.0, 1000.0, 0, 0, false}, {"cbrt", 5e-324, 1.7e308, 0, 0, true},
      {"cbrt", 0.9, 8.1, 0, 0, false},
  };
  std::mt19937_64 gen(20261213);
  for (const Range& r : ranges) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double worst = 0.0, at = 0.0, aty = 0.0;
    for (int i = 0; i < 100000; ++i) {
      const double t = u(gen);
      const double x = r.log_spaced ? std::exp(std::log(r.lo) + t * (std::log(r.hi) - std::log(r.lo)))
                                    : r.lo + t * (r.hi - r.lo);
      const double y = r.ylo + u(gen) * (r.yhi - r.ylo);
      const long double ref = reference(r.fn, x, y);
      if (!std::isfinite(static_cast<double>(ref)) || std::fabs(ref) < 2.3e-308L) continue;
      const double e = ulps(call(r.fn, x, y), ref);
      if (e > worst) {
        worst = e;
        at = x;
        aty = y;
      }
    }
    EXPECT_LT(worst, 1.0) << r.fn << " on " << r.lo << " .. " << r.hi << ": worst at x = " << at
                          << ", y = " << aty;
    std::printf("%-5s %-9g .. %-9g  largest error %.3f ulp\n", r.fn, r.lo, r.hi, worst);
  }
}

// Special values as the C library gives them (its results there are exact).
TEST(DeterministicMath, SpecialValuesAsTheCLibrary) {
  const double inf = INFINITY, nan = NAN;
  const double xs[] = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, inf, -inf, nan, 1e-310, 1e308, -8.0};
  const double ys[] = {0.0, -0.0, 1.0, -1.0, 2.0, 3.0, -3.0, 0.5, inf, -inf, nan, 1e300, 1e17 + 1};
  auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || same_bits(a, b); };
  auto special = [](double v) { return v == 0.0 || !std::isfinite(v) || v == 1.0; };
  for (double x : xs) {
    if (special(x) || x == -1.0) {  // exact: log(1) = 0
      EXPECT_PRED2(same, dm::log(x), std::log(x)) << "log " << x;
      EXPECT_PRED2(same, dm::log10(x), std::log10(x)) << "log10 " << x;
    }
    if (!std::isfinite(x) || x == 0.0) {
      EXPECT_PRED2(same, dm::exp(x), std::exp(x)) << "exp " << x;
    }
    if (!std::isfinite(x) || x == 0.0) {
      EXPECT_PRED2(same, dm::sin(x), std::sin(x)) << "sin " << x;
      EXPECT_PRED2(same, dm::cos(x), std::cos(x)) << "cos " << x;
    }
    for (double y : ys) {
      const double a = dm::pow(x, y), b = std::pow(x, y);
      if (special(x) || special(y) || special(b) || x == -1.0) {
        EXPECT_PRED2(same, a, b) << "pow(" << x << ", " << y << ")";
      }
      // Signs of negative bases: odd integers keep it, fractions give NaN.
      if (std::isnan(b)) {
        EXPECT_TRUE(std::isnan(a)) << "pow(" << x << ", " << y << ")";
      } else if (x < 0.0 && std::isfinite(x) && std::isfinite(y) && b != 0.0) {
        EXPECT_EQ(std::signbit(a), std::signbit(b)) << "pow(" << x << ", " << y << ")";
      }
    }
  }
  for (double x : {1000.0, -1000.0, 709.8, -746.0})
    EXPECT_PRED2(same, dm::exp(x), std::exp(x)) << "exp " << x;

  // tan, asin, acos, atan and cbrt at zeros, infinities, NaN, the ends of
  // the domains of asin and acos, just outside them, and subnormals (where
  // tan, asin, atan and cbrt of the smallest ones are exact or x itself).
  struct Fn {
    const char* name;
    double (*ours)(double);
    double (*lib)(double);
  };
  const Fn fns[] = {{"tan", dm::tan, [](double v) { return std::tan(v); }},
                    {"asin", dm::asin, [](double v) { return std::asin(v); }},
                    {"acos", dm::acos, [](double v) { return std::acos(v); }},
                    {"atan", dm::atan, [](double v) { return std::atan(v); }},
                    {"cbrt", dm::cbrt, [](double v) { return std::cbrt(v); }}};
  const double edges[] = {0.0,    -0.0,     inf,       -inf,      nan,    1.0,   -1.0,
                          1.0000000000000002, -1.0000000000000002, 2.0, -2.0,
                          5e-324, -5e-324, 1e-310, 2.2250738585072014e-308};
  for (const Fn& f : fns)
    for (double x : edges) {
      if ((std::string(f.name) == "tan" || std::string(f.name) == "cbrt") && std::fabs(x) == 1.0)
        continue;  // not exact values: covered by the ranges above
      if (std::fabs(x) == 2.0 && std::string(f.name) != "asin" && std::string(f.name) != "acos")
        continue;
      // The library's cbrt is not correctly rounded (not even at 2^-1074):
      // take the rounded long double root there.
      const double want = std::string(f.name) == "cbrt" && std::isfinite(x) && x != 0.0
                              ? static_cast<double>(cbrtl(x))
                              : f.lib(x);
      EXPECT_PRED2(same, f.ours(x), want) << f.name << " " << x;
    }
  // Exact cubes have exact cube roots, at every scale.
  std::mt19937_64 gen(3);
  for (int i = 0; i < 20000; ++i) {
    const double k = static_cast<double>(gen() % 131072 + 1) * (i % 2 ? -1.0 : 1.0);
    const int e = static_cast<int>(gen() % 600) - 300;
    const double root = std::ldexp(k, e);
    ASSERT_EQ(dm::cbrt(root * root * root), root) << "cbrt of " << root << "^3";
  }
}

// Every level is named as the option and the environment variable name it;
// a level the processor lacks (AVX-512 on most machines) is never chosen,
// and the automatic choice is one the processor runs.
TEST(InstructionSetChoice, NamesRoundTripAndMissingSetsAreRefused) {
  for (SimdLevel l : {SimdLevel::Auto, SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2,
                      SimdLevel::Avx512}) {
    const auto back = simd_from_name(simd_name(l));
    ASSERT_TRUE(back.has_value()) << simd_name(l);
    EXPECT_EQ(*back, l);
  }
  EXPECT_FALSE(simd_from_name("avx1024").has_value());
  EXPECT_TRUE(simd_supported(resolve_simd(SimdLevel::Auto)));
  for (SimdLevel l : {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
    const SimdLevel got = resolve_simd(l);
    EXPECT_TRUE(simd_supported(got)) << simd_name(l);
    if (simd_supported(l)) {
      EXPECT_EQ(got, l);
    }
  }
  // The AVX-512 kernels are compiled with AVX2 as well: never offered without it.
  if (simd_supported(SimdLevel::Avx512)) {
    EXPECT_TRUE(simd_supported(SimdLevel::Avx2));
  }
}

// Each instruction set computes the same bits as the scalar functions.
TEST(DeterministicMath, EveryInstructionSetGivesTheScalarBits) {
  using Batch = void (*)(int, const double*, const double*, double*, int);
  struct Set {
    SimdLevel level;
    Batch batch;
  };
  const Set sets[] = {{SimdLevel::Portable, simd_kernels::detmath_portable},
                      {SimdLevel::Sse2, simd_kernels::detmath_sse2},
                      {SimdLevel::Avx2, simd_kernels::detmath_avx2},
                      {SimdLevel::Avx512, simd_kernels::detmath_avx512}};
  constexpr int n = 4096;
  std::vector<double> x(n), y(n), out(n);
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int i = 0; i < n; ++i) {
    x[i] = std::exp(u(gen) * 40.0) * (i % 7 == 0 ? -1.0 : 1.0);
    y[i] = u(gen) * 5.0;
  }
  x[1] = 0.0;
  x[2] = INFINITY;
  x[3] = NAN;
  x[4] = 1e-310;
  for (const Set& s : sets) {
    if (!simd_supported(s.level)) continue;
    for (int fn = 0; fn <= 5; ++fn) {
      std::vector<double> a(x);
      if (fn == 0)
        for (double& v : a) v /= 20.0;  // exp over its whole range
      s.batch(fn, a.data(), y.data(), out.data(), n);
      for (int i = 0; i < n; ++i) {
        const double want = fn == 0   ? dm::exp(a[i])
                            : fn == 1 ? dm::log(a[i])
                            : fn == 2 ? dm::log10(a[i])
                            : fn == 3 ? dm::pow(a[i], y[i])
                            : fn == 4 ? dm::sin(a[i])
                                      : dm::cos(a[i]);
        ASSERT_TRUE((std::isnan(want) && std::isnan(out[i])) || same_bits(want, out[i]))
            << simd_name(s.level) << " function " << fn << " at x = " << a[i];
      }
    }
  }
}

// pow_lanes, exp_lanes and log10_lanes (blocks of 16 on the vector kernels,
// the rest in one padded block) give the bits of the scalar functions on
// every instruction set: bases over the whole range with zeros, negatives,
// subnormals, infinities and NaN; exponents fractional, integer, odd, zero
// and huge; lengths with and without whole blocks and every kind of
// remainder.
TEST(DeterministicMath, PowersExponentialsAndLogarithmsOfManyGiveTheScalarBits) {
  std::mt19937_64 gen(21);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> x(5003), y(5003), out(5003);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = std::exp(u(gen) * 700.0) * (i % 5 == 0 ? -1.0 : 1.0);
    y[i] = i % 3 == 0 ? std::round(u(gen) * 9.0) : u(gen) * (i % 2 ? 4.0 : 300.0);
  }
  const double xs[] = {0.0, -0.0, 1.0, -1.0, INFINITY, -INFINITY, NAN, 1e-310, 0.5, 2.0};
  const double ys[] = {0.0, 1.0, -1.0, 3.0, -3.0, 0.5, 1e300, -INFINITY, NAN, 1.0 / 3.0};
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b) {
      x[a * 10 + b] = xs[a];
      y[a * 10 + b] = ys[b];
    }
  for (SimdLevel level :
       {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!simd_supported(level)) continue;
    for (int n : {0, 1, 7, 15, 16, 17, 31, 32, 79, 5003}) {
      std::fill(out.begin(), out.end(), 42.0);
      pow_lanes(level, x.data(), y.data(), out.data(), n);
      for (int i = 0; i < n; ++i) {
        const double want = dm::pow(x[i], y[i]);
        ASSERT_TRUE((std::isnan(want) && std::isnan(out[i])) || same_bits(want, out[i]))
            << simd_name(level) << ", n " << n << ": pow(" << x[i] << ", " << y[i] << ")";
      }
      if (n < 5003) {
        EXPECT_EQ(out[n], 42.0) << simd_name(level) << ", n " << n << ": wrote past the end";
      }
      // The functions of one argument: log10 of the bases, exp of the
      // exponents.
      struct One {
        const char* name;
        void (*lanes)(SimdLevel, const double*, double*, int);
        double (*scalar)(double);
        const std::vector<double>& arg;
      };
      for (const One& f : {One{"log10", log10_lanes, dm::log10, x}, One{"exp", exp_lanes, dm::exp, y}}) {
        std::fill(out.begin(), out.end(), 42.0);
        f.lanes(level, f.arg.data(), out.data(), n);
        for (int i = 0; i < n; ++i) {
          const double want = f.scalar(f.arg[i]);
          ASSERT_TRUE((std::isnan(want) && std::isnan(out[i])) || same_bits(want, out[i]))
              << simd_name(level) << ", n " << n << ": " << f.name << "(" << f.arg[i] << ")";
        }
        if (n < 5003) {
          EXPECT_EQ(out[n], 42.0) << simd_name(level) << ", n " << n << ": wrote past the end";
        }
      }
    }
  }
}

}  // namespace
}  // namespace kovalin
