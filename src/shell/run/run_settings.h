// The run settings the annual cycle reads from its host: the controls of the
// multiple-year page of the main window, or the options of the headless
// runner. Plain data; every member says what it switches.
#pragma once

#include <string>
#include <vector>

#include "core/simd_level.h"

namespace kovalin {

// Bottom boundary choice applied when the year's soil and water file is
// written ("Bottom Boundary Condition (drainage)").
enum class BBCChoice {
  None = -1,           // keep the BBC of the soil and water file
  AlwaysFree = 0,      // "Always free ": BBC 2
  AlwaysZero = 1,      // "Always zero ": BBC 3
  FreeIfSurplus = 2    // "Only free if precip surplus": 2 when rain exceeds pan evaporation
};

// Texture response to the loss or gain of calcite and gypsum.
enum class SaltLossRule {
  ClayOnly = 0,        // "Clay % only."
  Proportional = 1,    // "Clay, Silt and Sand percentages proportionally."
  SiltSand = 2         // "Silt and Sand % only." (default)
};

struct RunSettings {
  int years = 1;                        // number of simulated years, 1..35000
  bool capacity = false;                // capacity (tipping-bucket) flow instead of Richards
  bool daily_tdd = false;               // daily time-depth files (read again every year)
  bool turning_plow = false;            // turning plough in agricultural years
  bool forced = false;                  // read carbon rate modifiers from "FORCED.txt"
  bool bioturbation = true;             // off: "bioturbINT.txt" is deleted before the run
  bool climate = true;                  // off: "climate.txt" and "climateINT.txt" are deleted
  bool fertilization = true;            // off: "fertilINT.txt" is deleted
  bool events = true;                   // off: "Events.txt" is deleted
  bool special_climate = false;         // monthly weather files for every year
  // The three monthly weather files (precipitation, potential evaporation,
  // temperature), relative to the working folder; used with special_climate.
  std::string monthly_precipitation, monthly_evaporation, monthly_temperature;
  bool dos = false;                     // do not run the process model (external-program hook)
  bool keep_files = false;              // keep the year's process-model files
  SaltLossRule salt_loss = SaltLossRule::SiltSand;
  int trace = 0;                        // process-model tracing: 0 off, 1 on
  int trace_start = 1;                  // first simulated year traced
  int slope_angle = 0;                  // degrees; ignored in batch mode (the batch file gives it)
  int slope_bearing = 0;                // upslope bearing, degrees
  int wind_bearing = 0;                 // bearing of the rain-bringing wind, degrees
  int latitude = 0;                     // degrees, north positive
  std::string monitor_name = "Kovalin.txt";  // the monitor file, rewritten at run start
  bool delete_monitor = false;          // "Delete existing version of ... before starting"
  BBCChoice bbc = BBCChoice::None;      // bottom boundary of every year
  bool clay_migration = true;           // simulate clay migration
  bool phys_weathering = true;          // simulate physical weathering
  bool batch_mode = false;              // inputs came from "KovalinBatch.txt"
  std::vector<std::string> screen_variables;  // at most 6 plotted / daily variables
  int threads = 0;                      // threads of the chemistry, 0: every core (same results)
  SimdLevel simd = SimdLevel::Auto;     // instruction set of the chemistry (same results)
  // How the host started the run (its program and the options as resolved),
  // recorded in the monitor file after the run description.
  std::string run_record;
};

}  // namespace kovalin
