// The run description at the top of the monitor file (BESCHRIJF_SCENARIO):
// version, flow model and bottom boundary, input files, continuation,
// period, the four scenario series as tables, the site, the options, the
// soft constants in force and the list of result files.
#pragma once

#include <filesystem>
#include <string>

#include "core/constants.h"
#include "core/textio.h"

namespace kovalin {

// What the description reads: the run's settings as plain values.
struct RunDescription {
  int years = 1;  // N
  // Initial input files as chosen.
  std::string soil_file, equil_file, weathering_file, carbon_file;
  bool continuation = false;  // "continue.rec" present
  // Series in use after their preparation.
  bool bioturbation = false, climate = false, fertilization = false, events = false;
  bool batch_mode = false;
  int IFLOW = 1;     // 1 Richards, otherwise capacity flow
  double DLZ = 0;    // compartment thickness (mm)
  PROFILE RHO{};     // bulk density of the start state (kg/dm3)
  // Caption and selected item of the bottom-boundary choice.
  std::string bbc_caption = " Bottom Boundary Condition (drainage): ";
  std::string bbc_item;
  int salt_loss = 2;  // 0 clay only, 1 proportional, 2 silt and sand only
  bool clay_migration = true, phys_weathering = true;
  bool special_climate = false;
  std::string monthly_temperature, monthly_precipitation, monthly_evaporation;
  double slope = 0, upslope_bearing = 0, downwind_bearing = 0, latitude = 0;
};

// Mass of soil turbated per year (Mg/ha) by a bioturbation line: the mixed
// mass fraction at every whole millimetre from DTOP to DBOT (linear from
// the shallow to the maximal depth and from there to the deepest) times the
// soil of that millimetre over a hectare (10 x bulk density).
double bioturbation_mass(double DTOP, double DMAX, double DBOT, double FRACTOP, double FRACMAX,
                         double FRACBOT, const PROFILE& RHO, double DLZ);

// Appends the description to the monitor file; the series files and
// "SoftConstants.txt" are read from `dir`.
void BESCHRIJF_SCENARIO(TextWriter& monitor, const std::filesystem::path& dir,
                        const RunDescription& d);

}  // namespace kovalin
