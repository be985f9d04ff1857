// The organic part of the exchange complex follows the organic carbon of
// each compartment.
#pragma once

namespace kovalin {

struct ShellState;

// Resizes the organic exchange complex of every compartment of DATAYEAROUT
// to its current organic carbon; cations released go into solution, cations
// needed come from it (never more than 95 % of what is dissolved when the
// solution holds barely enough).
void ADJUSTCECAXSE2OC(ShellState& st);

}  // namespace kovalin
