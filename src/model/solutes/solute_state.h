// Solutes of the profile, the year's broadcast applications and the mass
// balance of each species.
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

struct SoluteState {
  // Broadcast applications and cultivations
  int IFR = 0, FERNO = 0;
  std::array<int, MAXNOCHEMAPP + 2> DFER{}, INCOR{};
  std::array<RMM, MAXNOCHEMAPP + 2> FER{};                 // [application][species]
  std::array<int, MAXNOCULTIV + 1> DCULT{};
  std::array<double, MAXNOCULTIV + 1> CULTDEP{};
  RMM SFER{}, RUNOFF_LOAD{}, WRUNOFF_LOAD{}, CRUNOFF_LOAD{};
  // Solutes [species][node]
  SPECIES_PROFILE SE{}, SS{}, XSE{}, XSE_OC{}, XSE_CLAY{};
  SPECIES_PROFILE SEA{}, AXSE{}, AXSE_OC{}, AXSE_CLAY{};
  SPECIES_PROFILE DUSE{};  // solute uptake of the day
  // Mass balance per species
  RMM CRSE{}, CISE{}, CFER{}, CLSE{}, CUSE{}, DELSE{}, CMINER{}, BALSE{}, PDSE{},
      APDSE{}, LSE{};
  RMM CWEATH{};  // weathering release into the solution since the balance restart (mmol/m2)
  double PPTS1 = 0, PPTS6 = 0, PPTS8 = 0, PPTS12 = 0, SOLS1 = 0, SOLS6 = 0,
         SOLS8 = 0, SOLS12 = 0, CDCO2 = 0;
};

}  // namespace kovalin
