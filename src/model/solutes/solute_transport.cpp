#include "model/solutes/solute_transport.h"

#include <algorithm>
#include <cmath>
#include "core/dmath.h"

#include "core/numerics.h"
#include "model/powers.h"

namespace kovalin {

namespace {

// Species moved by the transport and those the sink and mixing cell treat.
constexpr int kTransported = NCHEM1;  // 1..23
constexpr int kSolution = NCHEM;      // 1..16

// Smallest concentration the transport leaves in a soil node (mmol/L).
constexpr double kFloor = 1e-16;

}  // namespace

void SINKC(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Sinkc");
  auto& USE = pm.chem.USE;
  auto& CSINK = pm.chem.CSINK;
  const int KK = pm.KK;
  const double DELT = pm.clock.DELT;
  for (int s = 1; s <= kSolution; ++s)
    for (int i = 1; i <= KK; ++i) USE[s][i] = 0.0;

  // Relative uptake of the cations; a ratio of zero means the species is not
  // taken up and sets no limit on the others.
  const double rel[5] = {pm.weathering.RELAL, pm.weathering.RELK, pm.weathering.RELNA, pm.weathering.RELMG, pm.weathering.RELCA};
  const int relspecies[5] = {SP_AL, SP_K, SP_NA, SP_MG, SP_CA};

  for (int i = 2; i <= KK - 1; ++i) {
    // Largest uptake the scarcest cation allows, relative to its share.
    double usemax = 0.0;
    bool any = false;
    for (int n = 0; n < 5; ++n) {
      if (rel[n] == 0.0) continue;
      const double r = pm.sol.SS[relspecies[n]][i] / rel[n];
      usemax = any ? std::min(usemax, r) : r;
      any = true;
    }
    std::array<double, kSolution + 1> f{};
    if (usemax != 0.0) {
      f[SP_CA] = usemax * pm.weathering.RELCA;
      f[SP_MG] = usemax * pm.weathering.RELMG;
      f[SP_NA] = usemax * pm.weathering.RELNA;
      f[SP_K] = usemax * pm.weathering.RELK;
      f[SP_AL] = usemax * pm.weathering.RELAL;
    } else {
      f[SP_CA] = f[SP_MG] = f[SP_NA] = f[SP_K] = f[SP_AL] = 1.0;
    }
    f[SP_CL] = f[SP_SO4] = f[SP_HCO3] = f[SP_CO3] = 1.0;

    // Charge balance of the uptake: reduce the side that carries more charge.
    const auto& SS = pm.sol.SS;
    const double cbal1 = 2.0 * (f[SP_CA] * SS[SP_CA][i] + f[SP_MG] * SS[SP_MG][i]) +
                         f[SP_NA] * SS[SP_NA][i] + f[SP_K] * SS[SP_K][i] +
                         3.0 * f[SP_AL] * SS[SP_AL][i];
    const double cbal2 =
        SS[SP_CL][i] + SS[SP_HCO3][i] + 2.0 * (SS[SP_SO4][i] + SS[SP_CO3][i]);
    const double cbal = cbal2 != 0.0 ? cbal1 / cbal2 : 1.0;
    if (cbal < 1.0) {
      f[SP_CL] *= cbal;
      f[SP_HCO3] *= cbal;
      f[SP_SO4] *= cbal * 0.5;
      f[SP_CO3] *= cbal * 0.5;
    } else {
      f[SP_CA] /= 2.0 * cbal;
      f[SP_MG] /= 2.0 * cbal;
      f[SP_NA] /= cbal;
      f[SP_K] /= cbal;
      f[SP_AL] /= 3.0 * cbal;
    }

    for (int s = 1; s <= kSolution; ++s) {
      const bool taken = (s <= 8) || s == SP_AL;
      if (taken) {
        const double u = f[s] * pm.water.A[i] * SS[s][i] * DELT;
        const double cap = std::max(single(SS[s][i]), 0.0) * pm.water.Y[i];
        USE[s][i] = std::min(u, cap);
      }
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

  // Forward sweep and back substitution of every species. The species are
  // independent: the loops over the nodes hold the loop over the species,
  // so that the divisions of different species overlap.
  std::array<std::array<double, MAXLAYERS + 2>, kTransported + 1> G1;
  const double r9 = pm.frame.R9;
  for (int i = 2; i <= NB; ++i) {
    for (int s = 1; s <= kTransported; ++s) {
      const auto& S = pm.sol.SS[s];
      double d1 = P[i] * S[i] + Qw[i] * S[i - 1] + Rw[i] * S[i + 1];
      d1 += pm.chem.CSINK[s][i] / DELT;
      double g = (i == 2) ? (d1 - A1[2] * S[1]) / den[2] : (d1 - A1[i] * G1[s][i - 1]) / den[i];
      if (std::fabs(g) <= 1e-32) g = 0.0;
      G1[s][i] = g;
    }
  }
  for (int s = 1; s <= kTransported; ++s) {
    auto& C = pm.sol.SE[s];
    if (r9 == 1.0) C[KK] = pm.sol.SS[s][KK];
    else if (r9 == 2.0 || r9 == 3.0) C[KK] = 0.0;
  }
  for (int i = NB; i >= 2; --i) {
    for (int s = 1; s <= kTransported; ++s) {
      auto& C = pm.sol.SE[s];
      if (s == SP_BALION) {
        // The balancing ion carries a signed charge surplus: no clipping.
        C[i] = single(G1[s][i] - F1[i] * C[i + 1]);
      } else {
        const double c = std::max(0.0, single(G1[s][i] - F1[i] * C[i + 1]));
        C[i] = c < kFloor ? kFloor : c;
      }
    }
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
