// The soil and water file: one profile with the settings of one simulated
// year. READDATA fills DATAINIT from the user's file; WRITEDATA writes a
// record in the same line order (the year files "LC" + year and
// "LC2BCont."); CHECKNONSENSE warns about implausible inputs.
#pragma once

#include <filesystem>
#include <string>

#include "model/datarec.h"
#include "shell/run/run_settings.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// Smallest largest time step accepted (d): the file holds DELM with two
// decimals, so a smaller one would be written as zero; a step of zero or
// less would never end the day.
constexpr double SOIL_MIN_DELM = 0.01;
constexpr double SOIL_MAX_DELM = 1.0;
// Thinnest compartment (mm): the file holds DLZ in whole mm.
constexpr double SOIL_MIN_DLZ = 1;

// Reads the soil and water file `filename` (relative to s.dir) into
// *s.DATAINIT, splits the CEC (SPLITCEC) and builds the reference climate
// (s.DEFAULTP ...). Sets s.READSOILOK on success (cleared at the start).
// Raises InOutError "This is no PERCOL-file!" when none of the first seven
// lines carries the identification text, and InOutError naming the file and
// line for a missing or malformed value or a premature end of file.
void READDATA(ShellState& s, const std::string& filename);

// Writes *s.DATAYEARIN to `filename` (relative to s.dir). Before writing it
// updates DATAYEARIN itself: the first explanatory line names the file,
// NOLAYERS = round(PDEPTH/DLZ) and BBC follows the bottom boundary choice
// (None keeps the record's BBC).
void WRITEDATA(ShellState& s, const std::string& filename, BBCChoice bbc = BBCChoice::None);

// The writer itself: writes record d to `path` exactly as it is (no field is
// changed; NOLAYERS lines per table with NOLAYERS = round(PDEPTH/DLZ)).
void WRITEDATA(const DATAREC& d, const std::filesystem::path& path);

// The steps WRITEDATA(ShellState&...) applies to the record before writing:
// E1 := file name without folders + " <" + the text of E1 after its first
// "<"; NOLAYERS := round(PDEPTH/DLZ); BBC from the choice; CMATCH and
// HMATCH of every compartment with MODRET != 0 from ESTIMATE_KATH (pm is
// used as scratch space for the estimate).
void prepare_soil_water_record(ProcessModel& pm, DATAREC& d, const std::string& filename,
                               BBCChoice bbc);

// Plausibility warnings on *s.DATAINIT, each shown through s.log
// (DSHOWMESSAGE, "Messages.txt"). Sets s.WARNINGSISSUED when any warning
// was shown, clears it otherwise.
void CHECKNONSENSE(ShellState& s);

// NWEEK of a period: days div 7 + 1, with the days from DAY1 to CUMT1
// (a day count below 10101, otherwise two dates in the IDATE format).
int soil_water_nweek(int IDATE, int DAY1, int CUMT1);
// The same without the limits of int; 0 when the period has no day.
long long soil_water_nweek_ll(int IDATE, int DAY1, int CUMT1);

}  // namespace kovalin
