#include "model/chemistry/chemistry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/dmath.h"
#include "core/numerics.h"
#include "model/chemistry/equil_constants.h"
#include "model/chemistry/exchange_group.h"
#include "model/chemistry/speciation_group.h"
#include "model/powers.h"
#include "core/worker_pool.h"

namespace kovalin {

namespace {

constexpr double kLn10 = std::numbers::ln10;
constexpr double kTiny = 1e-50;   // smallest amount the equilibrium works with

// Selectivity-coefficient arrays of the process model, SC1..SC15.
constexpr RLL ChemState::* kSC[16] = {
    nullptr,           &ChemState::SC1,  &ChemState::SC2,  &ChemState::SC3,
    &ChemState::SC4,  &ChemState::SC5,  &ChemState::SC6,  &ChemState::SC7,
    &ChemState::SC8,  &ChemState::SC9,  &ChemState::SC10, &ChemState::SC11,
    &ChemState::SC12, &ChemState::SC13, &ChemState::SC14, &ChemState::SC15};

// Inverses of the thermodynamic ion-pair constants KD1..KD11 (index 1..11).
using PairInverses = std::array<double, 12>;

void pair_inverses(const std::array<double, MAXK + 1>& kv, PairInverses& inv) {
  for (int n = 1; n <= 11; ++n) inv[n] = 1.0 / kv[EQ_KD1 + n - 1];
}

}  // namespace

double ACT(double Z, double ISS) {
  const double I = std::min(std::max(ISS, 1e-6), 0.5);
  const double sI = std::sqrt(I);
  const double g = dm::exp(-0.509 * Z * Z * (sI / (1.0 + sI) - 0.3 * I) * kLn10);
  return std::min(g, 1.0);
}

SpeciationKernel speciation_kernel(SimdLevel level) {
  return kernel_for(level, simd_kernels::speciation_portable, simd_kernels::speciation_sse2,
                    simd_kernels::speciation_avx2, simd_kernels::speciation_avx512);
}

double selectivity_activity_factor(int n, double G1, double G2, double G3) {
  const double r2 = std::sqrt(G2), r3 = dm::cbrt(G3);
  switch (n) {
    case 2: case 3: case 4: case 5: case 8: case 12: return G1 / r2;  // monovalent against divalent
    case 7: case 9: return r3 / r2;                                     // Al against divalent
    case 10: case 11: return r3 / G1;                                   // Al against monovalent
    case 15: return G1 / r3;                                            // H against Al
    default: return 1.0;                                                // same charge
  }
}

namespace {

// The terms of the conductivity: coefficient times base to the power of
// the exponent, in the order they are summed; a term whose species is
// absent is left out (base and exponent 1).
constexpr int kEcTerms = 10;
struct EcTerms {
  double coef[kEcTerms], base[kEcTerms], expo[kEcTerms];
  bool on[kEcTerms];
};

void ec_terms(const ChemSolution& s, const ChemSpecies& sp, EcTerms& t) {
  int k = 0;
  auto term = [&](bool on, double coef, double base, double expo) {
    t.on[k] = on;
    t.coef[k] = coef;
    t.base[k] = on ? base : 1.0;
    t.expo[k] = on ? expo : 1.0;
    ++k;
  };
  term(sp.CA > 0.0, 0.05641, 2000.0 * s.TCA, 0.9202);
  term(sp.MG > 0.0, 0.05099, 2000.0 * s.TMG, 0.9102);
  term(s.TNA > 0.0, 0.04748, 1000.0 * s.TNA, 0.9495);
  term(s.TK > 0.0, 0.07263, 1000.0 * s.TK, 0.9706);
  term(sp.SO4 > 0.0, 0.069, 2000.0 * sp.SO4, 0.8973);
  term(s.TCO3 > 0.0, 0.0733, 2000.0 * s.TCO3, 0.8719);
  term(s.THCO3 > 0.0, 0.04143, 1000.0 * s.THCO3, 0.9501);
  term(s.TCL > 0.0, 0.07206, 1000.0 * s.TCL, 0.9671);
  // Sulfate bound in Ca and Mg sulfate pairs.
  const double pca = std::max(std::min(s.TCA, s.TSO4), 0.0);
  const double p = pca + std::max(std::min(s.TMG, s.TSO4 - pca), 0.0);
  term(p > 0.0, 0.1133, 1000.0 * p, 0.8463);
  const double bal = std::fabs(s.BALION);
  term(bal > 0.0, 0.07206, 1000.0 * bal, 0.9671);
}

// The conductivity from the powers of the terms.
double ec_sum(const EcTerms& t, const double* powers) {
  double ec = 0.0;
  for (int k = 0; k < kEcTerms; ++k)
    if (t.on[k]) ec += t.coef[k] * powers[k];
  return ec;
}

}  // namespace

double ECII(const ChemSolution& s, const ChemSpecies& sp) {
  EcTerms t;
  ec_terms(s, sp, t);
  double powers[kEcTerms];
  for (int k = 0; k < kEcTerms; ++k) powers[k] = t.on[k] ? dm::pow(t.base[k], t.expo[k]) : 0.0;
  return ec_sum(t, powers);
}

namespace {

// Compartments equilibrated side by side: enough independent work for the
// processor to overlap the long dependency chains of each compartment.
constexpr int kLanes = ExchangeGroup::kMax;

// One speciation (EQUILCHM2) in progress.
struct EquilLane {
  // Inputs (see EQUILCHM2).
  ChemSolution* s = nullptr;
  ChemSpecies* sp = nullptr;
  const Selectivity* K = nullptr;
  Selectivity* KC = nullptr;
  double PH = 7, PCO2 = 0, THETA = 0, BD = 0;
  int NN1 = 0;
  double* ISS = nullptr;
  const double* kv = nullptr;           // constants at the compartment temperature
  const PairInverses* inv = nullptr;    // their ion-pair inverses
  ExchangeMessages* log = nullptr;      // null: log at once
  // Working state.
  bool exchange = false;
  int xi = -1;  // index of the compartment's exchange step, -1 when it has none
};

using SG = SpeciationGroup;

// Dissolves as much of `solid` as brings the product of the totals cat and
// an up to sp (the small root of SINK), at most all of it.
void dissolve(double sp, double& solid, double& cat, double& an) {
  double x2 = 0.0, x3 = 0.0;
  SINK(cat, an, sp, x2, x3);
  const double y = std::min(solid, std::max(-x2, 0.0));
  solid = single(solid - y);
  cat += y;
  an += y;
}

// The solids of compartment l where the kernel leaves them (slow): no CO2
// in the soil air, so the carbonate in solution is what calcite gives off,
// spread over H2CO3, HCO3 and CO3 at this pH; then gypsum.
void solids_scalar(SG& g, int l) {
  auto v = [&g, l](SG::Field f) -> double& { return g.v[f][l]; };
  const double H = v(SG::H), H2 = v(SG::H2);
  const double KA1 = v(SG::KA1), KA2 = v(SG::KA2);
  double& TCA = v(SG::TCA);
  double& CACO = v(SG::CACO);
  double& dic = v(SG::dic);
  double fca = 1.0 + v(SG::CO3) * v(SG::iKD1) + v(SG::HCO3) * v(SG::iKD2) +
               v(SG::OH) * v(SG::iKD3) + v(SG::SO4) * v(SG::iKD4);
  const double alpha2 = 1.0 / (1.0 + H / KA2 + H2 / (KA1 * KA2));
  const double spcal = v(SG::SP2) * fca / alpha2;
  if (CACO > kTiny || TCA * dic > spcal) {
    double cat = TCA, an = dic;
    if (cat * an > spcal)
      PRECIP(spcal, CACO, cat, an, TCA, dic, 2);
    else
      dissolve(spcal, CACO, TCA, dic);
  }
  const double CO3 = alpha2 * dic;
  const double HCO3 = CO3 * H / KA2;
  v(SG::CO3) = CO3;
  v(SG::HCO3) = HCO3;
  fca = 1.0 + CO3 * v(SG::iKD1) + HCO3 * v(SG::iKD2) + v(SG::OH) * v(SG::iKD3) +
        v(SG::SO4) * v(SG::iKD4);

  // Gypsum: the product of the Ca and SO4 totals reaches the solubility
  // product corrected for the pairs each ion forms.
  const double fso4 = 1.0 + v(SG::CA) * v(SG::iKD4) + v(SG::MG) * v(SG::iKD8) +
                      v(SG::NA) * v(SG::iKD9) + v(SG::K) * v(SG::iKD11);
  const double spc = v(SG::SP1) * fca * fso4;
  double& TSO4 = v(SG::TSO4);
  double& CASO = v(SG::CASO);
  double cat = TCA, an = TSO4;
  if (cat * an > spc)
    PRECIP(spc, CASO, cat, an, TCA, TSO4, 1);
  else if (CASO > kTiny)
    dissolve(spc, CASO, TCA, TSO4);
}

// The group's arrays from n <= kLanes compartments (the inputs of elements
// n .. padded(n)-1 copy element n-1, so that whole blocks compute on
// ordinary values).
void group_in(SG& g, EquilLane* lanes, int n) {
  g.n = n;
  for (int l = 0; l < n; ++l) {
    EquilLane& L = lanes[l];
    const ChemSolution& s = *L.s;
    const double* kv = L.kv;
    auto v = [&g, l](SG::Field f) -> double& { return g.v[f][l]; };
    v(SG::cKA1) = kv[EQ_KA1];
    v(SG::cKA2) = kv[EQ_KA2];
    v(SG::cKW) = kv[EQ_KW];
    v(SG::cSP1) = kv[EQ_SP1];
    v(SG::cSP2) = kv[EQ_SP2];
    v(SG::cKSP) = kv[EQ_KSP];
    v(SG::cKAL1) = kv[EQ_KAL1];
    v(SG::cKAL2) = kv[EQ_KAL2];
    v(SG::cKAL4) = kv[EQ_KAL4];
    for (int k = 1; k <= 11; ++k) g.v[SG::inv1 + k - 1][l] = (*L.inv)[static_cast<size_t>(k)];
    v(SG::hact) = dm::exp(-L.PH * kLn10);  // activity of H+
    v(SG::h2co3) = kv[EQ_KH] * L.PCO2;     // dissolved CO2 (mol/L)
    v(SG::open) = L.PCO2 > 0.0 ? 1.0 : 0.0;
    // The amounts are never below 1e-50, so an exchanger counts from the
    // smallest capacity the equilibration keeps (1e-6 eq/kg).
    L.exchange = s.X.CEC >= 1e-6 && L.BD > 0.0;
    v(SG::exch) = (L.exchange && L.NN1 == 0) ? 1.0 : 0.0;
    v(SG::TCA) = s.TCA;
    v(SG::TMG) = s.TMG;
    v(SG::TNA) = s.TNA;
    v(SG::TK) = s.TK;
    v(SG::TAL) = s.TAL;
    v(SG::TSO4) = s.TSO4;
    v(SG::TCL) = s.TCL;
    v(SG::BALION) = s.BALION;
    v(SG::CACO) = s.CACO;
    v(SG::CASO) = s.CASO;
    v(SG::ALOX) = s.ALOX;
    // Carbonate in solution that came from calcite (closed system only).
    v(SG::dic) = s.TCO3 + s.THCO3;
    v(SG::CA) = s.TCA;
    v(SG::MG) = s.TMG;
    v(SG::NA) = s.TNA;
    v(SG::K) = s.TK;
    v(SG::SO4) = s.TSO4;
    v(SG::CO3) = v(SG::HCO3) = 0.0;
    v(SG::ISS) = *L.ISS;
  }
  const int end = SG::padded(n);
  for (int f = 0; f <= SG::ISS; ++f)
    for (int l = n; l < end; ++l) g.v[f][l] = g.v[f][n - 1];
  for (int f = SG::xCA; f <= SG::xAL; ++f)
    for (int l = 0; l < end; ++l) g.v[f][l] = 0.0;
}

// Back to the compartments, with the analytical totals of the ligands (so
// that the charge of the totals is the charge of the species).
void group_out(const SG& g, EquilLane* lanes, int n) {
  for (int l = 0; l < n; ++l) {
    EquilLane& L = lanes[l];
    ChemSolution& s = *L.s;
    ChemSpecies& sp = *L.sp;
    auto v = [&g, l](SG::Field f) { return g.v[f][l]; };
    s.TCA = v(SG::TCA);
    s.TMG = v(SG::TMG);
    s.TNA = v(SG::TNA);
    s.TK = v(SG::TK);
    s.TAL = v(SG::TAL);
    s.TSO4 = v(SG::TSO4);
    s.CACO = v(SG::CACO);
    s.CASO = v(SG::CASO);
    s.ALOX = v(SG::ALOX);
    sp.CA = v(SG::CA);
    sp.MG = v(SG::MG);
    sp.NA = v(SG::NA);
    sp.K = v(SG::K);
    sp.AL = v(SG::AL);
    sp.H = v(SG::H);
    sp.CL = v(SG::TCL);
    sp.SO4 = v(SG::SO4);
    sp.HCO3 = v(SG::HCO3);
    sp.CO3 = v(SG::CO3);
    sp.OH = v(SG::OH);
    sp.CACO3 = v(SG::CACO3);
    sp.CAHCO3 = v(SG::CAHCO3);
    sp.CAOH = v(SG::CAOH);
    sp.CASO4 = v(SG::CASO4);
    sp.MGCO3 = v(SG::MGCO3);
    sp.MGHCO3 = v(SG::MGHCO3);
    sp.MGOH = v(SG::MGOH);
    sp.MGSO4 = v(SG::MGSO4);
    sp.NASO4 = v(SG::NASO4);
    sp.NACO3 = v(SG::NACO3);
    sp.KSO4 = v(SG::KSO4);
    sp.ALOH = v(SG::ALOH);
    sp.ALOH2 = v(SG::ALOH2);
    sp.ALOH4 = v(SG::ALOH4);
    sp.G1 = v(SG::G1);
    sp.G2 = v(SG::G2);
    sp.G3 = v(SG::G3);
    *L.ISS = v(SG::ISS);
    s.TCO3 = sp.CO3 + sp.CACO3 + sp.MGCO3 + sp.NACO3;
    s.THCO3 = sp.HCO3 + sp.CAHCO3 + sp.MGHCO3;
    s.TOH = sp.OH + sp.CAOH + sp.MGOH + sp.ALOH + 2.0 * sp.ALOH2 + 4.0 * sp.ALOH4;
    s.TH = sp.H;
  }
}

// EQUILCHM2 of n <= kLanes compartments, each exactly as alone: the
// speciation stages of a pass run in the kernel over the whole group, the
// solids of closed systems (rare) and the exchange per compartment.
void equil_lanes(ProcessModel& pm, EquilLane* lanes, int n) {
  const SpeciationKernel kernel = speciation_kernel(pm.link.SIMD);
  SG g;
  group_in(g, lanes, n);
  // The exchange steps of the passes, in one group; the exchanger stays in
  // the group from pass to pass, and BD/THETA and the capacity in solution
  // units do not change.
  ExchangeGroup xg;
  // The messages of the passes are gathered close together (the lanes'
  // own logs lie far apart) and handed to the lanes at the end.
  ExchangeMessages xmsg[kLanes];
  ExchangeMessages* xlog[kLanes];
  PendingNoRoot pending;
  int nx = 0;
  for (int l = 0; l < n; ++l) {
    EquilLane& L = lanes[l];
    L.xi = -1;
    if (L.exchange && L.NN1 == 0) {
      L.xi = nx;
      put_exchanger(xg, nx, L.s->X, L.BD / L.THETA);
      xg.KC1[nx] = (*L.K)[1];
      xg.KC6[nx] = (*L.K)[6];
      xlog[nx] = L.log ? &xmsg[nx] : nullptr;
      ++nx;
    }
  }
  xg.n = nx;
  // Every compartment exchanges, at its own index.
  const bool all_exchange = nx == n;
  constexpr int kPasses = 20;
  static_assert(kPasses * ExchangeGroup::kPasses < (1 << PendingNoRoot::kPlanes),
                "the pending counts hold every message of the passes");
  for (int pass = 1; pass <= kPasses; ++pass) {
    // Activity coefficients, constants, water, carbonate, calcite, gypsum.
    // Free ions and aluminium (where the kernel left them: after the solids
    // of slow compartments).
    // (A padding element may be slow too: its block waits for the stage Free.)
    kernel(g, SpeciationStage::Solids);
    if (g.any_slow) {
      for (int l = 0; l < n; ++l)
        if (g.v[SG::slow][l] != 0.0) solids_scalar(g, l);
      kernel(g, SpeciationStage::Free);
    }
    // Concentration-based selectivity coefficients. With the Davies powers,
    // sqrt(g2) = g1^2 and cbrt(g3) = g1^3, so every conversion factor is a
    // power of g1 (KC = K / factor).
    // Before the last pass only the exchange steps of the group use them,
    // and of those only K2, K4 and K11 change (K1 and K6 are set once).
    for (int l = 0; l < n; ++l) {
      EquilLane& L = lanes[l];
      if (L.NN1 == 1) continue;
      const Selectivity& K = *L.K;
      const double g1 = g.v[SG::G1][l];
      if (pass < kPasses && L.xi >= 0) {
        const int xi = L.xi;
        const double inv1 = 1.0 / g1;
        xg.KC2[xi] = K[2] * g1;
        xg.KC4[xi] = K[4] * g1;
        xg.KC11[xi] = K[11] * (inv1 * inv1);
        continue;
      }
      if (pass < kPasses && !L.exchange) continue;
      Selectivity& KC = *L.KC;
      const double inv1 = 1.0 / g1, inv2 = inv1 * inv1;
      KC[1] = K[1];
      KC[6] = K[6];
      KC[13] = K[13];
      KC[14] = K[14];
      KC[2] = K[2] * g1;  // monovalent against divalent
      KC[3] = K[3] * g1;
      KC[4] = K[4] * g1;
      KC[5] = K[5] * g1;
      KC[8] = K[8] * g1;
      KC[12] = K[12] * g1;
      KC[7] = K[7] * inv1;  // Al against divalent
      KC[9] = K[9] * inv1;
      KC[10] = K[10] * inv2;  // Al against monovalent
      KC[11] = K[11] * inv2;
      KC[15] = K[15] * (g1 * g1);  // H against Al
      if (const int xi = L.xi; xi >= 0) {
        xg.KC1[xi] = KC[1];
        xg.KC2[xi] = KC[2];
        xg.KC4[xi] = KC[4];
        xg.KC6[xi] = KC[6];
        xg.KC11[xi] = KC[11];
      }
    }
    // Exchange with the free cations.
    if (all_exchange) {
      std::copy_n(g.v[SG::CA], n, xg.CA);
      std::copy_n(g.v[SG::MG], n, xg.MG);
      std::copy_n(g.v[SG::NA], n, xg.NA);
      std::copy_n(g.v[SG::K], n, xg.K);
      std::copy_n(g.v[SG::AL], n, xg.AL);
      std::copy_n(g.v[SG::H], n, xg.H);
    } else {
      for (int l = 0; l < n; ++l) {
        EquilLane& L = lanes[l];
        if (!L.exchange) continue;
        if (const int xi = L.xi; xi >= 0) {
          xg.CA[xi] = g.v[SG::CA][l];
          xg.MG[xi] = g.v[SG::MG][l];
          xg.NA[xi] = g.v[SG::NA][l];
          xg.K[xi] = g.v[SG::K][l];
          xg.AL[xi] = g.v[SG::AL][l];
          xg.H[xi] = g.v[SG::H][l];
        } else {
          FreeCations fc{g.v[SG::CA][l], g.v[SG::MG][l], g.v[SG::NA][l],
                         g.v[SG::K][l],  g.v[SG::AL][l], g.v[SG::H][l]};
          XCHANG2(pm, fc, L.s->X, L.BD, L.THETA, *L.KC, L.NN1);
        }
      }
    }
    if (nx > 0) XCHANG2_group(pm, xg, xlog, &pending);
    if (all_exchange) {
      std::copy_n(xg.CA, n, g.v[SG::xCA]);
      std::copy_n(xg.MG, n, g.v[SG::xMG]);
      std::copy_n(xg.NA, n, g.v[SG::xNA]);
      std::copy_n(xg.K, n, g.v[SG::xK]);
      std::copy_n(xg.AL, n, g.v[SG::xAL]);
    } else {
      for (int l = 0; l < n; ++l) {
        const int xi = lanes[l].xi;
        if (xi < 0) continue;
        g.v[SG::xCA][l] = xg.CA[xi];
        g.v[SG::xMG][l] = xg.MG[xi];
        g.v[SG::xNA][l] = xg.NA[xi];
        g.v[SG::xK][l] = xg.K[xi];
        g.v[SG::xAL][l] = xg.AL[xi];
      }
    }
    // Totals after the exchange, ion pairs, hydroxo complexes, ionic strength.
    kernel(g, SpeciationStage::Species);
  }
  if (pending.any()) flush_pending_messages(pending, xlog);
  for (int l = 0; l < n; ++l) {
    const int xi = lanes[l].xi;
    if (xi < 0) continue;
    get_exchanger(xg, xi, lanes[l].s->X);
    if (xlog[xi]) lanes[l].log->append(xmsg[xi]);
  }
  group_out(g, lanes, n);
}
// The constants ADAPTCONST sets for temperature T, without setting them.
void constants_at(const EquilConstState& e, double T, std::array<double, MAXK + 1>& kv) {
  const int t = equil_table_index(T);
  kv = e.KVALUE;
  for (int b = 1; b <= MAXK; ++b) kv[b] = e.KVALUETABLE[b][t];
}

// The table of constants, loaded from the year's record when it is not yet.
void ensure_constants_table(ProcessModel& pm) {
  if (!pm.eqc.TABLELOADED && pm.link.DATAYEARIN)
    load_equilibrium_constants(pm, *pm.link.DATAYEARIN);
}

// One compartment's CHEM2 in progress.
struct Chem2Lane {
  ChemNode* c = nullptr;
  double TEMPERATURE = 25;
  bool run = false;  // false: no water, nothing to equilibrate
  std::array<double, MAXK + 1> kv{};
  PairInverses inv{};
  ChemSolution s, kept;
  ChemSpecies sp;
  Selectivity KC{};
  double ISS = 0, PHHIGH = 10, PHLOW = 3, PH = 6.5;
  double COI = 0, ADJGYP = 0, ADJLIM = 0, ADJGIB = 0, ACALCITE = 0, AGYP = 0, AALOX = 0;
  bool calcitemsg = false, gypsummsg = false;
  ExchangeMessages log;
};

// Everything before the pH bisection: constants at the temperature, units,
// exchanger loading, balancing ion, provisional solids, start ionic strength.
void chem2_prepare(const ProcessModel& pm, Chem2Lane& L) {
  ChemNode& c = *L.c;
  constants_at(pm.eqc, L.TEMPERATURE, L.kv);
  const double THETA = c.THETA, BD = c.BD;
  L.run = THETA > 0.0;
  if (!L.run) return;
  pair_inverses(L.kv, L.inv);

  // An exchanger without exchangeable cations is loaded from the solution
  // below; decided before the amounts are clamped away from zero.
  const bool no_exchangeable_cations = c.XCA <= kTiny && c.XMG <= kTiny && c.XNA <= kTiny &&
                                       c.XK <= kTiny && c.XH <= kTiny && c.XAL <= kTiny;
  for (double* v : {&c.CACO, &c.CASO, &c.TCA, &c.TMG, &c.TNA, &c.TK, &c.TAL, &c.TCL, &c.TSO4,
                    &c.THCO3, &c.TCO3, &c.TH, &c.TOH, &c.XCA, &c.XMG, &c.XNA, &c.XK, &c.XH,
                    &c.XAL, &c.CEC, &c.ALOX})
    *v = std::max(*v, kTiny);

  // Alkalinity and the inorganic carbon before the equilibration; the
  // carbonate system is recomputed from PCO2 and pH.
  double TALK = 2.0 * c.TCO3 + c.THCO3 + c.TOH - c.TH;
  double COI = c.TCO3 + c.THCO3;

  // mmol/L to mol/L; solids to mol per litre of solution; exchanger to eq/kg.
  ChemSolution& s = L.s;
  s = ChemSolution{};
  s.TH = c.TH / 1000.0;
  s.TAL = c.TAL / 1000.0;
  s.TOH = c.TOH / 1000.0;
  s.TCA = c.TCA / 1000.0;
  s.TMG = c.TMG / 1000.0;
  s.TNA = c.TNA / 1000.0;
  s.TK = c.TK / 1000.0;
  s.TCL = c.TCL / 1000.0;
  s.TSO4 = c.TSO4 / 1000.0;
  s.TCO3 = s.THCO3 = 0.0;
  s.BALION = c.BALION / 1000.0;
  TALK /= 1000.0;
  COI /= 1000.0;
  L.COI = COI;
  L.ADJGYP = 0.001 / THETA;
  L.ADJLIM = 0.001 / THETA;
  // The gibbsite pool is in mol per m2 of the compartment: DLZ mm of soil
  // over 1 m2 is DLZ litres.
  const double dlz = pm.frame.DLZ > 0.0 ? pm.frame.DLZ : 1.0;
  L.ADJGIB = 1.0 / (THETA * dlz);
  s.CASO = c.CASO * L.ADJGYP;
  s.CACO = c.CACO * L.ADJLIM;
  s.ALOX = c.ALOX * L.ADJGIB;
  L.ACALCITE = s.CACO;
  L.AGYP = s.CASO;
  L.AALOX = s.ALOX;
  // Solids that set the solution on their own: calcite without CO2 in the
  // soil air, gypsum in a solution without sulfate.
  L.calcitemsg = !(c.PCO2 > 0.0) && L.ACALCITE > kTiny;
  L.gypsummsg = L.AGYP > kTiny && s.TSO4 <= kTiny;
  Exchanger& X = s.X;
  X.XCA = c.XCA / 1000.0;
  X.XMG = c.XMG / 1000.0;
  X.XNA = c.XNA / 1000.0;
  X.XK = c.XK / 1000.0;
  X.XH = c.XH / 1000.0;
  X.XAL = c.XAL / 1000.0;
  X.CEC = c.CEC / 1000.0;
  const int NN1 = c.NN1;
  const bool exchanger = std::fabs(X.CEC) >= 1e-6 && BD > 0.0;
  if (NN1 == 2 || !exchanger) X.XCA = X.XMG = X.XNA = X.XK = X.XH = X.XAL = 0.0;

  // Totals per litre of soil, the exchanger counted as charge.
  const double CAI = s.TCA * THETA + BD * X.XCA / 2.0;
  const double MGI = s.TMG * THETA + BD * X.XMG / 2.0;
  const double NAI = s.TNA * THETA + BD * X.XNA;
  const double KI = s.TK * THETA + BD * X.XK;
  const double HYDI = s.TH * THETA + BD * X.XH;
  const double ALI = s.TAL * THETA + BD * X.XAL / 3.0;
  const double SUM1 = 2.0 * (CAI + MGI) + 3.0 * ALI + KI + NAI + HYDI;
  double RATIO = (exchanger && SUM1 > 0.0) ? X.CEC * BD / SUM1 : 1.0;

  // An empty exchanger is first loaded from the solution in proportion to
  // the charge it holds; it never takes more than 99.99 % of a cation.
  if (exchanger && NN1 == 0 && no_exchangeable_cations) {
    RATIO = std::min(RATIO, 0.9999);
    X.XCA = 2.0 * RATIO * CAI / BD;
    s.TCA = (CAI - RATIO * CAI) / THETA;
    X.XMG = 2.0 * RATIO * MGI / BD;
    s.TMG = (MGI - RATIO * MGI) / THETA;
    X.XNA = RATIO * NAI / BD;
    s.TNA = (NAI - RATIO * NAI) / THETA;
    X.XK = RATIO * KI / BD;
    s.TK = (KI - RATIO * KI) / THETA;
    X.XAL = 3.0 * RATIO * ALI / BD;
    s.TAL = (ALI - RATIO * ALI) / THETA;
    X.XH = RATIO * HYDI / BD;
    s.TH = (HYDI - RATIO * HYDI) / THETA;
  }

  // At the first step of the year the balancing ion makes the node neutral.
  if (c.N1PRT == 0) {
    const double BALI =
        (X.XCA + X.XMG + X.XNA + X.XK + X.XAL + X.XH - X.CEC) * BD +
        (2.0 * (s.TCA + s.TMG - s.TCO3 - s.TSO4) + 3.0 * s.TAL + s.TNA + s.TK - s.TCL - TALK) *
            THETA;
    s.BALION = BALI / THETA;
  }

  // Provisional solids; the speciation dissolves what is undersaturated.
  // (No provisional calcite: the carbonate totals were cleared above and are
  // recomputed from PCO2 and pH.)
  double PPT = std::min(s.TCA, s.TSO4);
  s.CASO += PPT;
  s.TCA -= PPT;
  s.TSO4 -= PPT;
  PPT = std::min(s.TAL, s.TOH);
  s.ALOX += PPT;
  s.TAL -= PPT;

  L.ISS = 0.5 * (std::fabs(s.BALION) + s.TNA + s.TK + s.TCL + s.THCO3 +
                 4.0 * (s.TCA + s.TMG + s.TSO4 + s.TCO3) + 9.0 * s.TAL);
  L.kept = s;
  L.KC = c.K;
  L.sp = ChemSpecies{};
  L.PHHIGH = 10.0;
  L.PHLOW = 3.0;
  L.PH = (L.PHHIGH + L.PHLOW) / 2.0;
  L.log.clear();
}

// Everything after the pH bisection: EC (from ECII, without the factor
// 100), calibrated coefficients, changes of the solids, units back.
void chem2_finish(Chem2Lane& L, double ec) {
  ChemNode& c = *L.c;
  const ChemSolution& s = L.s;
  const ChemSpecies& sp = L.sp;
  const Exchanger& X = s.X;
  const double THETA = c.THETA;
  c.PH = L.PH;
  c.EC = ec * 100.0;

  // Calibration replaces the coefficients of Ca, Mg, Na and K among
  // themselves (K1..K6); those of Al and H stay as given.
  if (c.NN1 == 1) {
    for (int n = 1; n <= 6; ++n)
      c.K[n] = L.KC[n] * selectivity_activity_factor(n, sp.G1, sp.G2, sp.G3);
  }

  // Changes of the solids (mmol per litre of soil).
  c.DELGYP = (s.CASO - L.AGYP) * 1000.0 * THETA;
  c.DECALCITE = (s.CACO - L.ACALCITE) * 1000.0 * THETA;
  c.DELGIBB = (s.ALOX - L.AALOX) * 1000.0 * THETA;
  c.DELCO2 = ((s.CACO - L.ACALCITE) + (s.TCO3 + s.THCO3 - L.COI)) * 1000.0 * THETA;

  // Back to the caller's units.
  c.TCA = s.TCA * 1000.0;
  c.TMG = s.TMG * 1000.0;
  c.TNA = s.TNA * 1000.0;
  c.TK = s.TK * 1000.0;
  c.TAL = s.TAL * 1000.0;
  c.TSO4 = s.TSO4 * 1000.0;
  c.THCO3 = s.THCO3 * 1000.0;
  c.TCO3 = s.TCO3 * 1000.0;
  c.TCL = s.TCL * 1000.0;
  c.TH = s.TH * 1000.0;
  c.TOH = s.TOH * 1000.0;
  c.BALION = s.BALION * 1000.0;
  c.XAL = X.XAL * 1000.0;
  c.XH = X.XH * 1000.0;
  c.XCA = X.XCA * 1000.0;
  c.XMG = X.XMG * 1000.0;
  c.XNA = X.XNA * 1000.0;
  c.XK = X.XK * 1000.0;
  c.CEC = X.CEC * 1000.0;
  c.CASO = s.CASO / L.ADJGYP;
  c.CACO = s.CACO / L.ADJLIM;
  c.ALOX = s.ALOX / L.ADJGIB;
  c.ISS = L.ISS;

  c.SAR = (c.TCA + c.TMG > 0.0) ? c.TNA / std::sqrt(c.TCA + c.TMG) : 0.0;
  c.ESP = (c.CEC > 0.0) ? 100.0 * c.XNA / c.CEC : 0.0;
}

// CHEM2 of n <= kLanes compartments without its traces and messages (they
// are kept in the lanes for chem2_report). The compartments are independent,
// so the pH trials of all run side by side. Reads pm but changes nothing in
// it, so that groups of compartments can run on several threads at once.
void chem2_compute(ProcessModel& pm, Chem2Lane* lanes, int n) {
  EquilLane eq[kLanes];
  Chem2Lane* running[kLanes];
  int m = 0;
  for (int l = 0; l < n; ++l) {
    Chem2Lane& L = lanes[l];
    chem2_prepare(pm, L);
    if (!L.run) continue;
    const ChemNode& c = *L.c;
    EquilLane& E = eq[m];
    E = EquilLane{};
    E.s = &L.s;
    E.sp = &L.sp;
    E.K = &c.K;
    E.KC = &L.KC;
    E.PCO2 = c.PCO2;
    E.THETA = c.THETA;
    E.BD = c.BD;
    E.NN1 = c.NN1;
    E.ISS = &L.ISS;
    E.kv = L.kv.data();
    E.inv = &L.inv;
    E.log = &L.log;
    running[m++] = &L;
  }

  // pH by bisection on the charge of the speciated solution.
  for (int iter = 1; iter <= 10 && m > 0; ++iter) {
    for (int r = 0; r < m; ++r) {
      Chem2Lane& L = *running[r];
      L.s = L.kept;
      eq[r].PH = L.PH;
    }
    equil_lanes(pm, eq, m);
    for (int r = 0; r < m; ++r) {
      Chem2Lane& L = *running[r];
      const ChemSolution& s = L.s;
      const double CHGNEW = 2.0 * (s.TCA + s.TMG - s.TCO3 - s.TSO4) + 3.0 * s.TAL + s.TNA +
                            s.TK + s.TH - s.TCL - s.THCO3 - s.TOH - s.BALION;
      if (CHGNEW <= 0.0) L.PHHIGH = L.PH;
      if (CHGNEW >= 0.0) L.PHLOW = L.PH;
      L.PH = (L.PHHIGH + L.PHLOW) / 2.0;
    }
  }
  // The powers of the conductivities of all compartments at once.
  EcTerms terms[kLanes];
  double base[kEcTerms * kLanes], expo[kEcTerms * kLanes], powers[kEcTerms * kLanes];
  for (int r = 0; r < m; ++r) {
    ec_terms(running[r]->s, running[r]->sp, terms[r]);
    std::copy_n(terms[r].base, kEcTerms, base + kEcTerms * r);
    std::copy_n(terms[r].expo, kEcTerms, expo + kEcTerms * r);
  }
  pow_lanes(pm.link.SIMD, base, expo, powers, kEcTerms * m);
  for (int r = 0; r < m; ++r) chem2_finish(*running[r], ec_sum(terms[r], powers + kEcTerms * r));
}

// Traces and messages of CHEM2 of n compartments, in their order, as if each
// had been equilibrated in turn. Only the last 30 lines of the ring survive
// the report, so the lines before them only advance its counter. lane(l)
// is the lane of the l-th compartment.
template <class LaneAt>
void chem2_report(ProcessModel& pm, int n, LaneAt lane) {
  static const std::string enter = " Entering Chem2";
  static const std::string leave = " Leaving Chem2";
  static const std::string calcite_msg = "The soil solution is equilibrated with calcite";
  static const std::string gypsum_msg = "The soil solution is equilibrated with gypsum";
  auto solids_lines = [](const Chem2Lane& L) { return (L.calcitemsg ? 1 : 0) + (L.gypsummsg ? 1 : 0); };
  long later = 0;  // ring lines after the current one
  for (int l = 0; l < n; ++l)
    if (const Chem2Lane& L = lane(l); L.run) later += L.log.count + solids_lines(L);
  auto ring_line = [&pm, &later](const std::string& text) {
    --later;
    if (later >= ExchangeMessages::kRing)
      advance_ring(pm, 1);
    else
      WWWRITELN(pm, text);
  };
  for (int l = 0; l < n; ++l) {
    const Chem2Lane& L = lane(l);
    SINGLETRACEWRITELN(pm, enter);
    if (L.run) {
      later -= L.log.count;
      replay_exchange_messages(pm, L.log, later);
      pm.chem.CALCITEMSG = L.calcitemsg;
      pm.chem.GYPSUMMSG = L.gypsummsg;
      if (L.calcitemsg) ring_line(calcite_msg);
      if (L.gypsummsg) ring_line(gypsum_msg);
    }
    SINGLETRACEWRITELN(pm, leave);
  }
}

}  // namespace

// The compartments of one group in equilibration, one lane each. Every
// group's block starts on a page of its own: with the lanes of two groups at
// different offsets within their pages, the same equilibration ran up to
// 8 % slower in one group than in the other; at equal offsets every group
// runs as fast as the faster one.
struct alignas(4096) ChemGroupBlock {
  std::array<ChemNode, kLanes> c;
  std::array<Chem2Lane, kLanes> lanes;
};

// Compartments of a profile in equilibration, in blocks of a group each.
struct ChemWorkspace {
  std::vector<std::unique_ptr<ChemGroupBlock>> groups;
};

void EQUILCHM2(ProcessModel& pm, ChemSolution& s, ChemSpecies& sp, const Selectivity& K,
               Selectivity& KC, double PH, double PCO2, double THETA, double BD, int NN1,
               double& ISS) {
  PairInverses inv{};
  pair_inverses(pm.eqc.KVALUE, inv);
  EquilLane L;
  L.s = &s;
  L.sp = &sp;
  L.K = &K;
  L.KC = &KC;
  L.PH = PH;
  L.PCO2 = PCO2;
  L.THETA = THETA;
  L.BD = BD;
  L.NN1 = NN1;
  L.ISS = &ISS;
  L.kv = pm.eqc.KVALUE.data();
  L.inv = &inv;
  equil_lanes(pm, &L, 1);
}

void CHEM2(ProcessModel& pm, ChemNode& c, double /*SP1*/, double /*SP2*/, double TEMPERATURE) {
  Chem2Lane L;
  L.c = &c;
  L.TEMPERATURE = TEMPERATURE;
  ensure_constants_table(pm);
  chem2_compute(pm, &L, 1);
  ADAPTCONST(pm, TEMPERATURE);
  chem2_report(pm, 1, [&L](int) -> Chem2Lane& { return L; });
}

namespace {

// Exchangeable species of the exchanger fields: Ca, Mg, Na, K, H, Al.
void node_from(ProcessModel& pm, int i, const SPECIES_PROFILE& se, const SPECIES_PROFILE& xse,
               ChemNode& c) {
  for (const SpeciesField& m : CHEM_SOLUTION_FIELDS) c.*m.field = se[m.species][i];
  for (const SpeciesField& m : CHEM_EXCHANGE_FIELDS) c.*m.field = xse[m.species][i];
  c.BD = pm.soil.RHO[i];
  c.THETA = pm.water.W[i];
  for (int n = 1; n <= 15; ++n) c.K[n] = (pm.chem.*kSC[n])[i];
  c.NN1 = pm.chem.NN1;
  c.N1PRT = pm.frame.N1PRT;
  c.OSPOT = pm.chem.OSPOT[i];
  c.ISS = pm.chem.ISS[i];
}

void node_to(ProcessModel& pm, int i, const ChemNode& c, SPECIES_PROFILE& se, SPECIES_PROFILE& xse) {
  for (const SpeciesField& m : CHEM_SOLUTION_FIELDS) se[m.species][i] = c.*m.field;
  for (const SpeciesField& m : CHEM_EXCHANGE_FIELDS) xse[m.species][i] = c.*m.field;
  for (int n = 1; n <= 15; ++n) (pm.chem.*kSC[n])[i] = c.K[n];
  pm.chem.EC[i] = c.EC;
  pm.chem.SAR[i] = c.SAR;
  pm.chem.ESP[i] = c.ESP;
  pm.chem.OSPOT[i] = c.OSPOT;
  pm.weathering.WE.GIBBSITEPOOL[i] = c.ALOX;
  pm.chem.ISS[i] = c.ISS;
}

// The current arrays of node i as CHEM2 takes them.
void current_node_in(ProcessModel& pm, int i, ChemNode& c) {
  node_from(pm, i, pm.sol.SE, pm.sol.XSE, c);
  c.CACO = pm.chem.CALCITE[i];
  c.CASO = pm.chem.GYP[i];
  c.ALOX = pm.weathering.WE.GIBBSITEPOOL[i];
  c.PH = pm.chem.PH[i];
  c.EC = pm.chem.EC[i];
  c.SAR = pm.chem.SAR[i];
  c.ESP = pm.chem.ESP[i];
  c.CEC = pm.chem.CEC[i];
  c.PCO2 = pm.chem.PCO2[i];
}

void current_node_out(ProcessModel& pm, int i, const ChemNode& c) {
  node_to(pm, i, c, pm.sol.SE, pm.sol.XSE);
  pm.chem.CALCITE[i] = c.CACO;
  pm.chem.GYP[i] = c.CASO;
  pm.chem.PH[i] = c.PH;
  pm.chem.CEC[i] = c.CEC;
  // The changes add up until the daily balance books and clears them, so a
  // second equilibration before the booking loses nothing.
  pm.chem.DELGIBB[i] += c.DELGIBB;
  pm.chem.DELGYP[i] += c.DELGYP;
  pm.chem.DECALCITE[i] += c.DECALCITE;
  pm.chem.DELCO2[i] += c.DELCO2;
}

}  // namespace

void equilibrate_node(ProcessModel& pm, int i) {
  ChemNode c;
  current_node_in(pm, i, c);
  CHEM2(pm, c, pm.eqc.KVALUE[EQ_SP1], pm.eqc.KVALUE[EQ_SP2], pm.heat.TEM[i]);
  current_node_out(pm, i, c);
}

void equilibrate_nodes(ProcessModel& pm, int first, int last) {
  const int n = last - first + 1;
  if (n <= 0) return;
  if (!pm.chem.work) pm.chem.work = std::make_shared<ChemWorkspace>();
  ChemWorkspace& w = *pm.chem.work;
  ensure_constants_table(pm);
  // Groups of at most kLanes compartments, each on whichever thread takes
  // it; the results of a compartment do not depend on its group or thread.
  // The same number of groups for each thread, as even as they can be.
  WorkerPool& pool = worker_pool(pm);
  const int per_thread = (n + pool.threads() * kLanes - 1) / (pool.threads() * kLanes);
  const int size = (n + pool.threads() * per_thread - 1) / (pool.threads() * per_thread);
  const int groups = (n + size - 1) / size;
  while (static_cast<int>(w.groups.size()) < groups)
    w.groups.push_back(std::make_unique<ChemGroupBlock>());
  // The caller takes the first task at once, a worker a moment later (and
  // its inputs are still in the caller's cache); so the first task is the
  // deepest group, which costs most where the subsoil holds calcite without
  // CO2 in the soil air (solved compartment by compartment) and raises most
  // messages.
  pool.run(groups, [&](int task) {
    const int g = groups - 1 - task;
    const int l0 = g * size, m = std::min(size, n - l0);
    ChemGroupBlock& b = *w.groups[static_cast<size_t>(g)];
    // Each task reads its own compartments (the results go back in order,
    // after every task has ended).
    for (int k = 0; k < m; ++k) {
      b.c[k] = ChemNode{};
      current_node_in(pm, first + l0 + k, b.c[k]);
      b.lanes[k].c = &b.c[k];
      b.lanes[k].TEMPERATURE = pm.heat.TEM[first + l0 + k];
    }
    chem2_compute(pm, b.lanes.data(), m);
  });
  // The constants in use are those of the last compartment, as after
  // equilibrating each in turn.
  ADAPTCONST(pm, pm.heat.TEM[last]);
  chem2_report(pm, n, [&w, size](int l) -> Chem2Lane& {
    return w.groups[static_cast<size_t>(l / size)]->lanes[static_cast<size_t>(l % size)];
  });
  for (int l = 0; l < n; ++l)
    current_node_out(pm, first + l, w.groups[static_cast<size_t>(l / size)]->c[static_cast<size_t>(l % size)]);
}

void equilibrate_start_node(ProcessModel& pm, int i) {
  ChemNode c;
  node_from(pm, i, pm.sol.SEA, pm.sol.AXSE, c);
  c.CACO = pm.chem.CALCITEA[i];
  c.CASO = pm.chem.GYPA[i];
  c.ALOX = pm.weathering.WE.GIBBSITEPOOL[i];
  c.PH = pm.chem.APH[i];
  c.EC = pm.chem.EC[i];
  c.SAR = pm.chem.SAR[i];
  c.ESP = pm.chem.ESP[i];
  c.CEC = pm.chem.ACEC[i];
  c.PCO2 = pm.chem.APCO2[i];
  CHEM2(pm, c, pm.eqc.KVALUE[EQ_SP1], pm.eqc.KVALUE[EQ_SP2], pm.soil.ATEM[i]);
  node_to(pm, i, c, pm.sol.SEA, pm.sol.AXSE);
  pm.chem.CALCITEA[i] = c.CACO;
  pm.chem.GYPA[i] = c.CASO;
  pm.chem.APH[i] = c.PH;
  pm.chem.ACEC[i] = c.CEC;
  pm.chem.DELGIBB[i] = c.DELGIBB;
  pm.chem.DELGYP[i] = c.DELGYP;
  pm.chem.DECALCITE[i] = c.DECALCITE;
  pm.chem.DELCO2[i] = c.DELCO2;
}

double equilibrate_water(ProcessModel& pm, RMM& conc, double pco2, double temperature) {
  if (pm.frame.TYPECHEM != 2) return 7.0;
  ChemNode c;
  for (const SpeciesField& m : CHEM_SOLUTION_FIELDS) c.*m.field = conc[m.species];
  c.PH = 7.0;
  c.THETA = 1.0;  // the solution alone
  c.BD = 0.0;
  c.CEC = 0.0;
  c.PCO2 = pco2;
  c.NN1 = 0;
  c.N1PRT = 0;  // the water is made neutral by its balancing ion
  CHEM2(pm, c, pm.eqc.KVALUE[EQ_SP1], pm.eqc.KVALUE[EQ_SP2], temperature);
  for (const SpeciesField& m : CHEM_SOLUTION_FIELDS) conc[m.species] = c.*m.field;
  return c.PH;
}

}  // namespace kovalin
