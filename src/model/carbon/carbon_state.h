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
  SPECIES_PROFILE CHEMDPMPOOL{}, CHEMRPMPOOL{}, CHEMBIOPOOL{}, CHEMHUMPOOL{},
      CHEMIOMPOOL{}, CHEMCO2POOL{};
  int MAXROOTCOMP = 0;
  RLL DAILYCO2POOLINCREASE{}, DOC{};
};

}  // namespace kovalin
