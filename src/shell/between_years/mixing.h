// Mixing of the upper profile between two years, by soil fauna and by
// tillage: solids, water, solution, exchanger, minerals, carbon and the
// particle counts, each conserving its total over the mixed zone.
#pragma once

#include <array>
#include <cstdint>

#include "core/constants.h"

namespace kovalin {

struct DATAREC;
struct ShellState;

// The mixed zone and the mixing fraction of each of its compartments.
struct MixingZone {
  int TOPCOMP = 1, MAXCOMP = 1, BOTCOMP = 0;  // first, most intense and last compartment
  PROFILE FRACMIXED{};                         // share of each compartment that is mixed (0..1)
  double SUMFRAC = 0;                          // sum of FRACMIXED over the zone
  bool empty() const { return TOPCOMP > BOTCOMP || SUMFRAC == 0; }
};

// Zone and fractions of a profile of `nolayers` compartments of thickness
// `dlz` (mm) for the depths DTOP, DMAX, DBOT (mm) and the fractions at them.
MixingZone mixing_zone(int nolayers, double dlz, double DTOP, double DMAX, double DBOT,
                       double FRACTOP, double FRACMAX, double FRACBOT);

// Mixes one profile of amounts in place: each compartment keeps its unmixed
// part and receives its share of the pool of the mixed parts. A zone whose
// fractions are all 0 leaves the profile unchanged.
void MIXCHEM(const MixingZone& z, PROFILE& CHEMMASS);

// Mixes one profile of particle counts like MIXCHEM, in whole particles: the
// zone keeps its total count exactly and a compartment with fraction 0 keeps
// its count.
void MIXCOUNTS(const MixingZone& z, std::array<std::int64_t, MAXLAYERS + 1>& K);

// Mixes the clay, silt, sand and organic-carbon masses and the water of the
// zone of `rec` and recomputes its texture, bulk density and water content.
// Water that no longer fits the zone's pore space is logged through `st`.
void MIXTEXTURE(ShellState& st, DATAREC& rec, const MixingZone& z);

// The whole mixing of DATAYEAROUT, in its fixed order.
void TURBATION(ShellState& st, double DTOP, double DMAX, double DBOT,
               double FRACTOP, double FRACMAX, double FRACBOT);

}  // namespace kovalin
