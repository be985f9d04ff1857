// Solutes of the profile, the year's broadcast applications and the mass
// balance of each species.
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

struct SoluteState {
  // Broadcast applications and cultivations
  int IFR = 0;    // number of broadcast (fertiliser or chemical) applications of the year
  int FERNO = 0;  // index of the next broadcast application
  std::array<int, MAXNOCHEMAPP + 2> DFER{};   // day of each application [application]
  std::array<int, MAXNOCHEMAPP + 2> INCOR{};  // top compartments it is mixed into (0: left on the surface)
  std::array<RMM, MAXNOCHEMAPP + 2> FER{};    // amount applied [application][species] (mol/m2)
  std::array<int, MAXNOCULTIV + 1> DCULT{};         // day of each cultivation [cultivation] (carried)
  std::array<double, MAXNOCULTIV + 1> CULTDEP{};    // depth of each cultivation (mm) (carried)
  // [species] (mmol/m2)
  RMM SFER{};          // solutes on the soil surface, not yet carried in by infiltrating water
  RMM RUNOFF_LOAD{};   // surface solutes lost with runoff at the last end of an application
  RMM WRUNOFF_LOAD{};  // the same since the last summary line
  RMM CRUNOFF_LOAD{};  // the same since the last balance restart
  // Solutes [species][node]
  SPECIES_PROFILE SE{};  // concentration in solution at the end of the step (mmol/L)
  SPECIES_PROFILE SS{};  // at the start of the step; SS[s][1] that of the water entering at the surface (mmol/L)
  SPECIES_PROFILE XSE{};       // exchangeable amount (meq/kg)
  SPECIES_PROFILE XSE_OC{};    // part of XSE held by organic carbon (meq/kg)
  SPECIES_PROFILE XSE_CLAY{};  // part of XSE held by clay (meq/kg)
  SPECIES_PROFILE SEA{};        // SE at the start of the year (mmol/L)
  SPECIES_PROFILE AXSE{};       // XSE at the start of the year (meq/kg)
  SPECIES_PROFILE AXSE_OC{};    // XSE_OC at the start of the year (meq/kg)
  SPECIES_PROFILE AXSE_CLAY{};  // XSE_CLAY at the start of the year (meq/kg)
  SPECIES_PROFILE DUSE{};  // plant uptake of the day (concentration x water content, as USE)
  // Mass balance per species [species] (mmol/m2), since the last balance restart
  RMM CRSE{};    // added with rain
  RMM CISE{};    // added with irrigation
  RMM CFER{};    // added with broadcast applications
  RMM CLSE{};    // left through the profile bottom
  RMM CUSE{};    // taken up by plants (concentration x water content; x VOLUME gives mmol/m2)
  RMM DELSE{};   // change of the profile amount, PDSE - APDSE
  RMM CMINER{};  // released by mineralisation (as CUSE)
  RMM BALSE{};   // balance error
  RMM PDSE{};    // amount in the profile now (solution, exchange and surface)
  RMM APDSE{};   // amount in the profile at the restart
  RMM LSE{};     // left through the profile bottom in the step (negative: entered from below)
  RMM CWEATH{};  // weathering release into the solution since the balance restart (mmol/m2)
  // Precipitated (PPTS) and dissolved (SOLS) since the balance restart (mmol/m2):
  // Ca of calcite and gypsum (1), SO4 of gypsum (6), CO3 of calcite (8),
  // Al of gibbsite (12); CDCO2: CO2 exchanged with the soil air
  double PPTS1 = 0, PPTS6 = 0, PPTS8 = 0, PPTS12 = 0, SOLS1 = 0, SOLS6 = 0,
         SOLS8 = 0, SOLS12 = 0, CDCO2 = 0;
};

}  // namespace kovalin
