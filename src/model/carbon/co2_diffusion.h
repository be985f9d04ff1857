// Soil-air CO2: daily production from the carbon respired in each node and
// explicit diffusion through the air-filled pores over 24 hours.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// One day of CO2 diffusion on pm.carbon.ROTHC.PCO2 (the carbon record's pCO2 in
// bar), nodes 2..KK-1; node 1 is held at the atmospheric value.
void CO2_DIFFUSION(ProcessModel& pm);

// Integrates one day (24 h) with the fixed step DT (hours) starting from
// CALCPCO2. DS: diffusion coefficients, P: sources. CALCPCO2 receives the
// end state only when every value stayed within 0..1 bar (STABLE true).
void CO2_DIFF_EQ(ProcessModel& pm, const RLL& DS, const RLL& P, RLL& CALCPCO2,
                 double DT, bool& STABLE);

// Carbon (ton C/ha) of CO2 dissolved in a pore volume: P partial pressure
// (bar), KH Henry's constant (bar L/mol), PORES pore volume per area (L/m2).
// When `log` is given its single trace text is set on entry and exit.
double PCO2_TO_TONHA(double P, double KH, double PORES, MessageLog* log = nullptr);

}  // namespace kovalin
