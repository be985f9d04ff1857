// Process-model variables used only by weather, evapotranspiration, root uptake, growth and irrigation.
#pragma once

#include <optional>

#include "core/constants.h"
#include "core/textio.h"

namespace kovalin {

struct PlantState {
  double DLYPAN = 0;  // pan evaporation of the day (mm/day)
  double PEVAP = 0;   // potential soil evaporation of the current step (mm)
  RLL RLEN{};         // root length per node of the last root growth (relative units)
  // Irrigation criteria file ("FILE0.SCH"), held open from the loader's read of
  // the criteria settings until READIRRC has read the event list after them.
  std::optional<TextReader> F40;
};

}  // namespace kovalin
