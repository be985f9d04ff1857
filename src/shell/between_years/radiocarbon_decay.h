// Radiocarbon between the years: one year of decay of the radiocarbon twin
// pools, the radiocarbon ratio of every pool, and the radiocarbon quantities
// reported per compartment.
#pragma once

#include <cmath>

#include "core/dmath.h"
#include "core/constants.h"
#include "model/datarec.h"

namespace kovalin {

// Radiocarbon left after one year: exp(-ln 2 / 5730).
inline const double DECFAC = dm::exp(-dm::log(2.0) / HALFLIFE_14C);

// Radiocarbon ratio (twin pool / pool) of the five pools per compartment,
// -999 where the pool holds no carbon.
struct RadiocarbonRatios {
  PROFILE FK_DPM{}, FK_RPM{}, FK_BIO{}, FK_HUM{}, FK_IOM{};
};

// One year of decay on `in` (compartments 1..NOLAYERS and the litter layer;
// the CO2 twin pool is not decayed), the ratios of the decayed pools, and the
// decayed twin pools copied into `out`.
void DECAY(DATAREC& in, DATAREC& out, RadiocarbonRatios& fk);

// Radiocarbon of a compartment as reported: the ratio F of the summed twin
// pools to the summed pools (0 without carbon), delta-14C (per mil) and the
// conventional radiocarbon age (years; -999 when F is 0) of calendar year
// `YEARAD`.
struct CompartmentRadiocarbon {
  double F = 0, delta = 0, age = -999;
};
CompartmentRadiocarbon compartment_radiocarbon(const ROTHCREC& c, int i, int YEARAD);

}  // namespace kovalin
