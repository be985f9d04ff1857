// Process-model state of heat flow: temperatures and thermal properties.
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

// The soil below the profile: a layer of DEEP_LAYER_CM whose far face carries
// no heat, of the last compartment's soil, divided into at most
// MAX_DEEP_NODES sub-layers.
inline constexpr double DEEP_LAYER_CM = 200.0;
inline constexpr int MAX_DEEP_NODES = 20;

struct HeatState {
  RLL TEM_OLD{};  // node temperatures before the last heat step (degC)
  RLL LAMBDA{};   // thermal conductivity between node j-1 and j of the last step (cal/(cm d K))
  RLL CAP{};      // volumetric heat capacity at node j of the last step (cal/(cm3 K))
  RLL E{}, F{};   // scratch of the tridiagonal elimination (T[j] = F[j] - E[j] T[j+1]) [node]
  // Heat (loaded each year)
  RLL TEM{};  // soil temperature of each node; node 1 the surface (degC)
  // Volume fractions of the solids and air [1 sand and silt, 2 clay,
  // 3 organic matter, 4 air][node] (-)
  std::array<RLL, 5> PART{};
  // Thermal conductivities 1..5 of sand and silt (quartz), other minerals,
  // organic matter, water and air (cal/(cm s K))
  std::array<double, 6> ALAMO{};
  // De Vries shape factors 1..3 of the grains of quartz (GEOMQ), other
  // minerals (GEOMOS) and organic matter (GEOMOM) (-)
  std::array<double, 4> GEOMQ{}, GEOMOS{}, GEOMOM{};
  double DIFO = 0;  // diffusion coefficient of solutes in free water (mm2/d), used by solute transport
  // Yearly means
  double TEMPCOUNT = 0;       // heat steps summed into TEMPGEM this year
  double TEMPCOUNTMONTH = 0;  // heat steps of the year counted for monthly means (not read)
  RLL TEMPGEM{};              // node temperatures summed over the heat steps; the yearly mean when handed back (degC)
  // Temperatures of the sub-layer nodes below the profile, 1..n from the
  // top, node n at the insulated far face (degC); set from TEM[KK] at the
  // first heat step of the year. DEEP_OLD: before the last step; DE, DF:
  // scratch of their elimination.
  std::array<double, MAX_DEEP_NODES + 1> DEEP{}, DEEP_OLD{}, DE{}, DF{};
  bool deep_set = false;  // DEEP holds the current year's values
};

}  // namespace kovalin
