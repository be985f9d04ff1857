// Process-model state of carbon turnover: the pools and their chemical pools.
#pragma once

#include "model/datarec.h"
#include <array>
#include <string>

#include "core/constants.h"

namespace kovalin {

struct CarbonState {
  std::string RCNAME;  // the year's carbon-turnover file; the result file is RCNAME + ".out"
  // Carbon and minerals (process-model copies)
  ROTHCREC ROTHC;  // node numbering; PCO2 is the soil-air CO2 of the carbon turnover (PCO2_R)
  // Species bound in the organic pools DPM, RPM, BIO, HUM and IOM [species
  // 1..16][node] (mmol per litre of soil, the unit of the solute sink);
  // CHEMCO2POOL is not a stock but the release by decomposition of the
  // current day, returned to the solution at CHEMCO2POOL x DELT a step.
  SPECIES_PROFILE CHEMDPMPOOL{}, CHEMRPMPOOL{}, CHEMBIOPOOL{}, CHEMHUMPOOL{},
      CHEMIOMPOOL{}, CHEMCO2POOL{};
  int MAXROOTCOMP = 0;  // deepest soil compartment with roots
  RLL DAILYCO2POOLINCREASE{};  // carbon respired in each node on the current day (t C/ha, >= 0)
  RLL DOC{};  // dissolved organic carbon of each node from the microbial biomass (DOCPERC x RHO x DLZ / 10)
};

}  // namespace kovalin
