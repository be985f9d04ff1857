#include "shell/between_years/recalc_oc.h"

#include <algorithm>

#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

void RECALCOC(ShellState& st) {
  st.log.SINGLETRACEWRITELN("Entering ReCalcOC");
  DATAREC& d = *st.DATAYEAROUT;
  const int n = std::clamp(d.NOLAYERS, 0, MAXLAYERS);
  const double dlz = d.DLZ;
  PROFILE water{};
  for (int j = 1; j <= n; ++j) {
    water[j] = d.AW[j] * dlz;
    const ROTHCREC& c = d.ROTHC;
    d.OCM[j] = (c.DPMPOOL[j] + c.RPMPOOL[j] + c.BIOPOOL[j] + c.HUMPOOL[j] + c.IOMPOOL[j]) / 10;
    const double mass = d.CLAYM[j] + d.SILTM[j] + d.SANDM[j] + 1.7 * d.OCM[j];
    if (!(mass > 0) || !(dlz > 0)) continue;
    d.RHO[j] = mass / dlz;
    d.CLAY[j] = 100 * d.CLAYM[j] / mass;
    d.SILT[j] = 100 * d.SILTM[j] / mass;
    d.OC[j] = std::max(1e-5, 100 * d.OCM[j] / mass);
  }

  // Water that no longer fits the pore space is spread over the profile.
  PROFILE porosity{};
  bool overfull = false;
  double totwater = 0, totporosity = 0;
  for (int j = 1; j <= n; ++j) {
    const double parden = 100 / ((100 - d.CLAY[j] - 1.7 * d.OC[j]) / d.RHOS1 +
                                 d.CLAY[j] / d.RHOS2 + 1.7 * d.OC[j] / d.RHOS3);
    porosity[j] = (1 - d.RHO[j] / parden) * (100 - d.STONEPERC[j]) / 100;
    const double w = dlz > 0 ? water[j] / dlz : d.AW[j];
    if (w > porosity[j]) overfull = true;
    totwater += w;
    totporosity += porosity[j];
  }
  if (overfull) {
    if (totwater <= totporosity && totporosity > 0) {
      for (int j = 1; j <= n; ++j) d.AW[j] = porosity[j] * totwater / totporosity;
    } else {
      st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR +
                          "; Not fatal: Cannot redistribute water; porosity too low!");
      for (int j = 1; j <= n; ++j) d.AW[j] = std::max(porosity[j], 0.0);
    }
  }
  st.log.SINGLETRACEWRITELN("Leaving ReCalcOC");
}

}  // namespace kovalin
