// Process-model variables used only by clay migration. They live for one
// process-model year; the clay masses and exchangeable cations they change
// are handed back with the rest of the profile.
#pragma once

#include "core/constants.h"

namespace kovalin {

struct ClayState {
  RLL CLAYFRAC{};     // clay share of the mineral mass, CLAYM/(CLAYM+SILTM+SANDM) (-)
  RLL VOLPERCCLAY{};  // clay volume indicator of the compartment (%)
  RLL NEWRHO{};       // bulk density recomputed from the masses (kg/dm3)
  double CM_MMAX = 0; // maximum detachable clay content of the surface (kg/kg)
  double CM_MS = 0;   // current detachable clay content of the surface (kg/kg)
  double CM_AS = 0;   // detachable clay in the top 1 mm of the soil (g/m2)
  double POOLT = 0;   // clay in the top 1 mm of the first compartment (g/m2)
  double POOLB = 0;   // clay in the rest of the first compartment (g/m2)
  double CM_R = 0;    // rain intensity of the step: rate of the current application (mm/d)
  double CM_E = 0;    // kinetic energy of the rain (J/m2/mm)
  double CM_D = 0;    // clay detached in the step (g/m2)
  double CM_P = 0;    // clay replenished in the step (g/m2)
  double SC_REDFAC = 0;  // cover fraction by the litter layer (-)
  // Suspended clay (17) and its cations (18..23) filtered out of the moving
  // water in the step, per node, in the storage unit of the transport
  // (concentration x water content); deposited where filtered.
  SPECIES_PROFILE FILTERED{};
  // Cumulated over the year: clay that left through the profile bottom with
  // the suspension (kg/m2), and clay detached by splash (kg/m2).
  double LEACHED = 0, DETACHED = 0;
};

}  // namespace kovalin
