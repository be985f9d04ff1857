#include "model/clay/clay_migration.h"

#include <algorithm>
#include <cmath>
#include "core/dmath.h"

namespace kovalin {

namespace {

// Exchangeable cations that ride on the clay, the suspension species that
// carry them, and the amount (mmol) per meq of each.
constexpr int kExch[6] = {SP_CA, SP_MG, SP_NA, SP_K, SP_H, SP_AL};
constexpr int kCarrier[6] = {SP_XCA, SP_XMG, SP_XNA, SP_XK, SP_XH, SP_XAL};
constexpr double kMmolPerMeq[6] = {0.5, 0.5, 1.0, 1.0, 1.0, 1.0 / 3.0};

const SoftConstants& soft_of(const ProcessModel& pm) {
  static const SoftConstants defaults{};
  return pm.link.soft ? *pm.link.soft : defaults;
}

bool agriculture(const ProcessModel& pm) { return pm.carbon.ROTHC.VEGETATIE == "agriculture"; }

bool capacity_option(const ProcessModel& pm) { return pm.frame.IFLOW == 2; }

double new_bulk_density(const ProcessModel& pm, int i) {
  return (pm.soil.CLAYM[i] + pm.soil.SILTM[i] + 1.7 * pm.soil.OCM[i] + pm.soil.SANDM[i]) / pm.frame.DLZ;
}

double clay_fraction(const ProcessModel& pm, int i) {
  const double m = pm.soil.CLAYM[i] + pm.soil.SILTM[i] + pm.soil.SANDM[i];
  return m > 0 ? pm.soil.CLAYM[i] / m : 0.0;
}

// Soil mass (kg/m2) on which the exchangeable amounts of node i are based.
double exchange_mass(const ProcessModel& pm, int i) { return pm.soil.RHO[i] * pm.frame.DLZ; }

// The clay-class particle count follows the clay mass.
void scale_clay_count(ProcessModel& pm, int i, double old_clay) {
  ParticleClasses* pc = pm.link.PW;
  if (!pm.link.PHYSWEATHALLOWED || pc == nullptr || !pc->ready) return;
  std::int64_t& K = pc->PW_K[PW_CLAYCLASS][i - 1];
  const double k = old_clay > 0 ? static_cast<double>(K) * pm.soil.CLAYM[i] / old_clay
                                : pm.soil.CLAYM[i] / pw_particle_mass(*pc, PW_CLAYCLASS);
  K = static_cast<std::int64_t>(std::nearbyint(k));
}

// Splits the exchangeable cations of node i between organic matter and clay
// in proportion to their capacities.
void split_exchange(ProcessModel& pm, int i) {
  const double total = pm.chem.CEC_OC[i] + pm.chem.CEC_CLAY[i];
  const double clay_share = total > 0 ? std::clamp(pm.chem.CEC_CLAY[i] / total, 0.0, 1.0) : 0.0;
  for (int s : kExch) {
    pm.sol.XSE_CLAY[s][i] = pm.sol.XSE[s][i] * clay_share;
    pm.sol.XSE_OC[s][i] = pm.sol.XSE[s][i] - pm.sol.XSE_CLAY[s][i];
  }
}

// Removes the fraction f of the clay of node i with its cations; returns
// the removed amounts in the storage unit of the transport times `scale`
// (clay in kg/m2, cations in mmol/m2, each times scale).
void remove_clay(ProcessModel& pm, int i, double f, double scale, double out[7]) {
  ClayState& cs = pm.clay;
  const double M = exchange_mass(pm, i);
  out[0] = f * pm.soil.CLAYM[i] * scale;
  for (int k = 0; k < 6; ++k)
    out[k + 1] = f * pm.sol.XSE_CLAY[kExch[k]][i] * kMmolPerMeq[k] * M * scale;
  const double old = pm.soil.CLAYM[i];
  pm.soil.CLAYM[i] = (1.0 - f) * pm.soil.CLAYM[i];
  scale_clay_count(pm, i, old);
  for (int s : kExch) pm.sol.XSE_CLAY[s][i] = (1.0 - f) * pm.sol.XSE_CLAY[s][i];
  cs.NEWRHO[i] = new_bulk_density(pm, i);
}

// Adds clay (kg/m2) and cations (mmol/m2) to node i.
void deposit_clay(ProcessModel& pm, int i, const double amount[7]) {
  const double old = pm.soil.CLAYM[i];
  pm.soil.CLAYM[i] += amount[0];
  scale_clay_count(pm, i, old);
  const double M = exchange_mass(pm, i);
  if (M > 0)
    for (int k = 0; k < 6; ++k) pm.sol.XSE_CLAY[kExch[k]][i] += amount[k + 1] / kMmolPerMeq[k] / M;
}

// The exchange complex of node i after a move: capacities and totals from
// the two fractions.
void rebuild_exchange(ProcessModel& pm, int i) {
  double clay = 0, oc = 0;
  for (int s : kExch) {
    pm.sol.XSE[s][i] = pm.sol.XSE_CLAY[s][i] + pm.sol.XSE_OC[s][i];
    clay += pm.sol.XSE_CLAY[s][i];
    oc += pm.sol.XSE_OC[s][i];
  }
  pm.chem.CEC_CLAY[i] = clay;
  pm.chem.CEC_OC[i] = oc;
  pm.chem.CEC[i] = clay + oc;
}

}  // namespace

double critical_electrolyte_concentration(double mm21, double phlab, double sar, double sum21) {
  const double d = 7.94461 - 0.002799 * mm21 - phlab;
  return dm::exp(-0.103479 * d * d) * (1.66942 + 0.740444 * sar + 0.039492 * sum21);
}

double electrolyte_concentration(const ProcessModel& pm, int i) {
  const auto& SE = pm.sol.SE;
  return SE[SP_NA][i] + SE[SP_K][i] + std::fabs(SE[SP_BALION][i]) + SE[SP_H][i] +
         2.0 * (SE[SP_CA][i] + SE[SP_MG][i]) + 3.0 * SE[SP_AL][i];
}

double dispersed_fraction(double calcite, double gypsum, double electrolyte, double csc) {
  if (calcite > 0.001 || gypsum > 0.001 || electrolyte >= csc) return 0.0;
  return std::min(1.0, std::max(0.0, 1.0 - electrolyte / csc));
}

double filter_rate(double v, double fref, double vref, double n) {
  return fref * dm::pow(vref, n) * dm::pow(v, 1.0 - n) * 24.0;
}

double rain_kinetic_energy(double r) { return 29.0 * (1.0 - 0.72 * dm::exp(-0.05 * r)); }

void INIT_CLAY_MIGRATION(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Init_Clay_Migration");
  ClayState& cs = pm.clay;
  pm.soil.CLAYCOUNT = 0;
  cs.LEACHED = cs.DETACHED = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) {
    pm.soil.CLAYDISPIND[i] = 0;
    const double sand = 100.0 - 1.7 * pm.soil.OC[i] - pm.soil.SILT[i] - pm.soil.CLAY[i];
    const double r = pm.soil.CLAY[i] / pm.frame.RHOS2;
    const double s = 1.7 * pm.soil.OC[i] / pm.frame.RHOS3 + pm.soil.SILT[i] / pm.frame.RHOS1 + pm.soil.CLAY[i] / pm.frame.RHOS2 +
                     sand / pm.frame.RHOS1;
    cs.VOLPERCCLAY[i] = s > 0 ? (100.0 - pm.water.TS[i]) * r / s : 0.0;
    cs.NEWRHO[i] = new_bulk_density(pm, i);
    cs.CLAYFRAC[i] = clay_fraction(pm, i);
  }
  if (pm.KK - 1 >= 2) {
    const double clay = pm.soil.CLAY[2];
    cs.CM_MMAX = 0.4 * clay >= pm.chem.ACEC[2] / 10.0 - 3.0 * pm.soil.OC[2] ? 0.635 * clay / 100.0
                                                                   : 0.34 * clay / 100.0;
    cs.CM_MS = cs.CM_MMAX;
    cs.CM_AS = cs.CM_MS * pm.soil.RHO[2] * 1.0 * 1000.0;
    cs.POOLT = pm.soil.CLAYM[2] * 1000.0 * 1.0 / pm.frame.DLZ;
    cs.POOLB = (pm.frame.DLZ - 1.0) * pm.soil.CLAYM[2] * 1000.0 / pm.frame.DLZ;
  }
  SINGLETRACEWRITELN(pm, " Leaving Init_Clay_Migration");
}

void CLAY_MIGRATION1_PRECDE(ProcessModel& pm) {
  if (!pm.link.CLAYMIGRATIONALLOWED) return;
  SINGLETRACEWRITELN(pm, " Entering Clay_Migration_PreCDE");
  ClayState& cs = pm.clay;
  const SoftConstants& sc = soft_of(pm);
  const int KK = pm.KK;
  const bool moves = !capacity_option(pm);
  double removed[7];

  // Dispersion into the soil water.
  for (int i = 2; i <= KK - 1; ++i) {
    split_exchange(pm, i);
    // Calcite or gypsum keep the clay flocculated whatever the solution.
    const bool flocculated = pm.chem.CALCITE[i] > 0.001 || pm.chem.GYP[i] > 0.001;
    const double fracdisp =
        flocculated ? 0.0
                    : dispersed_fraction(pm.chem.CALCITE[i], pm.chem.GYP[i], electrolyte_concentration(pm, i),
                                         critical_electrolyte_concentration(
                                             pm.soil.MM21[i], pm.chem.PHLAB[i], pm.chem.SAR[i], pm.soil.SUM21[i]));
    pm.soil.CLAYDISPIND[i] += fracdisp * pm.clock.DELT;
    for (int s = SP_DISPCLAY; s <= SP_XAL; ++s) {
      pm.sol.SS[s][i] = 0;
      cs.FILTERED[s][i] = 0;
    }
    // The transport holds a node's suspension as concentration times the
    // water content at the start of the step.
    if (!moves || pm.water.Y[i] <= 0) continue;
    const double netfrac = std::clamp(
        (pm.water.TS[i] - pm.water.MICROPOROSITY[i]) * fracdisp * cs.VOLPERCCLAY[i] / 100.0, 0.0, 1.0);
    if (netfrac <= 0) continue;
    remove_clay(pm, i, netfrac, 1.0, removed);
    for (int k = 0; k < 7; ++k) pm.sol.SS[SP_DISPCLAY + k][i] = removed[k] / pm.water.Y[i];
    cs.CLAYFRAC[i] = clay_fraction(pm, i);
  }
  pm.soil.CLAYCOUNT += pm.clock.DELT;
  if (!moves) {
    SINGLETRACEWRITELN(pm, " Leaving Clay_Migration1_PreCDE");
    return;
  }

  // Rain splash at the surface.
  if (KK - 1 >= 2) {
    const double DELT = pm.clock.DELT;
    if (pm.water.IHEAD == 1 || pm.water.IHEAD == 2) {
      cs.CM_R = pm.water.IRATEA[pm.water.IRRNO];
      const double splashred_p = DELT * 24.0 * cs.CM_R;
      const double splashred_frac = std::min(0.0005 * splashred_p, 1.0);
      cs.CM_E = rain_kinetic_energy(cs.CM_R);
      const ROTHCREC& rc = pm.carbon.ROTHC;
      const double totecto =
          rc.DPMPOOL[1] + rc.RPMPOOL[1] + rc.BIOPOOL[1] + rc.HUMPOOL[1] + rc.IOMPOOL[1];
      cs.SC_REDFAC = std::min(1.0, 0.1 * totecto / sc.CLAY_ECTOBD / sc.CLAY_ECTOTHICK);
      double cover = cs.SC_REDFAC;
      if (agriculture(pm)) cover = std::max(cover, pm.plant.CRPCOV[std::max(pm.plant.CROPNO, 1)]);
      cover = std::max(cover, 1.0 - splashred_frac);
      cs.CM_D = DELT * 24.0 * (1.0 - cover) * sc.CLAY_KD * cs.CM_E * cs.CM_R * cs.CM_MS;
      cs.CM_D = cs.CM_D * cs.VOLPERCCLAY[2] / 100.0;
    } else {
      cs.CM_R = cs.CM_E = cs.CM_D = 0;
    }
    cs.CM_P = cs.CM_MMAX == 0 ? 0.0 : DELT * 24.0 * sc.CLAY_KR * (1.0 - cs.CM_MS / cs.CM_MMAX);

    // Soil fauna mix the top millimetre with the rest of the compartment.
    const double bioturbfrac2 = agriculture(pm) ? 0.0 : pm.link.FRACTOP * DELT / 365.0;
    const double mixpool = (cs.POOLT + cs.POOLB) * bioturbfrac2;
    cs.POOLT = mixpool * 1.0 / pm.frame.DLZ + (1.0 - bioturbfrac2) * cs.POOLT;
    cs.POOLB = mixpool * (pm.frame.DLZ - 1.0) / pm.frame.DLZ + (1.0 - bioturbfrac2) * cs.POOLB;

    cs.CM_P = std::min(cs.CM_P, cs.POOLT);
    cs.CM_D = std::min(cs.CM_D, cs.CM_AS + cs.CM_P);
    const double netfrac =
        cs.POOLT > 0 ? std::min(1.0, std::max(0.0, cs.CM_D / (cs.POOLT + cs.POOLB))) : 0.0;
    cs.POOLT -= cs.CM_D;
    cs.CM_AS = std::max(0.0, cs.CM_AS - cs.CM_D + cs.CM_P);
    cs.CM_MS = std::min(cs.CM_MMAX, cs.CM_AS / (1000.0 * cs.NEWRHO[2]));

    // The detached clay lies on the surface until the infiltrating water of
    // this step carries it in; amounts in the unit of surface loads
    // (storage unit times the compartment thickness).
    for (int s = SP_DISPCLAY; s <= SP_XAL; ++s) pm.sol.SFER[s] = 0;
    if (netfrac > 0) {
      remove_clay(pm, 2, netfrac, pm.frame.DLZ, removed);
      for (int k = 0; k < 7; ++k) pm.sol.SFER[SP_DISPCLAY + k] = removed[k];
      cs.DETACHED += removed[0] / pm.frame.DLZ;
      cs.CLAYFRAC[2] = clay_fraction(pm, 2);
    }
  }

  // Filtering out of the moving water: the sink f v c theta over the step,
  // never more than the node held at the start of the step.
  for (int i = 2; i <= KK - 1; ++i) {
    bool suspended = false;
    for (int s = SP_DISPCLAY; s <= SP_XAL; ++s) suspended = suspended || pm.sol.SS[s][i] != 0;
    if (!suspended) {
      for (int s = SP_DISPCLAY; s <= SP_XAL; ++s) pm.chem.CSINK[s][i] = 0;
      continue;
    }
    const double theta = (pm.water.Y[i + 1] + pm.water.W[i + 1] + pm.water.Y[i] + pm.water.W[i]) / 4.0;
    double v = theta > 0 ? std::fabs(pm.water.FLXDEN[i]) / theta * 0.001 / 24.0 : 0.0;
    if (v == 0) v = 1e-12;
    const double rate = filter_rate(v, sc.CM_FREF, sc.CM_VREF, sc.CM_N);
    const double keep = std::min(rate * pm.clock.DELT * pm.water.W[i], pm.water.Y[i]);
    for (int s = SP_DISPCLAY; s <= SP_XAL; ++s) {
      const double f = keep * pm.sol.SS[s][i];
      cs.FILTERED[s][i] = f;
      pm.chem.CSINK[s][i] = -f;
    }
  }
  SINGLETRACEWRITELN(pm, " Leaving Clay_Migration1_PreCDE");
}

double surface_clay_inflow(ProcessModel& pm, int s, double WINFIL) {
  if (WINFIL <= 1e-6) return 0.0;
  const double c = pm.sol.SFER[s] / WINFIL;
  pm.sol.SFER[s] = 0;
  return c;
}

void CLAY_MIGRATION2_POSTCDE(ProcessModel& pm) {
  if (!pm.link.CLAYMIGRATIONALLOWED || capacity_option(pm)) return;
  SINGLETRACEWRITELN(pm, " Entering Clay_Migration1_PostCDE");
  ClayState& cs = pm.clay;
  const int KK = pm.KK;
  double amount[7];
  // Suspension that left through the profile bottom; the cations it
  // carried count as leached with the dissolved ones (mmol/m2).
  cs.LEACHED += pm.sol.LSE[SP_DISPCLAY] / pm.frame.DLZ;
  for (int k = 0; k < 6; ++k) pm.sol.LSE[kExch[k]] += pm.sol.LSE[kCarrier[k]] / pm.frame.DLZ;
  for (int i = 2; i <= KK - 1; ++i) {
    for (int k = 0; k < 7; ++k) {
      const int s = SP_DISPCLAY + k;
      amount[k] = pm.sol.SE[s][i] * pm.water.W[i] + cs.FILTERED[s][i];
      pm.sol.SE[s][i] = 0;
      pm.sol.SS[s][i] = 0;
      cs.FILTERED[s][i] = 0;
      pm.chem.CSINK[s][i] = 0;
    }
    // Detached clay that no infiltrating water carried in stays at the top.
    if (i == 2) {
      for (int k = 0; k < 7; ++k) {
        amount[k] += pm.sol.SFER[SP_DISPCLAY + k] / pm.frame.DLZ;
        pm.sol.SFER[SP_DISPCLAY + k] = 0;
      }
    }
    deposit_clay(pm, i, amount);
    cs.NEWRHO[i] = new_bulk_density(pm, i);
    cs.CLAYFRAC[i] = clay_fraction(pm, i);
    rebuild_exchange(pm, i);
  }
  SINGLETRACEWRITELN(pm, " Leaving Clay_Migration2_PostCDE");
}

void EXIT_CLAY_MIGRATION(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Exit_Clay_Migration");
  ClayState& cs = pm.clay;
  for (int i = 2; i <= pm.KK - 1; ++i) {
    cs.NEWRHO[i] = new_bulk_density(pm, i);
    const double mass = cs.NEWRHO[i] * pm.frame.DLZ;
    if (mass <= 0) {  // no masses known: the bulk density stays
      cs.NEWRHO[i] = pm.soil.RHO[i];
      continue;
    }
    pm.soil.CLAY[i] = 100.0 * pm.soil.CLAYM[i] / mass;
    pm.soil.SILT[i] = 100.0 * pm.soil.SILTM[i] / mass;
    pm.soil.SAND[i] = 100.0 * pm.soil.SANDM[i] / mass;
    pm.soil.OC[i] = std::max(1e-5, 100.0 * pm.soil.OCM[i] / mass);
    // Exchangeable amounts stay; per kg they follow the new soil mass.
    const double f = pm.soil.RHO[i] / cs.NEWRHO[i];
    for (int s : kExch) {
      pm.sol.XSE[s][i] *= f;
      pm.sol.XSE_OC[s][i] *= f;
      pm.sol.XSE_CLAY[s][i] *= f;
    }
  }
  SINGLETRACEWRITELN(pm, " Leaving Exit_Clay_Migration");
}

}  // namespace kovalin
