// Calcite and gypsum are part of the solid soil: the mass they lose or gain
// in a year is passed on to the clay, silt and sand masses of the
// compartment, and texture, organic carbon and bulk density follow.
#pragma once

#include "shell/run/run_settings.h"

namespace kovalin {

struct ShellState;
struct ParticleClasses;

// How one compartment's fine earth takes up a loss D (kg/m2; negative: a
// gain): the shares of clay, silt and sand in D (summing to 1).
struct SaltLossShares {
  double clay = 0, silt = 0, sand = 0;
};

// Shares of the rule for a compartment with the fine-earth masses given. A
// rule whose fractions cannot take the change (no silt and sand under the
// silt-and-sand rule, a loss larger than the clay under the clay rule, a
// loss larger than silt and sand under the silt-and-sand rule) spreads it
// over clay, silt and sand in proportion to their masses instead; without
// any fine earth the shares are all 0.
SaltLossShares salt_loss_shares(SaltLossRule rule, double clay, double silt, double sand,
                                double D);

// On DATAYEARIN, from the calcite and gypsum at the start (OLDCALCITEA,
// OLDGYPA) and at the end (CALCITEA, GYPA) of the year: the new clay, silt
// and sand masses, the deepest compartment that would keep less than 5 % pore
// space handing its change and its salts to the compartment above (logged),
// texture, organic carbon and bulk density from the new masses, the particle
// counts of physical weathering scaled with their fraction (when `pw` is
// given and set up), and the water fitted into the new pore space. Returns
// the compartment repaired for its density, 0 when none.
int EFFECTSALTLOSS(ShellState& st, SaltLossRule rule, ParticleClasses* pw);

}  // namespace kovalin
