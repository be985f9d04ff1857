#include "model/minerals/weathering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/dmath.h"
#include "core/file_replace.h"
#include "core/textio.h"
#include "model/powers.h"
#include "model/year_files/weathering_year_files.h"

namespace kovalin {

namespace {

// Trace texts (kept as strings so that tracing a day allocates nothing).
const std::string TRACE_ENTER_DAILY = " Entering WE_Daily";
const std::string TRACE_LEAVE_DAILY = " Leaving WE_Daily";

constexpr double SECONDS_PER_DAY = 60.0 * 60.0 * 24.0;

// Release coefficients of a user-defined mineral: the composition (1..12 =
// O, Al, Ca, Mg, K, Na, Fe, Si, H, Cl, C, S) with negative values taken as 0.
void user_release(const std::array<double, 13>& comp, double out[NELEMENTS]) {
  for (int e = 0; e < NELEMENTS; ++e) out[e] = std::max(comp[COMPOSITION_INDEX[e]], 0.0);
}

// Adds `mol` of a species to the solution of node i (mmol/L) and books it
// as weathering release (mmol/m2).
void add_to_solution(ProcessModel& pm, int species, int i, double mol) {
  if (mol == 0) return;
  const double water = pm.water.W[i] * pm.frame.DLZ;  // L/m2
  pm.sol.SE[species][i] = (pm.sol.SE[species][i] * water + 1000 * mol) / water;
  pm.sol.CWEATH[species] += 1000 * mol;
}

}  // namespace

double mineral_molar_mass(const ProcessModel& pm, int m) {
  if (m == MIN_AMORPHITE) return pm.link.RFMAMORPHITE;
  if (m == MIN_OTHERITE) return pm.link.RFMOTHERITE;
  return MINERAL_MOLAR_MASS[m];
}

void WE_INIT(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering WE_Init");
  WEATHERINGREC& we = pm.weathering.WE;
  const int KK = pm.KK;
  read_weathering_year_file(pm.link.dir / pm.link.FILEWE, pm);
  for (int k : {1, KK}) {
    if (k < 1 || k > MAXLAYERS) continue;
    we.GIBBSITEPOOL[k] = we.WE_CAPOOL[k] = we.WE_MGPOOL[k] = we.WE_KPOOL[k] = we.WE_NAPOOL[k] =
        we.WE_SIPOOL[k] = we.WE_FEPOOL[k] = we.WE_ALPOOL[k] = we.WE_FEPEDOGENIC[k] =
            we.WE_SIPEDOGENIC[k] = 0;
  }
  pm.weathering.MINDISPAR = pm.link.MINDISPAR_IN_USE;
  for (int m = 1; m <= NRMINERALS; ++m) pm.weathering.MINNAMES[m] = MINERAL_NAMES[m];
  SINGLETRACEWRITELN(pm, " Leaving WE_Init");
}

void WE_DAILY(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, TRACE_ENTER_DAILY);
  WEATHERINGREC& we = pm.weathering.WE;
  const int KK = pm.KK;
  const double T = pm.frame.DLZ / 1000;

  // Release coefficients and molar masses are the same for every node.
  double nu[NRMINERALS + 1][NELEMENTS];
  double molar[NRMINERALS + 1];
  bool present[NRMINERALS + 1];
  for (int m = 1; m <= NRMINERALS; ++m) {
    for (int e = 0; e < NELEMENTS; ++e) nu[m][e] = m <= MIN_FAYALITE ? MINERAL_STOICHIOMETRY[m][e] : 0.0;
    molar[m] = mineral_molar_mass(pm, m);
    present[m] = molar[m] > 0;
  }
  nu[MIN_HORNBLENDE][EL_AL] = 0;  // hornblende's aluminium is not released
  user_release(pm.link.AMORP, nu[MIN_AMORPHITE]);
  user_release(pm.link.OTHER, nu[MIN_OTHERITE]);

  // The activities of H+ and OH-, and the acid and base terms of each
  // mineral's rate, of every node at once (the same bits as node by node;
  // nodes that rest today are computed too and left unused).
  const int i0 = 2, n = KK - 2;
  const SimdLevel level = pm.link.SIMD;
  const std::size_t stride = MAXLAYERS + 2;
  std::array<double, MAXLAYERS + 2> ten, x, y, td, aH, aOH;
  std::vector<double> terms(4 * (NRMINERALS + 1) * stride);
  auto term = [&](int kind, int m) { return terms.data() + (kind * (NRMINERALS + 1) + m) * stride; };
  if (n > 0) {
    for (int i = i0; i < i0 + n; ++i) {
      ten[i] = 10.0;
      x[i] = -pm.chem.PH[i];
      y[i] = -(14 - pm.chem.PH[i]);
      td[i] = 1 / T_CONST - 1 / (pm.heat.TEM[i] + 273.15);
    }
    pow_lanes(level, &ten[i0], &x[i0], &aH[i0], n);
    pow_lanes(level, &ten[i0], &y[i0], &aOH[i0], n);
    for (int m = 1; m <= NRMINERALS; ++m) {
      if (!present[m]) continue;
      const auto& par = pm.weathering.MINDISPAR;
      for (int side = 0; side < 2; ++side) {
        if (par[side == 0 ? 1 : 4][m] == 0) continue;
        const double order = par[side == 0 ? 3 : 6][m], energy = par[side == 0 ? 2 : 5][m];
        for (int i = i0; i < i0 + n; ++i) x[i] = order, y[i] = energy / R * td[i];
        pow_lanes(level, side == 0 ? &aH[i0] : &aOH[i0], &x[i0], term(2 * side, m) + i0, n);
        exp_lanes(level, &y[i0], term(2 * side + 1, m) + i0, n);
      }
    }
  }

  pm.weathering.EMPTYNODES = 0;
  for (int i = 2; i <= KK - 1; ++i) {
    // Mass fractions of the minerals. A node without mineral mass, or
    // without fine earth to give the minerals a surface, does not weather.
    double masstot = 0;
    for (int m = 1; m <= NRMINERALS; ++m) masstot += we.MINPOOLS[m][i];
    const double s = pm.soil.CLAYM[i] + pm.soil.SILTM[i] + pm.soil.SANDM[i];
    if (!(masstot > 0) || !(s > 0)) {
      ++pm.weathering.EMPTYNODES;
      continue;
    }
    // Dissolution needs a solution to take the release: a dry node rests.
    if (!(pm.water.W[i] > 0)) continue;

    // Specific surface of the fine earth (m2/g).
    const double ATOT =
        0.3 * (pm.soil.FINESANDM[i] / s) + 2.2 * (pm.soil.SILTM[i] / s) + 8.0 * (pm.soil.CLAYM[i] / s);

    // Moles dissolved today per mineral.
    double loss[NRMINERALS + 1];
    double release[NELEMENTS] = {0, 0, 0, 0, 0, 0, 0};
    for (int m = 1; m <= NRMINERALS; ++m) {
      loss[m] = 0;
      if (!present[m]) continue;
      const double N = we.MINPOOLS[m][i] / molar[m] * 1000;
      const double f = we.MINPOOLS[m][i] / masstot;
      const double A = f * ATOT * molar[m];
      const double kH25 = pm.weathering.MINDISPAR[1][m], kOH25 = pm.weathering.MINDISPAR[4][m];
      double rate = 0;
      // Acid and base terms: activity^order * k25 * exp(Ea / R * (1/T25 - 1/T)).
      if (kH25 != 0) rate += term(0, m)[i] * kH25 * term(1, m)[i];
      if (kOH25 != 0) rate += term(2, m)[i] * kOH25 * term(3, m)[i];
      loss[m] = A * rate * N * SECONDS_PER_DAY * T;
      // Element release, mol per day.
      for (int e = 0; e < NELEMENTS; ++e) release[e] += nu[m][e] * loss[m];
    }

    // Cations into the solution; Si and Fe into the pedogenic pools.
    add_to_solution(pm, SP_CA, i, release[EL_CA]);
    we.WE_CAPOOL[i] -= release[EL_CA];
    add_to_solution(pm, SP_MG, i, release[EL_MG]);
    we.WE_MGPOOL[i] -= release[EL_MG];
    add_to_solution(pm, SP_K, i, release[EL_K]);
    we.WE_KPOOL[i] -= release[EL_K];
    add_to_solution(pm, SP_NA, i, release[EL_NA]);
    we.WE_NAPOOL[i] -= release[EL_NA];
    we.WE_SIPOOL[i] -= release[EL_SI];
    we.WE_SIPEDOGENIC[i] += release[EL_SI];
    we.WE_FEPOOL[i] -= release[EL_FE];
    we.WE_FEPEDOGENIC[i] += release[EL_FE];
    // Aluminium above gibbsite saturation precipitates as gibbsite.
    add_to_solution(pm, SP_AL, i, release[EL_AL]);
    const double limit = 1000 * pm.chem.KSP * aH[i] * aH[i] * aH[i];  // mmol/L
    if (pm.sol.SE[SP_AL][i] > limit) {
      const double formed = (pm.sol.SE[SP_AL][i] - limit) * pm.water.W[i] * pm.frame.DLZ / 1000;  // mol/m2
      we.GIBBSITEPOOL[i] += formed;
      pm.sol.CWEATH[SP_AL] -= 1000 * formed;
      pm.sol.SE[SP_AL][i] = limit;
    }
    we.WE_ALPOOL[i] -= release[EL_AL];

    // Remaining mineral mass.
    for (int m = 1; m <= NRMINERALS; ++m) {
      if (!present[m] || loss[m] == 0) continue;  // untouched minerals keep their mass exactly
      const double N = we.MINPOOLS[m][i] / molar[m] * 1000 - loss[m];
      we.MINPOOLS[m][i] = N * molar[m] / 1000;
    }
  }
  SINGLETRACEWRITELN(pm, TRACE_LEAVE_DAILY);
}

void WE_EXIT(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, "Entering WriteDataWE");
  write_weathering_result_file(pm.link.dir / (pm.link.FILEWE + ".out"), pm);
  SINGLETRACEWRITELN(pm, " Leaving WE_Exit");
}

}  // namespace kovalin
