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
  RLL E{}, F{};   // scratch of the tridiagonal elimination
  // Heat (loaded each year)
  RLL TEM{};
  std::array<RLL, 5> PART{};           // [1..4][node] volume fractions of the solids
  std::array<double, 6> ALAMO{};       // 1..5 thermal conductivities
  std::array<double, 4> GEOMQ{}, GEOMOS{}, GEOMOM{};  // 1..3 shape factors
  double DIFO = 0;
  // Yearly means
  double TEMPCOUNT = 0, TEMPCOUNTMONTH = 0;
  RLL TEMPGEM{};
  // Temperatures of the sub-layer nodes below the profile, 1..n from the
  // top, node n at the insulated far face (degC); set from TEM[KK] at the
  // first heat step of the year.
  std::array<double, MAX_DEEP_NODES + 1> DEEP{}, DEEP_OLD{}, DE{}, DF{};
  bool deep_set = false;  // DEEP holds the current year's values
};

}  // namespace kovalin
