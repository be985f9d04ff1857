// Equilibrium constants as the process model uses them: the table of every
// constant for each whole degree from -10 to 40 °C (copied from the run's
// record at the start of a year) and the values picked from it for the
// temperature of the compartment being equilibrated (ADAPTCONST).
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

// Index b = 1..33 of each constant, in the order of the constants file and of
// KNAMES; the label each constant carries in that file is given alongside.
enum EquilConst : int {
  EQ_KH = 1,   // "KH  Henrys law constant for CO2"
  EQ_KW,       // "KW  Stability constant of water"
  EQ_KA1,      // "KA1 First dissociation constant of H2CO3"
  EQ_KA2,      // "KA2 Second dissociation constant of H2CO3"
  EQ_KD1,      // "KD1 Stability constant of CaCO3"
  EQ_KD2,      // "KD2 Stability constant of CaHCO3+"
  EQ_KD3,      // "KD3 Stability constant of CaOH+"
  EQ_KD4,      // "KD4 Stability constant of CaSO4"
  EQ_KD5,      // "KD5 Stability constant of MgCO3"
  EQ_KD6,      // "KD6 Stability constant of MgHCO3+"
  EQ_KD7,      // "KD7 Stability constant of MgOH+"
  EQ_KD8,      // "KD8 Stability constant of MgSO4"
  EQ_KD9,      // "KD9 Stability constant of NaSO4-"
  EQ_KD10,     // "KD10 Stability constant of NaCO3-"
  EQ_KD11,     // "KD11 Stability constant of KSO4-"
  EQ_SP1,      // "SP1 Solubility product of gypsum"
  EQ_SP2,      // "SP2 Solubility product of calcite"
  EQ_KSP,      // "KSP Solubility product of Gibbsite"
  EQ_KAL1,     // "KAl1 Stability constant AlOH_2p"
  EQ_KAL2,     // "KAl2 Stability constant AlOH2_p"
  EQ_KAL4,     // "KAl4 Stability constant AlOH4_m "
  EQ_KF1,      // "Kf1 Stability constant AlF_2p"
  EQ_KF2,      // "Kf2 Stability constant AlF2_p"
  EQ_KF3,      // "Kf3 Stability constant AlF3"
  EQ_KF4,      // "Kf4 Stability constant AlF4_m"
  EQ_KF5,      // "Kf5 Stability constant AlF5_2m"
  EQ_KO1,      // "Ko1 Stability constant AlOrg"
  EQ_KO2,      // "Ko2 Stability constant AlHOrg_p"
  EQ_KG1,      // "Kg1 Stability constant H2Org_m"
  EQ_KG2,      // "Kg2 Stability constant HOrg_2m"
  EQ_KG3,      // "Kg3 Stability constant Org_3m"
  EQ_KHF,      // "KHF Dissociation constant HF"
  EQ_KCAF      // "KCaF Solubility product of CaF2"
};

// Temperature range of the table (°C, whole degrees); entry T is at index
// T - KTABLE_TMIN.
constexpr int KTABLE_TMIN = -10;
constexpr int KTABLE_TMAX = 40;
constexpr int KTABLE_SIZE = KTABLE_TMAX - KTABLE_TMIN + 1;  // 51
using KTABLE = std::array<std::array<double, KTABLE_SIZE>, MAXK + 1>;  // [b][T + 10]

struct EquilConstState {
  // Values in use, b = 1..33 (index with EquilConst: KVALUE[EQ_KA1]), as set
  // by the last ADAPTCONST: the table entry of the temperature rounded to a
  // whole degree (halves to even) and limited to -10..40 °C. Thermodynamic
  // constants at that temperature, in the units of the constants file.
  std::array<double, MAXK + 1> KVALUE{};
  // Temperature (whole °C, -10..40) of the values in KVALUE.
  int TCURRENT = 25;
  // KVALUETABLE[b][T + 10]: constant b at T °C, T = -10..40 (van 't Hoff
  // from its 25 °C value and reaction enthalpy).
  KTABLE KVALUETABLE{};
  // True once KVALUETABLE holds the run's table (load_equilibrium_constants).
  // ADAPTCONST loads it from the year's record (link.DATAYEARIN) when not.
  bool TABLELOADED = false;
};

}  // namespace kovalin
