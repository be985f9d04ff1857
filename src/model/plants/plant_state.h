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
  RLL RDF{};       // fraction of the root length in each node (-; sums to 1 over the compartments)
  double RDZ = 0;  // rooting depth (mm)
  double TRL = 0;  // total root length (relative units of RLEN)
  // Crops (the process model accepts up to NC)
  int KLPLT = 0;   // plants present in the year: 1 yes, 0 no
  int NCROP = 0;   // number of crops of the year
  int CROPNO = 0;  // current crop (0 before the first planting)
  int KILPLT = 0;  // 1 while a crop is growing today
  double HHIGH = 0;  // upper bound of the root water potential (mm)
  double HDRY = 0;   // potential below which a node gives no water to the roots (mm)
  double HLOW = 0;   // lower bound (minimum) of the root water potential (mm)
  double AK2 = 0;    // largest ratio of actual to potential transpiration when the surface is dry (-)
  double RRES = 0;   // root resistance that weights uptake by depth (-; 1 no weighting)
  // Per crop [crop 1..NCROP]
  std::array<int, NC + 1> IGROWTH{};  // roots: 1 distribution RDF as given, 2 grown during the season
  std::array<int, NC + 1> ICUT{};     // 2: the crop is removed at harvest (cover and roots to zero)
  std::array<int, NC + 1> RTYPE{};    // root type (carried; not used by the model)
  std::array<int, NC + 1> PDAY{};     // planting day (day of the period)
  std::array<int, NC + 1> ESTART{};   // emergence: start of canopy growth (day)
  std::array<int, NC + 1> RDFDAY{};   // day on which the roots reach their maximum
  std::array<int, NC + 1> ESTOP{};    // maturity: end of canopy growth (day)
  std::array<int, NC + 1> DAYHAR{};   // harvest day
  std::array<double, NC + 1> RDEP{};    // factor on the rooting depth of the growth curve (-)
  std::array<double, NC + 1> AK1{};     // largest canopy cover (fraction)
  std::array<double, NC + 1> PANFAC{};  // pan factor: potential evapotranspiration per pan evaporation (-)
  std::array<double, NC + 1> PD{};      // root length per unit depth that scales the root distribution (-)
  std::array<double, NC + 2> CRPCOV{};  // canopy cover of each crop (fraction)
  // Weekly weather [week 1..NWEEK]
  int NWEEK = 0;  // number of weeks of the year
  int JK = 0;     // current week of the weekly tables (heat flow)
  std::array<double, MAXNOWEEKS + 1> PAN{};     // pan evaporation of the week (mm)
  std::array<double, MAXNOWEEKS + 1> WTDEP{};   // water-table depth of the week (BBC 5) (mm)
  std::array<double, MAXNOWEEKS + 1> AVETEM{};  // mean air temperature of the week (degC)
  std::array<double, MAXNOWEEKS + 1> AMP{};     // half the daily air-temperature range of the week (degC)
  std::array<double, MAXNOWEEKS + 1> ETIME_{};  // ETIME: day of each weekly value (a system macro takes the plain name)
  // Daily potentials and rates (shared by the frame and the plants)
  double DLYEP = 0;  // potential soil evaporation of the day (mm)
  double DLYTP = 0;  // potential transpiration of the day (mm)
  double ER = 0;     // evaporation rate of the step at the surface boundary (mm/d)
  double TRANP = 0;  // potential transpiration of the step (mm)
  double TRANA = 0;  // actual transpiration (root uptake) of the step (mm)
  double EFLUX = 0;  // evaporation of the step in the capacity model (mm)
  double ERMAX = 0;  // peak evaporation rate of the day (mm/d)
  double WFDD = 0;   // largest upward flux the surface can deliver (mm/d)
  double HROOT = 0;  // root water potential (mm)
};

}  // namespace kovalin
