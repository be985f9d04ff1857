// Process-model state of the soil-solution chemistry and exchange of each node.
#pragma once

#include <array>
#include <memory>

#include "core/constants.h"

namespace kovalin {

// Scratch of the profile equilibration (defined with the chemistry).
struct ChemWorkspace;

struct ChemState {
  // Solute taken up by plants from each node in the current step
  // (concentration x water content) [species][node].
  SPECIES_PROFILE USE{};
  // Net source of the step: mineralisation release minus plant uptake [species][node].
  SPECIES_PROFILE CSINK{};
  // Amount (mmol/m2) that passed the top of summary segment j = 1..4 since the
  // last summary line: FSE[species][j].
  std::array<std::array<double, 5>, MAXCHEM + 1> FSE{};
  // Amount of each species in the mixing cell below the profile (mmol/m2).
  RMM CMASS{};
  // Ionic strength (mol/L) at the end of the last equilibration of each node.
  RLL ISS{};
  // Set when calcite alone sets the carbonate (no CO2 in the soil air) or
  // gypsum alone the sulfate of a solution; the equilibration then records
  // the fact in the ring of the last log lines.
  bool CALCITEMSG = false, GYPSUMMSG = false;
  // The bisection messages of the exchange go to the log the first time in
  // a year (they can repeat in every pass of every equilibration); the ring
  // of the last log lines gets every one.
  bool RTBISLOGGED1 = false, RTBISLOGGED2 = false;
  // Chemistry per node
  RLL PH{}, PCO2{}, CEC{}, CEC_OC{}, CEC_CLAY{}, CALCITE{}, GYP{}, EC{}, SAR{}, ESP{}, SALT{};
  RLL SC1{}, SC2{}, SC3{}, SC4{}, SC5{}, SC6{}, SC7{}, SC8{}, SC9{}, SC10{}, SC11{},
      SC12{}, SC13{}, SC14{}, SC15{};
  RLL DELGYP{}, DECALCITE{}, DELGIBB{}, DELCO2{}, OSPOT{};
  RLL APH{}, APCO2{}, ACEC{}, ACEC_OC{}, ACEC_CLAY{}, CALCITEA{}, GYPA{};
  RLL ALKALINITY{}, BS{}, CO3{}, HCO3{}, DISSOLVEDCATEQ{}, PHLAB{};
  std::array<int, MAXCHEM + 1> VAL{};
  int NN1 = 0;
  double VOLUME = 0;
  double KSP = 0;  // gibbsite solubility product as last adapted to a temperature
  // Working space of the compartments equilibrated side by side, made at the
  // first equilibration of the year.
  std::shared_ptr<ChemWorkspace> work;
};

}  // namespace kovalin
