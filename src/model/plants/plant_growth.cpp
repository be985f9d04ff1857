#include "model/plants/plant_growth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/dmath.h"
#include "model/process_model.h"

namespace kovalin {

namespace {

// Root system on day `day` of a crop planted on `pday` that reaches its full
// rooting on `rdfday`: the season is scaled to 113 days, the rooting depth
// follows a quadratic start and a second quadratic later, and the root
// length density a cosine-shaped profile with a bell-shaped taper whose
// half-depth moves down during the season.
void grow_roots(ProcessModel& pm, int crop, int day) {
  const int pday = pm.plant.PDAY[crop], rdfday = pm.plant.RDFDAY[crop];
  pm.plant.TRL = 0;
  for (int i = 1; i <= pm.KK; ++i) {
    pm.plant.RDF[i] = 0;
    pm.plant.RLEN[i] = 0;
  }
  const double season = rdfday - pday + 1;
  const double tau = 113.0 * (std::min(rdfday, day) - pday) / season;
  const double a = (24.6667 * tau - 0.05253 * tau * tau - 120.0) * 0.001;
  double rdz;
  if (tau <= season * 24.0 / 113.0) {
    rdz = (0.06 * tau * tau - 0.1 * tau) * 10.0;
  } else {
    rdz = (2.9 * tau - 0.0112 * tau * tau - 15.0) * 10.0;
  }
  rdz = pm.plant.RDEP[crop] * rdz + 50.0;
  pm.plant.RDZ = rdz;
  if (!(rdz > 0)) return;

  const double zhalf =
      std::max((0.022 * tau - 0.0001854 * tau * tau - 0.102) * rdz, 0.4 * rdz);
  const double beta =
      dm::log(2.0 * dm::cos(std::numbers::pi * zhalf / (2.0 * rdz))) / (zhalf * zhalf);
  for (int i = 2; i <= pm.KK - 1; ++i) {
    const double z = (i - 1.5) * pm.frame.DLZ;  // depth of the compartment's centre
    if (!(z < rdz)) continue;
    const double r = a * dm::exp(-beta * z * z) * dm::cos(std::numbers::pi * z / (2.0 * rdz));
    pm.plant.RLEN[i] = r * pm.plant.PD[crop] * pm.frame.DLZ;
    pm.plant.TRL += pm.plant.RLEN[i];
  }
  if (pm.plant.TRL > 0) {
    for (int i = 2; i <= pm.KK - 1; ++i) pm.plant.RDF[i] = pm.plant.RLEN[i] / pm.plant.TRL;
  }
}

}  // namespace

void GROWTH(ProcessModel& pm, int crop) {
  const int day = pm.clock.DAY;
  bool skip = pm.plant.KILPLT == 0 || pm.plant.AK1[crop] == 0;
  if (pm.plant.IGROWTH[crop] == 1) {  // fixed roots: full cover, RDF as given
    pm.plant.CRPCOV[crop] = pm.plant.AK1[crop];
    skip = true;
  }
  if (pm.plant.PDAY[crop] >= day) skip = true;  // not planted yet
  if (skip) return;

  if (pm.plant.RDFDAY[crop] >= day) grow_roots(pm, crop, day);

  // Canopy: logistic rise from emergence to maturity, nothing after harvest.
  const int estart = pm.plant.ESTART[crop], estop = pm.plant.ESTOP[crop];
  if (estart < day && day < pm.plant.DAYHAR[crop]) {
    if (estop > estart) {
      pm.plant.CRPCOV[crop] =
          pm.plant.AK1[crop] / (dm::exp(6.0 - 12.0 * (day - estart) / double(estop - estart)) + 1.0);
    } else {
      pm.plant.CRPCOV[crop] = pm.plant.AK1[crop];  // emergence and maturity on one day
    }
  } else {
    pm.plant.CRPCOV[crop] = 0;
  }
}

}  // namespace kovalin
