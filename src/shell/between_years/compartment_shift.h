// Moving the whole profile up (erosion) or down (deposition) by whole
// compartments.
#pragma once

#include <array>
#include <cstdint>

#include "core/constants.h"

namespace kovalin {

struct ShellState;

// Shifts one per-compartment array by nr compartments; `layers` is the
// compartment count before the shift. nr > 0: the profile moves down by nr and
// the new top compartments 1..nr start as copies of the former top
// compartment. nr < 0: the upper -nr compartments are dropped and the profile
// moves up; elements below layers + nr keep their former values. Element 0
// is never touched. Indices stay within 1..MAXLAYERS whatever the arguments.
void SHIFT1PROFILE(PROFILE& profile, int nr, int layers);
// The same for a profile of particle counts and for a profile of flags.
void SHIFT1PROFILE(std::array<std::int64_t, MAXLAYERS + 1>& profile, int nr, int layers);
void SHIFT1PROFILE(BPROFILE& profile, int nr, int layers);

// Shifts every per-compartment array of DATAYEARIN and DATAYEAROUT (and the
// driver's radiocarbon ratios, weathering indices, measured hydraulic
// parameters with their flags (cleared in deposited and vacated compartments)
// and, when kept, particle counts of physical weathering) once by nr and updates the compartment count
// and the profile depth of both records. A shift that would leave no
// compartment or more than MAXLAYERS changes nothing and returns false.
bool SHIFTCOMPARTMENTS(ShellState& st, int nr);

}  // namespace kovalin
