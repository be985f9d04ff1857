// Process-model variables used only by chemical weathering of minerals.
#pragma once

#include "core/constants.h"

namespace kovalin {

struct WeatheringState {
  // Nodes skipped by the last WE_DAILY because they hold no mineral mass.
  int EMPTYNODES = 0;
};

}  // namespace kovalin
