/*
 * Derives one value per soil node from the current state of the process model and writes it as a
 * line per day to the file of each selected variable. open_year fills the list of open files and
 * has to run before end_of_day, which has select_daily_time_depth fill a shared profile for each
 * file and then formats that profile; close_year empties the list. A variable is found again each
 * day by its shown name, and its number in the table of output variables picks the formula in
 * daily_value.
 */
#include "shell/outputs/daily_time_depth.h"

#include <algorithm>

#include "shell/between_years/radiocarbon_decay.h"
#include "shell/outputs/output_variables.h"
#include "shell/outputs/time_depth_files.h"

namespace kovalin {

namespace {

// Solid phase of a node as the daily values use it: bulk density from the
// masses of clay, silt, sand and organic matter, the mass percentages, the
// porosity (at least 0.05) and the clay volume.
struct NodeSolids {
  double rho = 0, clay = 0, silt = 0, sand = 0, oc = 0, porosity = 0, clay_volume = 0;
};

// The carbon pools are in ton per ha; dividing by 10 gives kg per m2, and 1.7 turns carbon into
// organic matter. A mass in kg per m2 over a thickness in mm is kg per dm3: 50 ton C per ha gives
// 8.5, and with 131.5 of clay, silt and sand in 100 mm the density is 1.4.
NodeSolids node_solids(const ProcessModel& pm, int i) {
  const ROTHCREC& c = pm.carbon.ROTHC;
  const double dlz = pm.frame.DLZ;
  const double carbon = c.DPMPOOL[i] + c.RPMPOOL[i] + c.BIOPOOL[i] + c.HUMPOOL[i] + c.IOMPOOL[i];
  NodeSolids s;
  s.rho = (carbon / 10 * 1.7 + pm.soil.CLAYM[i] + pm.soil.SILTM[i] + pm.soil.SANDM[i]) / dlz;
  const double mass = s.rho * dlz;
  // An empty node, or one whose mass is not a number, returns here with its percentages and
  // porosity still 0, which avoids dividing by the mass.
  if (!(mass > 0)) return s;
  s.clay = 100 * pm.soil.CLAYM[i] / mass;
  s.silt = 100 * pm.soil.SILTM[i] / mass;
  s.sand = 100 * pm.soil.SANDM[i] / mass;
  s.oc = (carbon / 10) * 100 / mass;
  // Each term is the volume taken by one constituent in 100 mass units of solids. What is left
  // after organic matter, silt and clay counts as sand and shares the density RHOS1 with silt.
  const double y1 = 1.7 * s.oc / pm.frame.RHOS3, y2 = s.silt / pm.frame.RHOS1,
               y3 = s.clay / pm.frame.RHOS2,
               y4 = (100 - 1.7 * s.oc - s.silt - s.clay) / pm.frame.RHOS1;
  const double sy = y1 + y2 + y3 + y4;
  const double pd = 100 / sy;  // particle density
  // Stones hold no pores, so they scale the pore volume down. With 20 % stones, density 1.25 and
  // particle density 2.5 this is 0.8 * 0.5 = 0.4.
  s.porosity = std::max((100 - pm.soil.STONEPERC[i]) / 100 * (1 - s.rho / pd), 0.05);
  s.clay_volume = (100 - s.porosity) * y3 / sy;
  return s;
}

// The daily value of variable k at node i; ABSENT for a variable without one.
double daily_value(const ProcessModel& pm, int k, int i, const NodeSolids& s) {
  const auto& SE = pm.sol.SE;
  const auto& XSE = pm.sol.XSE;
  const ROTHCREC& c = pm.carbon.ROTHC;
  const double dlz = pm.frame.DLZ;
  switch (k) {
    // The carbonate concentration counts twice because the ion carries two charges, while
    // bicarbonate counts once.
    case 1: return 2 * SE[8][i] + SE[7][i] + SE[11][i] - SE[10][i];
    case 2: {
      const double bases = XSE[1][i] + XSE[2][i] + XSE[3][i] + XSE[4][i];
      // The denominator is the same sum that case 12 reports as CEC, so the two have to change
      // together. Bases of 80 in a total of 100 give 80 %.
      return 100 * bases / (bases + XSE[10][i] + XSE[12][i]);
    }
    case 3: return XSE[1][i];
    // 100 is the molar mass of calcite, and 1e6 turns mg into kg. The thickness cancels out: 1400
    // mmol per dm3 at density 1.4 gives 0.14 / 1.4 = 0.1. Case 14 does the same for gypsum with
    // 172.
    case 4: return (pm.chem.CALCITE[i] * 100 * dlz / 1e6) / (s.rho * dlz);
    case 5: return SE[1][i];
    case 6: return SE[5][i];
    case 7: return SE[8][i];
    case 8: return 2 * SE[1][i] + 2 * SE[2][i] + SE[3][i] + SE[4][i];
    case 9: return pm.chem.EC[i];
    case 10: return pm.chem.ESP[i];
    case 11: return pm.water.CTRAN[i];
    case 12: return XSE[1][i] + XSE[2][i] + XSE[3][i] + XSE[4][i] + XSE[10][i] + XSE[12][i];
    case 13: return pm.water.WFW[i - 1];  // water that entered through the node's top
    case 14: return (pm.chem.GYP[i] * 172 * dlz / 1e6) / (s.rho * dlz);
    case 15: return SE[7][i];
    case 16: return XSE[4][i];
    case 17: return SE[4][i];
    case 18: return XSE[2][i];
    case 19: return SE[2][i];
    case 20: return XSE[3][i];
    case 21: return SE[3][i];
    case 22: return pm.chem.PH[i];
    // About 102 mm of water column equals 1 kPa, so a head of -1022 mm is shown as -10 kPa.
    case 23: return pm.water.H[i] / 102.2;
    case 24: return pm.plant.RDF[i];
    case 25: return pm.chem.SAR[i];
    case 26: return SE[6][i];
    case 27: return pm.water.W[i];
    case 28: return s.rho;
    case 29: return s.clay;
    case 30: return s.silt;
    case 31: return s.sand;
    case 32: return s.oc;
    case 33: return s.porosity;
    case 34: return s.clay_volume;
    // The indicator is summed over the year's steps; the day shows its mean
    // so far, as the year's end value is the mean over the year.
    case 35: return pm.soil.CLAYDISPIND[i] / std::max(pm.soil.CLAYCOUNT, 1.0);
    case 36: return pm.heat.TEM[i];
    case 37: return c.DPMPOOL[i];
    case 38: return c.RPMPOOL[i];
    case 39: return c.BIOPOOL[i];
    case 40: return c.HUMPOOL[i];
    case 41: return c.IOMPOOL[i];
    case 42: return pm.chem.PCO2[i];
    case 43: return XSE[12][i];
    case 44: return pm.weathering.WE.GIBBSITEPOOL[i] / 1000;
    case 45: return SE[12][i];
    case 46: return compartment_radiocarbon(c, i, 1950).delta;
    case 59:
      return available_water(pm.hyd.VGNAL[i], pm.hyd.VGNEN[i], pm.hyd.VGNTS[i], pm.hyd.VGNTR[i]);
    case 85: return c.X2[i];
    case 86: return c.X3[i];
    // Numbers 47 to 58, 60 to 84, 87 and 88 end up here.
    default: return ABSENT;
  }
}

// Whether variable k is meant by NAME: its name occurs in NAME (for the two
// rate modifiers the name without " (-)").
bool names_variable(std::string_view NAME, int k) {
  std::string_view v = output_variables()[k].name;
  if (k == 85 || k == 86) v = v.substr(0, v.size() - 4);
  return NAME.find(v) != std::string_view::npos;
}

}  // namespace

// The profile is first cleared to ABSENT, so values of a variable handled before cannot remain.
// The loop does not stop at the first match: if several names occur in NAME, the highest number
// overwrites the others.
void select_daily_time_depth(const ProcessModel& pm, std::string_view NAME, PROFILE& daily) {
  const int last = std::min(pm.KK - 1, MAXLAYERS);
  for (int i = 2; i <= last; ++i) daily[i] = ABSENT;
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
    if (!names_variable(NAME, k)) continue;
    for (int i = 2; i <= last; ++i) daily[i] = daily_value(pm, k, i, node_solids(pm, i));
  }
}

void DailyTimeDepthFiles::open_year(const std::filesystem::path& dir, int year,
                                    const std::vector<std::string>& selected,
                                    int MAXPLUSCOMPARTMENTS, double DLZ) {
  // Files of a preceding year are closed first, so the list holds files of one year only.
  close_year();
  max_rows_ = MAXPLUSCOMPARTMENTS;
  for (const std::string& name : selected) {
    // The limit counts opened files, not names tried, so an unknown name takes no place. Names
    // after the sixth opened file are ignored.
    if (files_.size() == 6) break;
    const std::optional<int> k = find_output_variable(name);
    if (!k) continue;
    File file{std::string(output_variables()[*k].name), TextWriter()};
    file.f.open(dir / (std::to_string(year) + "_" + blank_free_name(*k) + ".tdd"));
    write_time_depth_header(file.f, max_rows_, "   365 (nrows, no. days)", DLZ, units_text(*k));
    files_.push_back(std::move(file));
  }
  line_.reserve(static_cast<size_t>(max_rows_) * 26 + 2);
}

void DailyTimeDepthFiles::end_of_day(const ProcessModel& pm) {
  const int layers = pm.KK - 2;
  for (File& file : files_) {
    select_daily_time_depth(pm, file.name, values_);
    line_.clear();
    // Lines are aligned at the bottom: the absent rows come first, so the deepest compartment is
    // in the last column. With KK 52 there are 50 layers, and 60 rows give 10 times -999 followed
    // by 50 values.
    for (int i = layers; i < max_rows_; ++i) line_ += "-999 ";
    for (int i = 2; i <= pm.KK - 1 && i <= MAXLAYERS; ++i) {
      line_ += fmt_real(values_[i]);
      line_ += ' ';
    }
    file.f.writeln(line_);
    // Flushing each day lets a reader follow the file while the year is still running.
    file.f.flush();
  }
}

void DailyTimeDepthFiles::close_year() {
  for (File& file : files_) file.f.close();
  files_.clear();
}

}  // namespace kovalin
