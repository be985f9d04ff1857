// A small process model built by hand for the hydraulics and water-flow tests:
// a uniform profile of KK nodes with a Campbell retention curve and van
// Genuchten parameters, no dependence on the year frame.
#pragma once

#include <memory>

#include "model/water/hydraulics.h"
#include "model/process_model.h"

namespace kovalin::test {

struct UniformSoil {
  double TS = 0.45;     // saturated water content
  double AEV = -200.0;  // air-entry value (mm)
  double BCAM = 4.0;    // Campbell b
  double KS = 100.0;    // saturated conductivity (mm/d)
  double RP = 1.0;      // pore-interaction exponent
  double RHO = 1.4;     // bulk density (kg/dm3)
  double TEM = 10.0;    // soil temperature (degrees C)
  double VGNTR = 0.02, VGNTS = 0.45, VGNAL = 0.02, VGNEN = 1.5;
};

// Profile of KK nodes of thickness DLZ (mm), water table far below, curve
// parameters derived by WATDAT (no report file open).
inline std::unique_ptr<ProcessModel> make_profile(int KK, double DLZ, const UniformSoil& s = {}) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = KK;
  pm->frame.DLZ = DLZ;
  pm->frame.PDEPTH = (KK - 2) * DLZ;
  pm->frame.WATERTABLEDEPTH = 202 * DLZ;
  pm->frame.IFLOW = 1;  // Richards equation
  for (int i = 1; i <= KK; ++i) {
    pm->water.TS[i] = s.TS;
    pm->water.AEV[i] = s.AEV;
    pm->water.BCAM[i] = s.BCAM;
    pm->water.KS[i] = s.KS;
    pm->water.RP[i] = s.RP;
    pm->soil.RHO[i] = s.RHO;
    pm->heat.TEM[i] = s.TEM;
    pm->hyd.VGNTR[i] = s.VGNTR;
    pm->hyd.VGNTS[i] = s.VGNTS;
    pm->hyd.VGNAL[i] = s.VGNAL;
    pm->hyd.VGNEN[i] = s.VGNEN;
    pm->hyd.VGNEM[i] = 1 - 1 / s.VGNEN;
  }
  WATDAT(*pm);
  return pm;
}

// Sets a uniform start potential h (mm) at every node (H, G and W).
inline void set_potential(ProcessModel& pm, double h) {
  for (int i = 1; i <= pm.KK; ++i) {
    pm.water.H[i] = pm.water.G[i] = h;
    pm.water.W[i] = pm.water.Y[i] = THETA(pm, i, h);
  }
}

// Water stored in the soil nodes 2..KK-1 (mm).
inline double stored_water(const ProcessModel& pm) {
  double s = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) s += pm.water.W[i] * pm.frame.DLZ;
  return s;
}

}  // namespace kovalin::test
