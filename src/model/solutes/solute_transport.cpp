#include "model/solutes/solute_transport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "core/dmath.h"

#include "core/numerics.h"
#include "model/powers.h"
#include "model/solutes/transport_nodes.h"

namespace kovalin {

namespace {

// Species moved by the transport and those the sink and mixing cell treat.
constexpr int kTransported = NCHEM1;  // 1..23
constexpr int kSolution = NCHEM;      // 1..16

// Smallest concentration the transport leaves in a soil node (mmol/L).
constexpr double kFloor = 1e-16;

// The species of the plants' uptake, in the kernel's order.
constexpr int kTakenSpecies[UptakeNodes::kTaken] = {SP_CA,  SP_MG,  SP_NA,   SP_K, SP_CL,
                                                    SP_SO4, SP_HCO3, SP_CO3, SP_AL};

}  // namespace

TransportRhsKernel transport_rhs_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::transport_rhs_portable, simd_kernels::transport_rhs_sse2,
                    simd_kernels::transport_rhs_avx2, simd_kernels::transport_rhs_avx512);
}

UptakeKernel uptake_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::uptake_portable, simd_kernels::uptake_sse2,
                    simd_kernels::uptake_avx2, simd_kernels::uptake_avx512);
}

SweepKernel sweep_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::sweep_portable, simd_kernels::sweep_sse2,
                    simd_kernels::sweep_avx2, simd_kernels::sweep_avx512);
}

AmountsKernel amounts_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::amounts_portable, simd_kernels::amounts_sse2,
                    simd_kernels::amounts_avx2, simd_kernels::amounts_avx512);
}

void SINKC(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Sinkc");
  auto& USE = pm.chem.USE;
  auto& CSINK = pm.chem.CSINK;
  const int KK = pm.KK;
  const double DELT = pm.clock.DELT;
  for (int s = 1; s <= kSolution; ++s)
    for (int i = 1; i <= KK; ++i) USE[s][i] = 0.0;

  // Uptake of the species taken up, node by node (the relative uptake of
  // each cation; a ratio of zero means the cation is not taken up and sets
  // no limit on the others).
  UptakeNodes u;
  u.i0 = 2;
  u.i1 = KK - 1;
  u.rel[UptakeNodes::kRelAl] = pm.weathering.RELAL;
  u.rel[UptakeNodes::kRelK] = pm.weathering.RELK;
  u.rel[UptakeNodes::kRelNa] = pm.weathering.RELNA;
  u.rel[UptakeNodes::kRelMg] = pm.weathering.RELMG;
  u.rel[UptakeNodes::kRelCa] = pm.weathering.RELCA;
  u.DELT = DELT;
  for (int k = 0; k < UptakeNodes::kTaken; ++k) {
    u.S[k] = pm.sol.SS[kTakenSpecies[k]].data();
    u.USE[k] = USE[kTakenSpecies[k]].data();
  }
  u.A = pm.water.A.data();
  u.Y = pm.water.Y.data();
  if (u.i1 >= u.i0) uptake_kernel(pm.link.SIMD)(u);

  for (int i = 2; i <= KK - 1; ++i) {
    for (int s = 1; s <= kSolution; ++s) {
      pm.sol.DUSE[s][i] += USE[s][i];
      pm.sol.CUSE[s] += USE[s][i];
    }
  }

  for (int i = 2; i <= KK - 1; ++i) {
    for (int s = 1; s <= kSolution; ++s) {
      const double rel_s = DELT * pm.carbon.CHEMCO2POOL[s][i];
      pm.sol.CMINER[s] += rel_s;
      CSINK[s][i] = rel_s - USE[s][i];
    }
  }
  SINGLETRACEWRITELN(pm, " Leaving Sinkc");
}

void SOLC(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Solc");
  const int KK = pm.KK;
  const int NB = KK - 1;  // bottom soil node
  const double DELT = pm.clock.DELT, DLZ = pm.frame.DLZ;
  const auto& Y = pm.water.Y;
  auto& W = pm.water.W;

  // Flux densities for the transport: nothing leaves through the surface,
  // nothing passes the bottom under a zero-flux condition.
  std::array<double, MAXLAYERS + 2> q{};
  for (int i = 1; i <= KK; ++i) q[i] = pm.water.FLXDEN[i];
  if (q[1] < 0.0) {
    q[1] = 0.0;
  } else {
    W[1] = Y[1] - q[1] * DELT / DLZ;
  }
  if (pm.frame.R9 == 3.0) q[NB] = 0.0;

  // Dispersion coefficients (including the water content) at the internodes.
  // The powers of the internodes are computed together.
  std::array<double, MAXLAYERS + 2> Dc{}, thm{}, e333{}, thm_pow{};
  for (int i = 2; i <= NB; ++i) {
    thm[i] = (Y[i] + W[i] + Y[i + 1] + W[i + 1]) / 4.0;
    e333[i] = 3.33;
  }
  if (NB >= 2) pow_lanes(pm.link.SIMD, thm.data() + 2, e333.data() + 2, thm_pow.data() + 2, NB - 1);
  for (int i = 2; i <= NB; ++i) {
    const double ts = pm.water.TS[i];
    Dc[i] = pm.heat.DIFO * thm_pow[i] / (ts * ts) + pm.soil.LAMBDA[i] * std::fabs(q[i]);
  }
  Dc[1] = 0.0;
  Dc[NB] = 0.0;

  // Species-independent coefficients: the matrix rows A1, B1, C1 and the
  // weights of the old concentrations in the right-hand side
  // D1_i = P_i*S_i + Q_i*S_(i-1) + R_i*S_(i+1) + CSINK_i/DELT.
  std::array<double, MAXLAYERS + 2> A1{}, F1{}, P{}, Qw{}, Rw{}, den{};
  const double dz4 = 4.0 * DLZ, dz2 = 2.0 * DLZ * DLZ;
  for (int i = 2; i <= NB; ++i) {
    const double CB = q[i - 1] / dz4, DB = q[i] / dz4;
    const double AB = Dc[i - 1] / dz2, BB = Dc[i] / dz2;
    double a, b, c;
    if (i == 2) {
      a = -AB - 2.0 * CB;
      b = W[2] / DELT + AB + BB + DB;
      c = DB - BB;
      Qw[i] = 2.0 * CB + AB;
      P[i] = Y[2] / DELT - AB - DB - BB;
      Rw[i] = BB - DB;
    } else if (i == NB) {
      double wb = 0.0, wc = 0.0;  // upstream weights of the bottom interface
      if (q[NB] > 0.0) wc = 2.0;
      else if (q[NB] < 0.0) wb = 2.0;
      a = -AB - CB;
      b = W[i] / DELT + AB + BB + wc * DB - CB;
      c = wb * DB - BB;
      P[i] = Y[i] / DELT - AB - wc * DB + CB - BB;
      Qw[i] = AB + CB;
      Rw[i] = BB - wb * DB;
    } else {
      a = -AB - CB;
      b = W[i] / DELT + AB + BB + DB - CB;
      c = DB - BB;
      P[i] = Y[i] / DELT - AB - DB + CB - BB;
      Qw[i] = AB + CB;
      Rw[i] = BB - DB;
    }
    A1[i] = a;
    if (i == 2) {
      den[i] = b;
    } else {
      den[i] = b - a * F1[i - 1];
    }
    double f = c / den[i];
    if (std::fabs(f) <= 1e-32) f = 0.0;
    F1[i] = f;
  }

  // Forward sweep and back substitution of every species: the right-hand
  // sides of all nodes at once, then the recurrences of all species side by
  // side (rows of species, one per node), so that the divisions of
  // different species overlap.
  constexpr int RW = SweepNodes::kStride;
  static_assert(kTransported <= RW, "every transported species has a place in a row");
  // Only the rows of the nodes are written; the padding species are zero.
  std::array<double, MAXLAYERS + 2> d1;
  std::array<double, (MAXLAYERS + 2) * RW> dT, gT, cT;
  std::array<double, RW> top{}, clip{};
  for (int i = 2; i <= NB; ++i)
    for (int s = kTransported; s < RW; ++s) dT[i * RW + s] = 0.0;
  for (int s = kTransported; s < RW; ++s) cT[KK * RW + s] = 0.0;
  const double r9 = pm.frame.R9;
  const TransportRhsKernel rhs = transport_rhs_kernel(pm.link.SIMD);
  for (int s = 1; s <= kTransported; ++s) {
    rhs(P.data(), Qw.data(), Rw.data(), pm.sol.SS[s].data(), pm.chem.CSINK[s].data(), DELT,
        d1.data(), 2, NB);
    for (int i = 2; i <= NB; ++i) dT[i * RW + s - 1] = d1[i];
    auto& C = pm.sol.SE[s];
    if (r9 == 1.0) C[KK] = pm.sol.SS[s][KK];
    else if (r9 == 2.0 || r9 == 3.0) C[KK] = 0.0;
    cT[KK * RW + s - 1] = C[KK];
    top[s - 1] = pm.sol.SS[s][1];
    // The balancing ion carries a signed charge surplus: no clipping.
    const std::uint64_t all = s == SP_BALION ? 0 : ~std::uint64_t{0};
    std::memcpy(&clip[s - 1], &all, sizeof all);
  }
  SweepNodes sw;
  sw.i0 = 2;
  sw.i1 = NB;
  sw.A1 = A1.data();
  sw.den = den.data();
  sw.F1 = F1.data();
  sw.d = dT.data();
  sw.top = top.data();
  sw.clip = clip.data();
  sw.floor = kFloor;
  sw.g = gT.data();
  sw.c = cT.data();
  if (NB >= 2) sweep_kernel(pm.link.SIMD)(sw);
  for (int s = 1; s <= kTransported; ++s) {
    auto& C = pm.sol.SE[s];
    for (int i = 2; i <= NB; ++i) C[i] = cT[i * RW + s - 1];
  }
  for (int s = 1; s <= kTransported; ++s) {
    const auto& S = pm.sol.SS[s];
    auto& C = pm.sol.SE[s];
    // Leaching through the bottom of the profile.
    const double qb = q[NB];
    pm.sol.LSE[s] = qb >= 0.0 ? qb * DELT * (S[NB] + C[NB]) / 2.0 : qb * DELT * (S[KK] + C[KK]) / 2.0;
    // Fluxes through the tops of the summary segments.
    for (int j = 1; j <= 4; ++j) {
      const int i = pm.frame.ND[j];
      if (i < 1 || i > NB) continue;
      if (i < NB) {
        pm.chem.FSE[s][j] += DELT * 0.25 *
                             ((C[i] + S[i] - C[i + 1] - S[i + 1]) * Dc[i] / DLZ +
                              (S[i] + C[i] + S[i + 1] + C[i + 1]) * q[i]);
      } else {
        pm.chem.FSE[s][j] += pm.sol.LSE[s];
      }
    }
  }
  SINGLETRACEWRITELN(pm, " Leaving Solc");
}

void CELLC(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Cellc");
  const int KK = pm.KK;
  const double a = pm.water.FLUX[KK - 1];
  const double cellw = pm.frame.CELLW;
  for (int s = 1; s <= kSolution; ++s) {
    double& m = pm.chem.CMASS[s];
    if (pm.frame.N1PRT == 0) m = pm.water.BBSE[s] * cellw;
    if (a >= 0.0) {
      m = m + a * (pm.sol.SS[s][KK - 1] + pm.sol.SE[s][KK - 1]) / 2.0 - a * m / cellw;
    } else {
      const double kept = std::max(0.0, single(m + a * m / cellw));
      m = kept - a * pm.water.BBSE[s];
    }
    pm.sol.SS[s][KK] = std::max(0.0, single(m / cellw));
  }
  SINGLETRACEWRITELN(pm, " Leaving Cellc");
}

}  // namespace kovalin
