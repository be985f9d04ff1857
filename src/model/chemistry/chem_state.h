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
  // Chemistry per node [node]
  RLL PH{};        // pH of the soil solution (-)
  RLL PCO2{};      // CO2 partial pressure of the soil air (bar)
  RLL CEC{};       // cation-exchange capacity (meq/kg)
  RLL CEC_OC{};    // part of CEC held by organic carbon (meq/kg)
  RLL CEC_CLAY{};  // part of CEC held by clay (meq/kg)
  RLL CALCITE{};   // calcite (mmol per litre of soil)
  RLL GYP{};       // gypsum (mmol per litre of soil)
  RLL EC{};        // electrical conductivity of the solution (100 x dS/m)
  RLL SAR{};       // sodium adsorption ratio ((mmol/L)^0.5)
  RLL ESP{};       // exchangeable sodium percentage (%)
  RLL SALT{};      // total dissolved ions in equivalents (meq/L)
  // Selectivity coefficients K1C..K15C of the exchange pairs Ca-Mg, Na-Ca,
  // K-Ca, K-Mg, Na-Mg, Na-K, Al-Ca, H-Ca, Al-Mg, Al-K, Al-Na, H-Mg, H-K,
  // H-Na, H-Al (-)
  RLL SC1{}, SC2{}, SC3{}, SC4{}, SC5{}, SC6{}, SC7{}, SC8{}, SC9{}, SC10{}, SC11{},
      SC12{}, SC13{}, SC14{}, SC15{};
  // Precipitated (positive) or dissolved in the last equilibration (mmol
  // per litre of soil): gypsum, calcite, gibbsite, and CO2 taken from the soil air
  RLL DELGYP{}, DECALCITE{}, DELGIBB{}, DELCO2{};
  RLL OSPOT{};  // osmotic potential (mm); not computed, kept 0
  // Start values of the year (as the current values above)
  RLL APH{}, APCO2{}, ACEC{}, ACEC_OC{}, ACEC_CLAY{}, CALCITEA{}, GYPA{};
  // Not used by the model (the hand-back computes the record's alkalinity,
  // base saturation, CO3, HCO3 and dissolved cations from the solution).
  RLL ALKALINITY{}, BS{}, CO3{}, HCO3{}, DISSOLVEDCATEQ{};
  RLL PHLAB{};  // laboratory pH (-)
  std::array<int, MAXCHEM + 1> VAL{};  // valence of each species [species]
  int NN1 = 0;  // selectivity coefficients: 0 as given, 1 calculated from the solution, 2 exchange calculated
  double VOLUME = 0;  // litres of one compartment over 1 m2 per unit water content, DLZ x 1 (L)
  double KSP = 0;  // gibbsite solubility product as last adapted to a temperature
  // Working space of the compartments equilibrated side by side, made at the
  // first equilibration of the year.
  std::shared_ptr<ChemWorkspace> work;
};

}  // namespace kovalin
