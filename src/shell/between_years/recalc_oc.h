// The soil properties of every compartment brought in line with the organic
// carbon that the year's carbon turnover left.
#pragma once

namespace kovalin {

struct ShellState;

// On DATAYEAROUT: organic carbon mass from the carbon pools, bulk density
// from the solid masses, clay, silt and organic carbon percentages from the
// new density (organic carbon at least 1e-5 %). When a compartment then
// holds more water than its pore space, the profile's water is spread over
// the pore space in proportion to it (all compartments saturated, with a
// message, when it does not fit). A compartment without solids keeps its
// properties.
void RECALCOC(ShellState& st);

}  // namespace kovalin
