// Process-model state of chemical weathering of minerals.
#pragma once

#include "model/datarec.h"
#include <string>
#include <array>
#include "core/constants.h"

namespace kovalin {

struct WeatheringState {
  // Nodes skipped by the last WE_DAILY because they hold no mineral mass.
  int EMPTYNODES = 0;
  // Relative uptake ratios of Ca, Mg, Na, K and Al by the vegetation of the
  // year (-), set with the vegetation type.
  double RELCA = 0, RELMG = 0, RELNA = 0, RELK = 0, RELAL = 0;
  WEATHERINGREC WE;  // mineral and element pools of each node (node numbering)
  // Dissolution parameters in use [parameter 1..NRPARAMS][mineral 1..NRMINERALS]
  // (from the driver's MINDISPAR_IN_USE at the start of the year).
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> MINDISPAR{};
  std::array<std::string, NRMINERALS + 1> MINNAMES{};  // mineral names [mineral 1..NRMINERALS]
};

}  // namespace kovalin
