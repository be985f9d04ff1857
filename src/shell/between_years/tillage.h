// Tillage of an agricultural year: the litter is worked into the soil, then
// the plough layer is turned over (mouldboard plough) or only mixed.
#pragma once

#include "core/constants.h"

namespace kovalin {

struct ShellState;

// Reverses compartments 1..PLOWEDCOMP of one profile; PLOWEDCOMP <= 0 changes nothing.
void TURNPLOW1PROFILE(PROFILE& SOILPROP, int PLOWEDCOMP);

// Turns compartments 1..PLOWEDCOMP of every per-compartment quantity of
// DATAYEARIN and DATAYEAROUT. PLOWEDCOMP is limited to the compartments of
// the profile.
void EMULATETURNINGPLOW(ShellState& st, int PLOWEDCOMP);

// The tillage of the year after the year's bioturbation; does nothing unless
// the year's vegetation is "agriculture".
void till_agricultural_year(ShellState& st);

}  // namespace kovalin
