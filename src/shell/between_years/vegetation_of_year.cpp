#include "shell/between_years/vegetation_of_year.h"

#include <string>

namespace kovalin {

void set_default_vegetation(ShellState& st) {
  DriverState& dv = st.driver;
  st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR +
                      "; Not fatal: No climate file: Setting vegetation type to deciduouswood "
                      "with annual litter input of 18 ton C/ha,yr");
  DATAREC& in = *st.DATAYEARIN;
  in.ROTHC.VEGETATIE = "deciduouswood";
  in.ROTHC.PLANTRESSUM = 18;
  in.ROTHC.MANURESUM = 0;
  dv.FRPINT = st.soft.FRPINT_DECIDUOUSWOOD;

  // No series gives the year's totals: take those of the soil and water
  // file, so that both factors are 1 apart from interception and exposure.
  // The weather itself is not rescaled; the factors serve the status line.
  const DATAREC& init = *st.DATAINIT;
  const double p0 = st.DEFAULTP;
  const double pe0 = st.DEFAULTPE;
  dv.PTOT = p0;
  dv.PETOT = pe0;
  dv.CORP = (1 - dv.FRPINT) * (p0 != 0 ? dv.PTOT / p0 : 1.0) * dv.SLOPEWINDFACP;
  dv.CORPE = pe0 != 0 ? dv.PETOT / pe0 : 1.0;
  // January and July means of the file, for the status line.
  dv.JANT = (init.AVETEM[1] + init.AVETEM[2] + init.AVETEM[3] + init.AVETEM[4]) / 4;
  dv.JULT = (init.AVETEM[27] + init.AVETEM[28] + init.AVETEM[29] + init.AVETEM[30]) / 4;
}

void set_crop_of_vegetation(DATAREC& in, const DATAREC& init) {
  const std::string& veg = in.ROTHC.VEGETATIE;
  if (veg == "agriculture") {
    in.IGROWTH[1] = 2;
    in.ICUT[1] = 2;
    in.RTYPE[1] = 1;
    in.PDAY[1] = init.PDAY[1];
    in.ESTART[1] = init.ESTART[1];
    in.RDFDAY[1] = init.RDFDAY[1];
    in.ESTOP[1] = init.ESTOP[1];
    in.DAYHAR[1] = init.DAYHAR[1];
  } else if (veg == "grassscrub" || veg == "deciduouswood" || veg == "coniferouswood") {
    // Natural vegetation covers the whole year: 1 January to 31 December
    // (month-day-year dates).
    in.IGROWTH[1] = 1;
    in.ICUT[1] = 1;
    in.RTYPE[1] = 1;
    in.PDAY[1] = 10199;
    in.ESTART[1] = 30199;
    in.RDFDAY[1] = 40199;
    in.ESTOP[1] = 50199;
    in.DAYHAR[1] = 123199;
  } else {
    return;  // unknown vegetation: the crop stays as it is
  }
  in.RDEP[1] = 1.0;
  in.AK1[1] = 1.0;
  in.PANFAC[1] = 1.0;
}

}  // namespace kovalin
