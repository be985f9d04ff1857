// Process-model variables used only by CO2 production and diffusion.
#pragma once

#include "core/constants.h"

namespace kovalin {

struct CO2State {
  RLL DS{};        // diffusion coefficient of CO2 in the soil of each node (mm2/h)
  RLL P{};         // CO2 source of each node (bar mm/h); 0 at nodes 1 and KK
  double DT = 0;   // time step (h) of the last integration of the day
  // Of the last integration attempt: largest weight DT DS / (a DLZ^2) of the
  // explicit update, and whether a value rose above 1 bar.
  double LAMBDA = 0;        // (-)
  bool OVERSHOOT = false;
};

}  // namespace kovalin
