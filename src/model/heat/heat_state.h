// Process-model variables used only by heat flow.
#pragma once

#include "core/constants.h"

namespace kovalin {

struct HeatState {
  RLL TEM_OLD{};  // node temperatures before the last heat step (degC)
  RLL LAMBDA{};   // thermal conductivity between node j-1 and j of the last step (cal/(cm d K))
  RLL CAP{};      // volumetric heat capacity at node j of the last step (cal/(cm3 K))
  RLL E{}, F{};   // scratch of the tridiagonal elimination
};

}  // namespace kovalin
