// Soil heat flow: de Vries thermal conductivities, the daily course of the
// surface temperature, and Crank-Nicolson conduction over the profile.
#pragma once

namespace kovalin {

struct ProcessModel;

// Advances the node temperatures TEM over a step of dt days (the step ends at
// TIMDAY of day DAY), keeps the previous values in pm.heat.TEM_OLD, and
// copies TEM of nodes 2..KK-1 into the driver's compartment temperatures
// (DATAREC field TEM of DATAYEARIN and DATAYEAROUT). Below the profile lies
// a 2 m layer of the last compartment's soil whose far face carries no heat:
// its sub-layer nodes are pm.heat.DEEP, set uniform from TEM[KK] at the
// year's first step, and TEM[KK] is the far face.
void HEAT(ProcessModel& pm, double dt);

// Thermal conductivity (cal/(cm d K)) of node j at water content theta, by the
// de Vries mixing model with the volume fractions pm.heat.PART, the component
// conductivities pm.heat.ALAMO (cal/(cm s K): 1 sand and silt, 2 clay, 3 organic
// matter, 4 water, 5 air) and the shape factors. Sets pm.heat.PART[4][j], the air
// fraction.
double devries_conductivity(ProcessModel& pm, int j, double theta);

// Surface temperature at time of day d (0..1) for mean tmean and half daily
// range amp: a piecewise-linear course, lowest at 0.25, highest at 0.6.
double surface_temperature(double tmean, double amp, double d);

}  // namespace kovalin
