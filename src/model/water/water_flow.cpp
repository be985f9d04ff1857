#include "model/water/water_flow.h"

#include <algorithm>
#include <cmath>

#include "core/dmath.h"
#include "core/numerics.h"
#include "model/water/hydraulics.h"

namespace kovalin {

namespace {

constexpr double PONDED_RATE = 999.9;    // application rate meaning "as fast as the soil accepts"
constexpr double AIR_DRY = -306600.0;    // potential of an air-dry surface (mm)

inline bool ponded(double irate) { return std::fabs(irate - PONDED_RATE) < 0.001; }

// Conductivity of node 1 as used between the surface and node 2: the node's
// own curve with the match potential and the temperature of node 2.
double surface_conductivity(const ProcessModel& pm, double P) {
  return HC(pm, 1, P, pm.water.RG[1], pm.water.KS[1], pm.water.AEV[1], pm.water.BCAM[1], pm.water.TS[1], pm.water.L[1], pm.water.RP[1],
            pm.water.TM[1], pm.water.HM[2], pm.heat.TEM[2]);
}

}  // namespace

void WATFLO(ProcessModel& pm) {
  HydraulicState& hs = pm.hyd;
  const int KK = pm.KK;
  const double DLZ = pm.frame.DLZ, DELT = pm.clock.DELT;
  RLL& H = pm.water.H;
  RLL& G = pm.water.G;
  RLL& B = pm.water.B;
  RLL& F1 = hs.F1;
  RLL& G1 = hs.G1;
  RLL& KN = hs.KN;

  pm.water.IRATE = single(std::max(pm.water.IRATE, 1.0));
  pm.plant.TRANA = 0;
  double PKSMIN = pm.water.KS[1];
  for (int i = 2; i <= KK; ++i) PKSMIN = std::min(PKSMIN, pm.water.KS[i]);
  for (int i = 1; i <= KK; ++i) hs.HO[i] = G[i];

  // Start of an infiltration event.
  if (pm.water.IHEAD == 2) {
    pm.water.IHEAD = 1;
    pm.water.RNOFF = 0;
    pm.water.HEAD = pm.water.IRRIG - pm.water.RNOFF;
    pm.water.IRREND = ponded(pm.water.IRATE) ? 1e5 : pm.water.IRRIG / pm.water.IRATE;
  }

  // A finite rate larger than the soil can take: limit it to the free storage
  // above the first restricting node plus the smallest conductivity.
  if (pm.water.IHEAD == 1 && !ponded(pm.water.IRATE)) {
    int MINKS = 2;
    for (int i = 2; i <= KK - 1; ++i) {
      if (pm.water.KS[i] < pm.water.IRATE || pm.water.W[i] >= 0.9999 * pm.water.TM[i]) {
        MINKS = i;
        break;
      }
    }
    double WATCAP = 0;
    for (int i = 2; i <= MINKS; ++i) WATCAP += (pm.water.TS[i] - pm.water.W[i]) * DLZ;
    if (PKSMIN < pm.water.IRATE && pm.water.IRATE * DELT >= WATCAP)
      pm.water.IRATE = std::max(PKSMIN, WATCAP / DELT + PKSMIN);
    // Nothing leaves at the bottom: no more than the free storage per step
    // (never a negative rate when the storage is overfull).
    if (pm.frame.R9 == 3 && pm.water.IRATE * DELT - WATCAP > -0.0001) pm.water.IRATE = std::max(WATCAP / DELT, 0.0);
  }

  // Upper boundary as the first row of the recursion H[1] = F1[1] H[2] + G1[1].
  // A finite rate is a flux condition (its row is set in every iteration);
  // the ponded surface is held at potential 0. The rate through the surface
  // is the application rate, but no more than is left to infiltrate (with
  // the allowance the step rule gives the last step of an application).
  bool rate_at_surface = false;
  const double rate = std::min(pm.water.IRATE, 1.001 * std::max(pm.water.HEAD, 0.0) / DELT);
  if (pm.water.IHEAD == 1 && ponded(pm.water.IRATE)) {
    G[1] = H[1] = 0;
    F1[1] = 0;
    G1[1] = 0;
  } else if (pm.water.IHEAD == 1) {
    rate_at_surface = true;
    // Surface potential at which the inflow equals the application rate.
    double WHI = 5 * DLZ, HL = -300000.0;
    double SPOT = std::min(G[2], pm.water.HM[2]);
    const double K2 = HC(pm, 2, G[2]);
    double K1 = K2;
    for (int it = 0; it < 60; ++it) {
      K1 = (HC(pm, 2, SPOT) + K2) / 2;
      const double SFLUX = K1 - (G[2] - SPOT) * K1 / DLZ;
      if (std::fabs(1 - SFLUX / pm.water.IRATE) < 0.001) break;
      if (SFLUX < pm.water.IRATE) {
        HL = SPOT;
        SPOT = (SPOT + WHI) / 2;
      } else {
        WHI = SPOT;
        SPOT = (SPOT + HL) / 2;
      }
    }
    G[1] = H[1] = SPOT;
    B[1] = K1;
    F1[1] = 1;
  } else {
    // Evaporation boundary.
    const double EV = -pm.plant.ER;
    G[1] = G[2];
    B[1] = (HC(pm, 1, G[1]) + HC(pm, 2, G[2])) / 2;
    F1[1] = 1;
    if (std::fabs(EV) > 0.0001) {
      if (EV - (AIR_DRY - G[2]) * B[1] / DLZ <= 0)
        G1[1] = AIR_DRY - G[2];  // demand beyond what an air-dry surface can draw
      else
        G1[1] = (EV - B[1]) * 2 * DLZ / B[1] - G[1] + G[2];
    } else {
      G1[1] = B[1] > 1e-6 ? std::min(-DLZ, -2 * DLZ - G[1] + G[2]) : -DLZ;
    }
  }

  // Conductivities at the start-of-step potentials; only node KK can change
  // during the iterations (fixed bottom head), so only it is re-evaluated.
  KN[1] = surface_conductivity(pm, G[1]);
  HC_nodes(pm, 2, KK, G, KN);
  double gkk_at_kn = G[KK];

  // Uptake never dries a node below its water content at HDRY.
  for (int i = 2; i <= KK - 1; ++i) {
    if (pm.plant.KILPLT == 0)
      pm.water.A[i] = 0;
    else if (pm.plant.KILPLT == 1)
      pm.water.A[i] = std::min(pm.water.A[i], std::max(pm.water.W[i] - THETA(pm, i, pm.plant.HDRY, hs.DRYPOW[i]), 0.0) / DELT);
  }

  // The iterations of the step, from the potentials at entry. Above HM the
  // retention curve is flat: a saturated node stores nothing however its
  // potential changes. Once any node is in that range (at the start of the
  // step or in an iterate) the step stores the change of water content
  // itself, theta(H) - W, corrected by a slope times the change of the
  // iterate (a modified fixed-point form, exact once the iterates agree); the slope
  // is the capacity at the iterate, or for an iterate in the flat range the
  // steeper chord from the start of the step. Otherwise the storage is the
  // capacity at the time-centred potential times the change of potential.
  for (int i = 1; i <= KK; ++i) hs.HE[i] = H[i];
  const double DZ2 = DLZ * DLZ;
  bool saturated_range = false;
  auto solve = [&]() {
    for (int i = 1; i <= KK; ++i) H[i] = hs.HE[i];
    for (int i = 2; i <= KK - 1; ++i) hs.HO[i] = G[i];
    saturated_range = false;
    for (int iter = 1; iter <= 4; ++iter) {
      if (G[KK] != gkk_at_kn) {
        KN[KK] = HC(pm, KK, G[KK]);
        gkk_at_kn = G[KK];
      }
      for (int i = 1; i <= KK - 1; ++i) B[i] = (KN[i + 1] + KN[i]) / 2;
      B[KK] = KN[KK];

      // The surface row of a rate uses this iteration's conductivity, so
      // that the flux through the surface is the rate.
      if (rate_at_surface) G1[1] = (rate - B[1]) * 2 * DLZ / B[1] - G[1] + G[2];

      for (int i = 2; i <= KK - 1 && !saturated_range; ++i)
        if (H[i] > pm.water.HM[i] || G[i] > pm.water.HM[i]) saturated_range = true;
      if (saturated_range) {
        for (int i = 2; i <= KK - 1; ++i) {
          const double dw = THETA(pm, i, H[i], hs.CURVEPOW[i]) - pm.water.W[i];
          double slope = DWC(pm, i, std::min(H[i], pm.water.HM[i]), hs.CURVEPOW[i]);
          if (H[i] > pm.water.HM[i] && H[i] != G[i]) slope = std::max(slope, dw / (H[i] - G[i]));
          hs.SPC[i] = slope;
          hs.STO[i] = dw - slope * (H[i] - G[i]);
        }
      } else {
        for (int i = 2; i <= KK - 1; ++i) {
          hs.HM2[i] = std::min((H[i] + G[i]) / 2, pm.water.HM[i]);
          hs.STO[i] = 0;
        }
        DWC_nodes(pm, 2, KK - 1, hs.HM2, hs.SPC, hs.CURVEPOW);
      }

      // Crank–Nicolson rows -K- H[i-1] + D H[i] - K+ H[i+1] = R, forward sweep.
      for (int i = 2; i <= KK - 1; ++i) {
        const double Kp = B[i], Km = B[i - 1];
        const double D = 2 * DZ2 * hs.SPC[i] / DELT + Kp + Km;
        const double Rhs = (D - 2 * Kp - 2 * Km) * G[i] + Kp * G[i + 1] + Km * G[i - 1] +
                           2 * DLZ * (Km - Kp) - 2 * pm.water.A[i] * DZ2 - 2 * DZ2 * hs.STO[i] / DELT;
        const double den = D - Km * F1[i - 1];
        F1[i] = Kp / den;
        G1[i] = (Km * G1[i - 1] + Rhs) / den;
      }

      // Lower boundary.
      switch (static_cast<int>(pm.frame.R9)) {
        case 1:
        case 5:
          H[KK] = G[KK] = pm.water.BBPOT;
          break;
        case 3:  // zero flux
          H[KK] = (2 * DLZ - G[KK] + G[KK - 1] + G1[KK - 1]) / (1 - F1[KK - 1]);
          break;
        case 2:  // free drainage (unit gradient)
          H[KK] = (G1[KK - 1] - G[KK] + G[KK - 1]) / (1 - F1[KK - 1]);
          break;
        default:
          break;
      }
      pm.water.W[KK] = THETA(pm, KK, H[KK]);

      double DIFF = 0;
      for (int i = KK - 1; i >= 1; --i) H[i] = F1[i] * H[i + 1] + G1[i];
      for (int i = 2; i <= KK - 1; ++i) {
        DIFF += std::fabs(H[i] - hs.HO[i]);
        hs.HO[i] = H[i];
      }
      hs.DIFF = DIFF;
      if (2 * DELT > DIFF) break;
    }
  };
  solve();

  // The soil does not take the rate when the surface would have to stand at
  // a positive potential over the step, or when the profile in the saturated
  // range holds less than the rate brought (it is full): the surface then
  // ponds at potential 0, the step is solved again and what does not enter
  // stays in HEAD.
  if (rate_at_surface) {
    bool full = H[1] + G[1] > 0;
    if (!full && saturated_range) {
      double room = 0;
      for (int i = 2; i <= KK - 1; ++i)
        room += (THETA(pm, i, pm.water.HM[i]) - pm.water.W[i] + pm.water.A[i] * DELT) * DLZ;
      const double out = (1 - (H[KK] + G[KK] - H[KK - 1] - G[KK - 1]) / (2 * DLZ)) * B[KK - 1];
      full = rate * DELT > room + std::max(out, 0.0) * DELT;
    }
    if (full) {
      rate_at_surface = false;
      G[1] = hs.HE[1] = 0;
      F1[1] = 0;
      G1[1] = 0;
      KN[1] = surface_conductivity(pm, G[1]);
      solve();
    }
  }

  // Water contents and fluxes of the step.
  THETA_nodes(pm, 1, KK - 1, H, pm.water.W, hs.CURVEPOW);
  for (int i = 1; i <= KK - 1; ++i) {
    pm.water.FLXDEN[i] = (1 - (H[i + 1] + G[i + 1] - H[i] - G[i]) / (2 * DLZ)) * B[i];
    pm.water.FLUX[i] = pm.water.FLXDEN[i] * DELT;
    pm.plant.TRANA += pm.water.A[i] * DLZ * DELT;
    pm.clock.FMAX = std::max(pm.clock.FMAX, std::fabs(pm.water.FLXDEN[i]));
    pm.water.TG[i] = std::max(pm.water.TS[i] - pm.water.W[i], 0.01);
  }

  // A node that ends the step in the saturated range keeps its water content
  // for any potential in that range: its potential is the time-centred value
  // that carried the fluxes (the end value of the time-centred scheme lies as
  // far beyond it as the start value lies before it, and would swing from
  // step to step), at least HM.
  for (int i = 2; i <= KK - 1; ++i)
    if (H[i] >= pm.water.HM[i]) H[i] = std::max((H[i] + G[i]) / 2, pm.water.HM[i]);

  // Largest upward flux an air-dry surface could draw next step.
  B[2] = HC(pm, 2, H[2]);
  B[1] = B[2];
  pm.plant.WFDD = -B[1] * (AIR_DRY - H[2]) / DLZ;
  if (pm.plant.WFDD <= 0.0001) pm.plant.WFDD = 0;
}

double RUNOFF(double POROSITY, double WP, double FC, double SW, double SLOPE, double CN2,
              double IRRIG, double& RO, double& S, double& S1, double TEM) {
  // Water contents relative to the range wilting point .. field capacity. A
  // layer drier than the wilting point retains as much as at the wilting
  // point (below it the retention formula turns negative and so would runoff).
  const double SWR = std::max((SW - WP) / (FC - WP), 0.0);
  const double SAT = (POROSITY - WP) / (FC - WP);
  // A curve number of 100 (or more) is an impervious surface without
  // retention: the retention formulas would divide 0 by 0.
  if (CN2 >= 100) {
    S = S1 = 0;
    RO = IRRIG > 0 ? 0.95 * IRRIG : 0.0;
    return RO;
  }
  // Curve numbers for dry and wet conditions, then adjusted to the slope.
  double CN1 = CN2 - 20 * (100 - CN2) / (100 - CN2 + dm::exp(2.533 - 0.0636 * (100 - CN2)));
  double CN3 = CN2 * dm::exp(0.00673 * (100 - CN2));
  const double CN2S = (CN3 - CN2) / 3 * (1 - 2 * dm::exp(-13.86 * SLOPE / 100)) + CN2;
  CN1 = CN2S - 20 * (100 - CN2S) / (100 - CN2S + dm::exp(2.533 - 0.0636 * (100 - CN2S)));
  CN3 = CN2S * dm::exp(0.00673 * (100 - CN2S));
  S1 = 254 * (100 / CN1 - 1);
  const double S3 = 254 * (100 / CN3 - 1);
  const double lnw = dm::log(1 / (1 - S3 / S1) - 1);
  const double w2 = (lnw - dm::log(std::max(SAT / (1 - 2.54 / S1) - SAT, 1e-7))) / (SAT - 1);
  const double w1 = lnw + w2;
  S = (1 - SWR / (SWR + dm::exp(w1 - w2 * SWR))) * S1;
  if (TEM < 0) S = S1 * (1 - dm::exp(-0.00292 * S));  // frozen soil
  RO = IRRIG > 0.2 * S ? (IRRIG - 0.2 * S) * (IRRIG - 0.2 * S) / (IRRIG + 0.8 * S) : 0.0;
  RO = std::min(RO, 0.95 * IRRIG);
  return RO;
}

void WATEQ(const ProcessModel& pm, int I, double& WE1, double& WE2) {
  double PHIGH = std::max(pm.water.H[I - 1], pm.water.H[I]);
  double PLOW = std::min(pm.water.H[I - 1], pm.water.H[I]);
  const double T = pm.water.W[I - 1] + pm.water.W[I];
  // The start values of H may be stale (the capacity model changes W first):
  // widen the bracket until it holds the total water (at most a few steps).
  auto total = [&](double P) { return THETA(pm, I - 1, P - pm.frame.DLZ) + THETA(pm, I, P); };
  if (total(PHIGH) < T) PHIGH = 0;
  for (int k = 0; k < 12 && PLOW > -1e7 && total(PLOW) > T; ++k) PLOW = std::min(PLOW, -1.0) * 4;
  WE1 = WE2 = 0;
  for (int it = 0; it < 20; ++it) {
    const double PAV = (PHIGH + PLOW) / 2;
    WE1 = THETA(pm, I - 1, PAV - pm.frame.DLZ);  // the upper node lies one DLZ higher
    WE2 = THETA(pm, I, PAV);
    const double sum = WE1 + WE2;
    if (T < sum) PHIGH = PAV;
    if (T > sum) PLOW = PAV;
    if (std::fabs(sum - T) < 0.0001) {
      WE2 = T - WE1;
      break;
    }
  }
}

void CALFC(ProcessModel& pm, double& EFLUX) {
  const int KK = pm.KK;
  const double DLZ = pm.frame.DLZ;
  SPECIES_PROFILE& M = pm.hyd.AMOUNT;
  RLL& W = pm.water.W;

  // The node below the profile is a free outlet with the properties of the
  // deepest compartment, held at field capacity.
  pm.water.TS[KK] = pm.water.TS[KK - 1];
  pm.water.FC[KK] = pm.water.FC[KK - 1];
  pm.water.WP[KK] = pm.water.WP[KK - 1];
  pm.soil.RHO[KK] = pm.soil.RHO[KK - 1];
  W[KK] = pm.water.FC[KK];

  // Solute amounts (mmol/m2).
  for (int s = 1; s <= NCHEM; ++s) {
    for (int i = 2; i <= KK - 1; ++i) M[s][i] = pm.sol.SE[s][i] * W[i] * DLZ;
    pm.sol.LSE[s] = 0;
  }
  for (int i = 1; i <= KK; ++i) pm.water.FLUX[i] = 0;

  // Root uptake (the solutes stay behind; their uptake is booked elsewhere).
  pm.plant.TRANA = 0;
  for (int i = 2; i <= KK - 1; ++i) {
    if (W[i] <= pm.water.WP[i]) {
      pm.water.A[i] = 0;
      continue;
    }
    const double avail = W[i] - pm.water.WP[i];
    const double removed = std::min(avail, 0.5 * pm.water.A[i]);
    pm.water.A[i] = std::min(pm.water.A[i], 2 * avail);
    W[i] -= removed;
    pm.plant.TRANA += 0.5 * pm.water.A[i] * DLZ;
  }

  // Evaporation from the surface compartment.
  const double above_dry = (W[2] - THETA(pm, 2, pm.plant.HLOW)) * DLZ;
  const double supply = -pm.water.B[1] * (-pm.water.G[2] + AIR_DRY) / DLZ;
  EFLUX = std::min(std::max(std::min(above_dry, supply), 0.0), 0.5 * pm.plant.ER);
  W[2] -= EFLUX / DLZ;

  // Infiltration of the event water with its solutes.
  double infil = 0;
  if (pm.water.IHEAD == 1) {
    infil = pm.water.HEAD;
    W[2] += infil / DLZ;
    for (int s = 1; s <= NCHEM; ++s) M[s][2] += infil * pm.sol.SS[s][1];
  }
  pm.water.FLUX[1] = infil - EFLUX;

  // Redistribution downward. Water above field capacity drains to the
  // next node; a node above saturation exchanges with the next one half of
  // its distance to equal head. The drained water carries the mixed
  // concentration of the node it leaves (all water of a node is mobile).
  for (int I = 3; I <= KK; ++I) {
    const int u = I - 1;
    double drain;
    if (W[u] > pm.water.TS[u]) {
      double WE1 = 0, WE2 = 0;
      WATEQ(pm, I, WE1, WE2);
      drain = std::max(W[u] - WE1, 0.0) / 2;
    } else {
      drain = std::max(W[u] - pm.water.FC[u], 0.0);
    }
    if (drain <= 0) continue;
    const double frac = drain / W[u];
    for (int s = 1; s <= NCHEM; ++s) {
      const double moved = M[s][u] * frac;
      M[s][u] -= moved;
      if (I < KK) M[s][I] += moved;
      else pm.sol.LSE[s] += moved;
      for (int j = 1; j <= 4; ++j)
        if (pm.frame.ND[j] == u) pm.chem.FSE[s][j] += moved;
    }
    W[u] -= drain;
    W[I] += drain;
    pm.water.FLUX[u] = drain * DLZ;
  }
  W[KK] = pm.water.FC[KK];  // what reached the outlet has left the profile

  // Concentrations, potentials and flux densities of the day.
  for (int i = 2; i <= KK - 1; ++i) {
    const double water = W[i] * DLZ;
    for (int s = 1; s <= NCHEM; ++s) {
      double c = water > 0 ? M[s][i] / water : 0.0;
      if (c < 1e-20) c = 0;
      pm.sol.SE[s][i] = c;
    }
    pm.water.H[i] = POTL(pm, i, std::min(W[i], pm.water.TS[i]));
  }
  for (int i = 1; i <= KK - 1; ++i) pm.water.FLXDEN[i] = pm.water.FLUX[i] / pm.clock.DELT;
}

}  // namespace kovalin
