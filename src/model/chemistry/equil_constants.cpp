#include "model/chemistry/equil_constants.h"

#include <cmath>

#include "core/numerics.h"

namespace kovalin {

void load_equilibrium_constants(ProcessModel& pm, const DATAREC& d) {
  for (int b = 1; b <= MAXK; ++b)
    for (int i = 0; i < KTABLE_SIZE; ++i) pm.eqc.KVALUETABLE[b][i] = d.KVALUETABLE[b][i];
  pm.eqc.TABLELOADED = true;
}

int equil_table_index(double T) {
  // Clamp before rounding so that any finite or infinite value maps to a
  // valid entry; NaN fails both comparisons and takes the lowest entry.
  if (!(T > KTABLE_TMIN)) return 0;
  if (T >= KTABLE_TMAX) return KTABLE_SIZE - 1;
  return static_cast<int>(round_even(T)) - KTABLE_TMIN;
}

void ADAPTCONST(ProcessModel& pm, double T) {
  EquilConstState& e = pm.eqc;
  if (!e.TABLELOADED && pm.link.DATAYEARIN) load_equilibrium_constants(pm, *pm.link.DATAYEARIN);
  const int t = equil_table_index(T);
  for (int b = 1; b <= MAXK; ++b) e.KVALUE[b] = e.KVALUETABLE[b][t];
  e.TCURRENT = t + KTABLE_TMIN;
  pm.chem.KSP = e.KVALUE[EQ_KSP];
}

}  // namespace kovalin
