// Mineralogy and weathering files on the driver's side: the two composition
// files of the user-defined minerals ("Amorphite.txt", "Otherite.txt"), the
// user's initial mineralogy file (into DATAINIT), the year's "WE" file written
// from DATAYEARIN and the process model's ".out" result read back into
// DATAYEAROUT. Every name is relative to the working folder ShellState::dir.
#pragma once

#include <array>
#include <string>

#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// Reads "Amorphite.txt" and "Otherite.txt" into the process model's links
// (pm->link.AMORP / OTHER, the one copy the shell and the model share) and
// computes RFMAMORPHITE / RFMOTHERITE (-999 for an all-zero composition). Raises
// InOutError "Amorphite.txt not present!" / "Otherite.txt not present!".
// Nothing in the state changes when either file fails.
void READ_COMPOSITION_FILES(ShellState& s);

// Reads the composition files and the user's initial mineralogy file into
// DATAINIT.WEGEN and DATAINIT.WE; sets READWEATHEROK.
void READDATAWE(ShellState& s, const std::string& filename);

// Writes the year's weathering file from DATAYEARIN.WE.
void WRITEDATAWE(ShellState& s, const std::string& filename);

// Reads the process model's weathering result file (".out") into
// DATAYEAROUT.WE.
void READOUTWE(ShellState& s, const std::string& filename);

// --- Helpers shared with other shell processes (e.g. deposition) ---

// Molar mass (g/mol) of a composition (1..12 = O, Al, Ca, Mg, K, Na, Fe, Si,
// H, Cl, C, S in mol per mol of mineral); -999 when all coefficients are 0.
double composition_molar_mass(const std::array<double, 13>& comp);

// Molar mass (g/mol) of mineral m = 1..16; for Amorphite and Otherite the
// shell's computed values (not positive = mineral absent).
double mineral_molar_mass(const ShellState& s, int m);

// Turns the mass fractions held in MINPOOLS[1..16][j] and GIBBSITEPOOL[j] of
// compartment j into masses (kg/m2, times mineral_mass), the gibbsite pool
// into mol, and sets the locked element pools WE_CAPOOL .. WE_ALPOOL of j
// from the moles of every mineral times its stoichiometry (hornblende Al
// included; Amorphite/Otherite with their compositions as read). The
// pedogenic pools are not touched.
void build_mineral_pools(const ShellState& s, WEATHERINGREC& we, int j, double mineral_mass);

}  // namespace kovalin
