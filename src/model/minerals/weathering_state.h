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
  double RELCA = 0, RELMG = 0, RELNA = 0, RELK = 0, RELAL = 0;
  WEATHERINGREC WE;  // node numbering
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> MINDISPAR{};
  std::array<std::string, NRMINERALS + 1> MINNAMES{};
};

}  // namespace kovalin
