#include "model/plants/evapotranspiration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/dmath.h"
#include "core/numerics.h"
#include "model/process_model.h"

namespace kovalin {

void POTET(ProcessModel& pm, double PPAN, double& PDLYPAN, double& PDLYEP, double& PDLYTP,
           double PCRPCOV, double& PERMAX, double PPANFAC) {
  PDLYPAN = PPAN / 7.0;
  PDLYTP = PDLYPAN * PCRPCOV * PPANFAC;
  PDLYEP = (1.0 - PCRPCOV) * PDLYPAN * PPANFAC;
  PERMAX = std::numbers::pi * PDLYEP;
}

void ETRANS(ProcessModel& pm) {
  // Evaporation and transpiration follow a half sine over the day between
  // 0.3 and 0.8: the part of the day's potential falling in the step is
  // (cos 2 pi t1 - cos 2 pi t2)/2 with t1, t2 the step's start and end
  // measured from 0.3, both held within the half sine. A step that straddles
  // 0.3 or 0.8 thus receives exactly its share inside the window, and the
  // steps of a day add up to the day's potentials whatever their lengths.
  double t1 = 0, t2 = 0;
  if (pm.clock.TIMDAY > 0.3) {
    t1 = std::clamp(single(pm.clock.TIMDAY - pm.clock.DELT - 0.3), 0.0, 0.5);
    t2 = std::min(pm.clock.TIMDAY - 0.3, 0.5);
  }
  constexpr double TWO_PI = 2.0 * std::numbers::pi;
  const double f = (dm::cos(TWO_PI * t1) - dm::cos(TWO_PI * t2)) / 2.0;
  double& PEVAP = pm.plant.PEVAP;
  PEVAP = pm.plant.DLYEP * f;
  pm.plant.TRANP = pm.plant.DLYTP * f;

  // Evaporation rate the surface boundary may draw, at most what the soil
  // can deliver (WFDD, mm/day).
  if (pm.clock.DELT > 0) {
    pm.plant.ER = std::max(0.0, std::min(single(PEVAP / pm.clock.DELT), single(pm.plant.WFDD)));
  } else {
    pm.plant.ER = 0;
  }

  // Evaporation the dry surface cannot supply goes to the plants, up to AK2
  // times their potential.
  const double supply = pm.plant.WFDD * pm.clock.DELT;
  if (supply < PEVAP) {
    pm.plant.TRANP = std::min(pm.plant.TRANP + std::max(0.0, PEVAP - supply), pm.plant.AK2 * pm.plant.TRANP);
  }
}

void WUPTAK(ProcessModel& pm) {
  const int kk = pm.KK;
  // Available potential of every node: matric (never above 0) plus osmotic,
  // less the resistance of the path down to the node.
  RLL avail;  // on the stack: no heap allocation
  for (int i = 1; i <= kk; ++i) {
    pm.water.A[i] = 0;
    avail[i] = std::min(single(pm.water.G[i]), 0.0) + pm.chem.SALT[i] -
               i * pm.frame.DLZ * pm.plant.RRES;
  }
  if (pm.plant.KILPLT != 1 || !(pm.plant.TRANP > 0)) return;

  double top = pm.plant.HHIGH, bottom = pm.plant.HLOW;
  pm.plant.HROOT = (pm.plant.HLOW + pm.plant.HHIGH) / 2.0;
  const bool table_in_roots = pm.link.WATERTABLEINROOTINGZONE;
  double uptake = 0;
  for (int pass = 1; pass <= 40; ++pass) {
    uptake = 0;
    for (int i = 2; i <= kk - 1; ++i) {
      if (avail[i] <= pm.plant.HROOT || avail[i] <= pm.plant.HDRY) {
        pm.water.A[i] = 0;
        continue;
      }
      const double c = pm.plant.RDF[i] > 0.0001 ? 10.0 : 1e10;
      const double drive = (avail[i] - pm.plant.HROOT) * pm.plant.RDF[i] / (pm.frame.DLZ * c);
      pm.water.A[i] = table_in_roots ? drive : drive * pm.water.B[i];
      uptake += pm.water.A[i] * pm.frame.DLZ * pm.clock.DELT;
    }
    // HROOT stays the potential that produced the uptake in A.
    if (std::abs(uptake - pm.plant.TRANP) <= 0.001 || pass == 40) break;
    if (uptake > pm.plant.TRANP) {
      bottom = pm.plant.HROOT;
      pm.plant.HROOT = (bottom + top) / 2.0;
    } else if (pm.plant.HROOT > pm.plant.HLOW) {
      top = pm.plant.HROOT;
      pm.plant.HROOT = (bottom + top) / 2.0;
    } else {
      break;  // even the lowest root potential cannot meet the demand
    }
  }
  // The bisection stops within 0.001 mm of the demand, on either side; over
  // thousands of steps a year an excess would add up, so the uptake is
  // scaled down to the demand when it ends above it.
  if (uptake > pm.plant.TRANP && uptake > 0) {
    const double f = pm.plant.TRANP / uptake;
    for (int i = 2; i <= kk - 1; ++i) pm.water.A[i] *= f;
  }
}

}  // namespace kovalin
