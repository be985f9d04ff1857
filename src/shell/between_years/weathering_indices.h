// Geochemical weathering indices of every compartment, from the elements
// still locked in minerals (and gibbsite), calcite and gypsum; and the total
// reserve in bases, which also counts the exchangeable, dissolved and
// organically bound cations.
#pragma once

#include "core/constants.h"

namespace kovalin {

struct DATAREC;

// Index profiles by compartment 1..202, recomputed every year. They move
// with the compartments when erosion or deposition shifts the profile;
// mixing and tillage leave them at their depth.
struct WeatheringIndices {
  PROFILE CIA{};     // chemical index of alteration (%)
  PROFILE INDEXB{};  // index B (fraction): silicate bases over bases and aluminium
  PROFILE CIW{};     // chemical index of weathering (%)
  PROFILE PIA{};     // plagioclase index of alteration (%)
  PROFILE WI{};      // Al2O3/(CaO+Na2O) relative to the initial state (-)
  PROFILE CPA{};     // chemical proxy of alteration (%)
  PROFILE TRB{};     // total reserve in bases (cmol(+)/kg)
  // Oxide amounts of the initial state of the compartment of the same number
  // (mol/m2 x oxide factor).
  PROFILE AL2O3INIT{}, CAOINIT{}, NA2OINIT{};
};

// The indices of compartments 1..NOLAYERS of `now` (the end state of the
// year) against `init` (the initial state; its DLZ is used). An oxide amount
// that is exactly 0 counts as 1e-12, so that every index stays finite.
void WEATHERINGINDICES(const DATAREC& init, const DATAREC& now, WeatheringIndices& wi);

}  // namespace kovalin
