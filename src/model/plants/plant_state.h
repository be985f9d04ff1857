// Process-model state of crops, weather, evapotranspiration, root uptake, growth and irrigation.
#pragma once

#include <array>
#include <optional>

#include "core/constants.h"
#include "core/textio.h"

namespace kovalin {

struct PlantState {
  double PEVAP = 0;   // potential soil evaporation of the current step (mm)
  RLL RLEN{};         // root length per node of the last root growth (relative units)
  // Irrigation criteria file ("FILE0.SCH"), held open from the loader's read of
  // the criteria settings until READIRRC has read the event list after them.
  std::optional<TextReader> F40;
  RLL RDF{};
  double RDZ = 0, TRL = 0;
  // Crops (the process model accepts up to NC)
  int KLPLT = 0, NCROP = 0, CROPNO = 0, KILPLT = 0;
  double HHIGH = 0, HDRY = 0, HLOW = 0, AK2 = 0, RRES = 0;
  std::array<int, NC + 1> IGROWTH{}, ICUT{}, RTYPE{}, PDAY{}, ESTART{}, RDFDAY{},
      ESTOP{}, DAYHAR{};
  std::array<double, NC + 1> RDEP{}, AK1{}, PANFAC{}, PD{};
  std::array<double, NC + 2> CRPCOV{};
  // Weekly weather
  int NWEEK = 0, JK = 0;
  std::array<double, MAXNOWEEKS + 1> PAN{}, WTDEP{}, AVETEM{}, AMP{};
  std::array<double, MAXNOWEEKS + 1> ETIME_{};  // ETIME: day of each weekly value (a system macro takes the plain name)
  // Daily potentials and rates (shared by the frame and the plants)
  double DLYEP = 0, DLYTP = 0, ER = 0, TRANP = 0, TRANA = 0, EFLUX = 0;
  double ERMAX = 0, WFDD = 0, HROOT = 0;
};

}  // namespace kovalin
