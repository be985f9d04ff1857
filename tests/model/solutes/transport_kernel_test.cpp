// The elementwise parts of the transport and of the solute budgets run on
// vector kernels of each instruction set. Every set must give, node by node, the bits of the plain
// scalar rule, whatever the number of nodes (the tails shorter than a vector
// included) and on the branches of the uptake rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/numerics.h"
#include "model/solutes/transport_nodes.h"

namespace kovalin {
namespace {

using T = UptakeNodes;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

constexpr SimdLevel kSets[] = {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2,
                               SimdLevel::Avx512};

// Uptake of one node: the cations in proportion to their relative uptake,
// as far as the scarcest allows; the side of the charge balance that
// carries more charge reduced to the other; never more than is in solution.
std::array<double, T::kTaken> uptake_of_node(const double (&rel)[T::kCations],
                                             const std::array<double, T::kTaken>& s, double A,
                                             double Y, double DELT) {
  double usemax = 0.0;
  bool any = false;
  for (int n = 0; n < T::kCations; ++n) {
    if (rel[n] == 0.0) continue;
    const double r = s[T::kCation[n]] / rel[n];
    usemax = any ? std::min(usemax, r) : r;
    any = true;
  }
  std::array<double, T::kTaken> f;
  f.fill(1.0);
  if (usemax != 0.0) {
    f[T::CA] = usemax * rel[T::kRelCa];
    f[T::MG] = usemax * rel[T::kRelMg];
    f[T::NA] = usemax * rel[T::kRelNa];
    f[T::K] = usemax * rel[T::kRelK];
    f[T::AL] = usemax * rel[T::kRelAl];
  }
  const double plus = 2.0 * (f[T::CA] * s[T::CA] + f[T::MG] * s[T::MG]) + f[T::NA] * s[T::NA] +
                      f[T::K] * s[T::K] + 3.0 * f[T::AL] * s[T::AL];
  const double minus = s[T::CL] + s[T::HCO3] + 2.0 * (s[T::SO4] + s[T::CO3]);
  const double cbal = minus != 0.0 ? plus / minus : 1.0;
  if (cbal < 1.0) {
    f[T::CL] *= cbal;
    f[T::HCO3] *= cbal;
    f[T::SO4] *= cbal * 0.5;
    f[T::CO3] *= cbal * 0.5;
  } else {
    f[T::CA] /= 2.0 * cbal;
    f[T::MG] /= 2.0 * cbal;
    f[T::NA] /= cbal;
    f[T::K] /= cbal;
    f[T::AL] /= 3.0 * cbal;
  }
  std::array<double, T::kTaken> use;
  for (int k = 0; k < T::kTaken; ++k)
    use[k] = std::min(f[k] * A * s[k] * DELT, std::max(single(s[k]), 0.0) * Y);
  return use;
}

TEST(TransportKernels, UptakeGivesTheScalarBitsOnEverySet) {
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int kNodes = 40;
  // Relative uptakes: all taken, some not taken, none taken.
  const std::vector<std::array<double, T::kCations>> rels = {
      {0.01, 0.3, 0.05, 0.2, 0.44}, {0.0, 0.3, 0.0, 0.2, 0.5}, {0, 0, 0, 0, 0}};
  for (size_t r = 0; r < rels.size(); ++r) {
    double rel[T::kCations];
    std::copy(rels[r].begin(), rels[r].end(), rel);
    std::array<std::vector<double>, T::kTaken> S;
    std::vector<double> A(kNodes + 2), Y(kNodes + 2);
    for (auto& s : S) s.resize(kNodes + 2);
    for (int i = 0; i < kNodes + 2; ++i) {
      for (int k = 0; k < T::kTaken; ++k) {
        const double x = u(rng);
        // Absent species, a slightly negative one, and the usual range.
        S[k][i] = x < 0.1 ? 0.0 : x < 0.15 ? -1e-9 : std::pow(10.0, -6.0 + 6.0 * u(rng));
      }
      // Nodes without anions, without cations, and a dominant cation
      // (charge balance below and above 1).
      if (i % 7 == 3)
        for (int k : {T::CL, T::SO4, T::HCO3, T::CO3}) S[k][i] = 0.0;
      if (i % 11 == 5)
        for (int k : {T::CA, T::MG, T::NA, T::K, T::AL}) S[k][i] = 0.0;
      if (i % 5 == 1) S[T::CA][i] = 50.0;
      A[i] = u(rng) < 0.2 ? 0.0 : 0.5 * u(rng);
      Y[i] = 0.05 + 0.4 * u(rng);
    }
    const double DELT = 0.0137;
    // Every count of nodes up to a few vectors, from node 2 on.
    for (int n = 1; n <= 20; ++n) {
      for (SimdLevel level : kSets) {
        if (!simd_supported(level)) continue;
        SCOPED_TRACE("relative uptakes " + std::to_string(r) + ", " + std::to_string(n) +
                     " nodes, set " + simd_name(level));
        std::array<std::vector<double>, T::kTaken> use;
        UptakeNodes nodes;
        nodes.i0 = 2;
        nodes.i1 = n + 1;
        std::copy(rel, rel + T::kCations, nodes.rel);
        nodes.DELT = DELT;
        nodes.A = A.data();
        nodes.Y = Y.data();
        for (int k = 0; k < T::kTaken; ++k) {
          use[k].assign(kNodes + 2, -7.0);
          nodes.S[k] = S[k].data();
          nodes.USE[k] = use[k].data();
        }
        uptake_kernel(level)(nodes);
        for (int i = 0; i < kNodes + 2; ++i) {
          if (i < nodes.i0 || i > nodes.i1) {
            for (int k = 0; k < T::kTaken; ++k) ASSERT_EQ(use[k][i], -7.0) << "node " << i;
            continue;
          }
          std::array<double, T::kTaken> s;
          for (int k = 0; k < T::kTaken; ++k) s[k] = S[k][i];
          const auto want = uptake_of_node(rel, s, A[i], Y[i], DELT);
          for (int k = 0; k < T::kTaken; ++k)
            ASSERT_TRUE(same_bits(use[k][i], want[k]))
                << "node " << i << " species " << k << ": " << use[k][i] << " vs " << want[k];
        }
      }
    }
  }
}

TEST(TransportKernels, RightHandSideGivesTheScalarBitsOnEverySet) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int kNodes = 40;
  std::vector<double> P(kNodes + 2), Q(kNodes + 2), R(kNodes + 2), S(kNodes + 2), CS(kNodes + 2);
  for (int i = 0; i < kNodes + 2; ++i) {
    P[i] = 100.0 * u(rng), Q[i] = u(rng), R[i] = u(rng);
    S[i] = std::abs(u(rng)) * 1e-3, CS[i] = 1e-5 * u(rng);
  }
  const double DELT = 0.0031;
  for (int n = 1; n <= 20; ++n) {
    for (SimdLevel level : kSets) {
      if (!simd_supported(level)) continue;
      SCOPED_TRACE(std::to_string(n) + " nodes, set " + simd_name(level));
      std::vector<double> d(kNodes + 2, -7.0);
      transport_rhs_kernel(level)(P.data(), Q.data(), R.data(), S.data(), CS.data(), DELT, d.data(),
                                  2, n + 1);
      for (int i = 0; i < kNodes + 2; ++i) {
        if (i < 2 || i > n + 1) {
          ASSERT_EQ(d[i], -7.0) << "node " << i;
          continue;
        }
        double want = P[i] * S[i] + Q[i] * S[i - 1] + R[i] * S[i + 1];
        want += CS[i] / DELT;
        ASSERT_TRUE(same_bits(d[i], want)) << "node " << i;
      }
    }
  }
}

TEST(TransportKernels, AmountsGiveTheScalarBitsOnEverySet) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int kNodes = 40;
  std::vector<double> S(kNodes + 2), W(kNodes + 2), X(kNodes + 2), RHO(kNodes + 2);
  for (int i = 0; i < kNodes + 2; ++i)
    S[i] = u(rng) * 10.0, W[i] = 0.4 * u(rng), X[i] = 80.0 * u(rng), RHO[i] = 1.2 + 0.5 * u(rng);
  const double volume = 0.01;
  // Valencies: divalent, monovalent, a signed one, and none (solution only).
  for (double val : {2.0, 1.0, -1.0, 0.0}) {
    for (int n = 1; n <= 20; ++n) {
      for (SimdLevel level : kSets) {
        if (!simd_supported(level)) continue;
        SCOPED_TRACE("valency " + std::to_string(val) + ", " + std::to_string(n) + " nodes, set " +
                     simd_name(level));
        std::vector<double> out(kNodes + 2, -7.0);
        amounts_kernel(level)(S.data(), W.data(), X.data(), RHO.data(), volume, val, out.data(), 2,
                              n + 1);
        for (int i = 0; i < kNodes + 2; ++i) {
          if (i < 2 || i > n + 1) {
            ASSERT_EQ(out[i], -7.0) << "node " << i;
            continue;
          }
          double want = S[i] * W[i] * volume;
          if (val != 0) want += X[i] * RHO[i] * volume / val;
          ASSERT_TRUE(same_bits(out[i], want)) << "node " << i;
        }
      }
    }
  }
}

// The sweeps of all species side by side against the recurrences of each
// species alone: the forward values that vanish below 1e-32, the clipped
// species at 0 and at the floor, the signed one left as it is.
TEST(TransportKernels, SweepGivesTheScalarBitsOfEverySpeciesOnEverySet) {
  constexpr int RW = SweepNodes::kStride;
  constexpr int kSigned = 7;  // the one species without clipping
  constexpr double kFloor = 1e-16;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int kNodes = 12;
  const int rows = kNodes + 3;
  std::vector<double> A1(rows), den(rows), F1(rows), d(rows * RW), top(RW), clip(RW);
  for (int i = 0; i < rows; ++i) {
    A1[i] = -0.5 + 0.1 * u(rng), den[i] = 2.0 + u(rng), F1[i] = 0.3 * u(rng);
    for (int s = 0; s < RW; ++s) {
      // Mostly small positive concentrations; some negative ones, some that
      // fall below the floor and some whose sweep vanishes.
      const int kind = static_cast<int>(std::abs(u(rng)) * 4.0);
      const double r = u(rng);
      d[i * RW + s] = kind == 0 ? -std::abs(r) : kind == 1 ? 1e-20 * r : kind == 2 ? 1e-34 * r
                                                                                  : std::abs(r);
    }
  }
  for (int s = 0; s < RW; ++s) {
    top[s] = s % 5 == 0 ? 0.0 : 1e-3 * std::abs(u(rng));
    const std::uint64_t all = s == kSigned ? 0 : ~std::uint64_t{0};
    std::memcpy(&clip[s], &all, sizeof all);
  }
  for (int n = 1; n <= kNodes; ++n) {
    const int i0 = 2, i1 = n + 1;
    std::vector<double> below(RW);
    for (int s = 0; s < RW; ++s) below[s] = s % 3 == 0 ? 0.0 : 1e-4 * std::abs(u(rng));
    // The scalar recurrences, one species at a time.
    std::vector<double> want(rows * RW, -7.0);
    for (int s = 0; s < RW; ++s) {
      std::vector<double> g(rows);
      double prev = top[s];
      for (int i = i0; i <= i1; ++i) {
        double v = (d[i * RW + s] - A1[i] * prev) / den[i];
        if (std::fabs(v) <= 1e-32) v = 0.0;
        g[i] = prev = v;
      }
      double next = below[s];
      for (int i = i1; i >= i0; --i) {
        if (s == kSigned) {
          next = single(g[i] - F1[i] * next);
        } else {
          const double c = std::max(0.0, single(g[i] - F1[i] * next));
          next = c < kFloor ? kFloor : c;
        }
        want[i * RW + s] = next;
      }
    }
    for (SimdLevel level : kSets) {
      if (!simd_supported(level)) continue;
      SCOPED_TRACE(std::to_string(n) + " nodes, set " + simd_name(level));
      std::vector<double> g(rows * RW), c(rows * RW, -7.0);
      std::copy(below.begin(), below.end(), c.begin() + (i1 + 1) * RW);
      SweepNodes w;
      w.i0 = i0, w.i1 = i1;
      w.A1 = A1.data(), w.den = den.data(), w.F1 = F1.data(), w.d = d.data();
      w.top = top.data(), w.clip = clip.data(), w.floor = kFloor;
      w.g = g.data(), w.c = c.data();
      sweep_kernel(level)(w);
      for (int i = 0; i < rows; ++i) {
        if (i == i1 + 1) continue;
        for (int s = 0; s < RW; ++s)
          ASSERT_TRUE(same_bits(c[i * RW + s], want[i * RW + s])) << "node " << i << " species " << s;
      }
    }
  }
}

}  // namespace
}  // namespace kovalin
