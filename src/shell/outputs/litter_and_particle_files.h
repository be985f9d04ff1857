// The two yearly files beside the time-depth files: "Ectorganic.out" (the
// carbon of the litter layer, the cumulative carbon input and the
// cumulative CO2 emission) and "PSD.txt" (the particle-size classes of
// physical weathering in the top compartment).
#pragma once

#include <filesystem>

#include "core/textio.h"
#include "model/datarec.h"
#include "model/minerals/physical_weathering.h"

namespace kovalin {

// Creates "Ectorganic.out" with its three header lines.
void open_ectorganic(TextWriter& f, const std::filesystem::path& dir);

// Carbon that left the soil as CO2 up to the end of the year (ton C/ha):
// the litter layer's CO2 pool plus, for every compartment, the CO2 pool
// minus the CO2 still held in the soil air above the atmospheric level
// (Henry's constant at the compartment temperature, the pore volume of the
// compartment's end-state porosity).
double cumulative_co2_emission(const DATAREC& out, double PCO2ATM);

// The year's line: year, cumulative carbon input, the five litter pools and
// the cumulative CO2 emission. `CINPUT` (ton C/ha) first grows by the
// year's plant residue that falls on the litter layer and its manure.
void write_ectorganic_line(TextWriter& f, int year, const DATAREC& out, double PCO2ATM,
                           double& CINPUT);

// Creates "PSD.txt" with its header line.
void open_psd(TextWriter& f, const std::filesystem::path& dir);

// The year's line: the year and, when physical weathering is simulated, the
// masses of the eleven size classes of compartment 1. The masses of the
// sand and silt classes of every compartment (1..`layers`) are first brought
// in line with the particle counts; like the clay class they are held as
// 100 x kg/m2, so that the eleven values of a line share one unit.
void write_psd_line(TextWriter& f, int year, ParticleClasses& pc, int layers, bool physweath);

}  // namespace kovalin
