// A hand-built process model for the chemistry tests, with the equilibrium
// constants set to their 25 °C values at every temperature of the table.
#pragma once

#include <cmath>
#include <memory>

#include "model/chemistry/equil_constants.h"
#include "model/process_model.h"

namespace kovalin::test {

// log10 of the constants at 25 °C, in the form the chemistry uses them:
// ion pairs as dissociation constants ([cation][ligand]/[pair]), the
// hydrolysis of Al3+ and the gibbsite solubility written with H+.
// Consensus values of the standard aqueous-geochemistry tables (textbook
// compilations of 25 °C log K for the carbonate system, the major-ion pairs,
// calcite, gypsum, gibbsite and Al hydrolysis). The constants 22..33 are not
// used by the equilibrium and are set to 1.
inline void set_constants_25C(ProcessModel& pm) {
  std::array<double, MAXK + 1> logk{};
  logk.fill(0.0);
  logk[EQ_KH] = -1.468;   // CO2(g) -> H2CO3*
  logk[EQ_KW] = -14.0;
  logk[EQ_KA1] = -6.352;
  logk[EQ_KA2] = -10.329;
  logk[EQ_KD1] = -3.224;  // CaCO3°
  logk[EQ_KD2] = -1.106;  // CaHCO3+
  logk[EQ_KD3] = -1.22;   // CaOH+ (as Ca2+ + OH-)
  logk[EQ_KD4] = -2.30;   // CaSO4°
  logk[EQ_KD5] = -2.98;   // MgCO3°
  logk[EQ_KD6] = -1.07;   // MgHCO3+
  logk[EQ_KD7] = -2.56;   // MgOH+ (as Mg2+ + OH-)
  logk[EQ_KD8] = -2.37;   // MgSO4°
  logk[EQ_KD9] = -0.70;   // NaSO4-
  logk[EQ_KD10] = -1.27;  // NaCO3-
  logk[EQ_KD11] = -0.85;  // KSO4-
  logk[EQ_SP1] = -4.58;   // gypsum
  logk[EQ_SP2] = -8.48;   // calcite
  logk[EQ_KSP] = 8.11;    // gibbsite + 3 H+ = Al3+ + 3 H2O
  logk[EQ_KAL1] = -5.00;  // Al3+ + H2O = AlOH2+ + H+
  logk[EQ_KAL2] = -10.1;  // Al(OH)2+
  logk[EQ_KAL4] = -22.7;  // Al(OH)4-
  for (int b = 1; b <= MAXK; ++b)
    pm.eqc.KVALUETABLE[b].fill(std::pow(10.0, logk[b]));
  pm.eqc.TABLELOADED = true;
  ADAPTCONST(pm, 25.0);
}

inline std::unique_ptr<ProcessModel> chemistry_model(double dlz = 100.0) {
  auto pm = std::make_unique<ProcessModel>();
  pm->frame.DLZ = dlz;
  pm->frame.TYPECHEM = 2;
  set_constants_25C(*pm);
  return pm;
}

}  // namespace kovalin::test
