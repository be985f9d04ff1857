#include "model/frame/load_year.h"

#include <algorithm>
#include <cmath>

#include "core/numerics.h"
#include "model/frame/calendar.h"
#include "model/frame/profile_fields.h"
#include "model/chemistry/chemistry.h"
#include "model/chemistry/equil_constants.h"
#include "model/water/hydraulics.h"
#include "model/water/irrigation.h"
#include "model/year_files/irrigation_file.h"

namespace kovalin {

namespace {

// A date code (10100 or more) is converted to a day number of the period.
int day_of(const ProcessModel& pm, int v) { return v >= 10100 ? DAYCALC(pm, v) : v; }

void dimension_failure(ProcessModel& pm, const std::string& text) {
  WWRITELN(pm, text);
  pm.frame.DIMOK = false;
}

}  // namespace

void load_year_constants(ProcessModel& pm) {
  if (pm.link.DATAYEARIN) load_equilibrium_constants(pm, *pm.link.DATAYEARIN);
}

void READCNEW(ProcessModel& pm) {
  const DATAREC& d = *pm.link.DATAYEARIN;
  pm.frame.N1PRT = 0;
  pm.frame.DIMOK = true;

  // Calendar of the first day.
  pm.clock.IDATE = d.IDATE;
  const int day1 = d.DAY1;
  if (pm.clock.IDATE == 1) {
    pm.clock.AYEAR = day1 % 100;
    pm.clock.AMONTH = day1 / 10000;
    pm.clock.ADAY = (day1 / 100) % 100;
  } else {
    pm.clock.AYEAR = day1 % 100;
    pm.clock.ADAY = day1 / 10000;
    pm.clock.AMONTH = (day1 / 100) % 100;
  }
  pm.clock.DAYM = pm.clock.ADAY;
  pm.clock.MONTH = pm.clock.AMONTH;
  pm.clock.YEAR = pm.clock.AYEAR;
  pm.clock.CUMT = period_length(pm, d.CUMT1);
  pm.clock.DAY1 = 1;

  pm.clock.DELM = d.DELM;
  pm.clock.CONQ = 0.01;
  pm.clock.NYC = d.NYC;
  pm.frame.PDEPTH = d.PDEPTH;
  pm.frame.DLZ = d.DLZ;
  pm.frame.BBC = d.BBC;
  pm.frame.ABBPOT = d.ABBPOT;
  // A water-table depth becomes the height of the table above the bottom node.
  if (pm.frame.BBC == 1 || pm.frame.BBC == 4 || pm.frame.BBC == 5) pm.frame.ABBPOT = pm.frame.PDEPTH - pm.frame.ABBPOT + 0.5 * pm.frame.DLZ;

  pm.KK = static_cast<int>(round_even(pm.frame.PDEPTH / pm.frame.DLZ)) + 2;
  WWRITELN(pm, "PERCOL is using " + std::to_string(pm.KK - 2) + " segments");

  pm.frame.IFLOW = d.IFLOW;
  pm.frame.THETA1 = d.THETA1;
  pm.frame.IFILE = d.IFILE;
  pm.frame.UNITS = d.UNITS;
  pm.frame.R54 = d.R54;
  pm.frame.PRNTOP = d.PRNTOP2;
  pm.frame.PRINT = d.PRINT2;
  pm.frame.NPRINT = d.NPRINT;
  pm.frame.PRNTAB = d.PRNTAB;
  pm.frame.INITFLG = d.INITFLG;
  pm.frame.NSUM = d.NSUM;
  pm.frame.ND[1] = d.ND1;
  pm.frame.ND[2] = d.ND2;
  pm.frame.ND[3] = d.ND3;
  pm.frame.IFOURTH_LAYER = d.ND4;
  pm.frame.FWBTC = d.FWBTC;
  pm.plant.TRL = 0;

  // Dimension checks.
  if (pm.KK > LL) dimension_failure(pm, "Depth node array too small - increase LL.");
  pm.plant.NWEEK = pm.clock.CUMT / 7 + 1;
  if (pm.plant.NWEEK > IWEEK) dimension_failure(pm, "Increase parameter IWEEK for longer time period.");
  if (pm.frame.NPRINT > IPNT) dimension_failure(pm, "Too many prints - increase parameter IPNT.");
  WWRITELN(pm, "First data table read.");
  if (!pm.frame.DIMOK) return;

  for (int k = 1; k <= pm.frame.NPRINT; ++k) {
    pm.frame.PRTIME[k] = day_of(pm, d.PRTIME[k]);
    pm.frame.FRAC1PRINT[k] = d.FRAC1PRINT[k];
  }
  WWRITELN(pm, "Print times read for option 2.");

  const int KK = pm.KK;
  // Every plain per-compartment field at once; the rest below.
  load_profile_fields(pm, d);
  for (int i = 2; i <= KK - 1; ++i) pm.soil.MODRET[i] = d.MODRET[i - 1];
  pm.soil.ATEM[KK] = pm.soil.ATEM[KK - 1];
  pm.frame.PRIOR = d.PRIOR;
  pm.frame.RHOS2 = d.RHOS2;
  pm.frame.RHOS1 = d.RHOS1;
  pm.frame.RHOS3 = d.RHOS3;
  WWRITELN(pm, "Particle size, starting values, root data read.");

  for (int i = 2; i <= KK - 1; ++i)
    if (pm.soil.MODRET[i] != 0) ESTIMATE_KATH(pm, i);
  pm.frame.WATERTABLEDEPTH = d.WATERTABLEDEPTH;

  for (int i = 2; i <= KK - 1; ++i) {
    pm.soil.PARDEN[i] = 100.0 / ((100.0 - pm.soil.CLAY[i] - 1.7 * pm.soil.OC[i]) / pm.frame.RHOS1 +
                            pm.soil.CLAY[i] / pm.frame.RHOS2 + 1.7 * pm.soil.OC[i] / pm.frame.RHOS3);
    pm.water.TS[i] = std::max((1.0 - pm.soil.RHO[i] / pm.soil.PARDEN[i]) * (100.0 - pm.soil.STONEPERC[i]) / 100.0, 0.05);
  }

  // Uniform-profile values replace the per-compartment ones.
  for (int i = 1; i <= KK; ++i) {
    if (d.AEV1 < 0) pm.soil.AAEV[i] = d.AEV1;
    if (d.BCAM1 > 0) pm.soil.ABCAM[i] = d.BCAM1;
    if (d.CMAT1 > 0) {
      pm.soil.CMATCH[i] = d.CMAT1;
      pm.soil.HMATCH[i] = d.HMAT1;
    }
    if (d.RP1 > 0) pm.water.RP[i] = d.RP1;
    if (d.RHO1 > 0) {
      pm.soil.RHO[i] = d.RHO1;
      pm.water.TS[i] = std::max(1.0 - pm.soil.RHO[i] / pm.soil.PARDEN[i], 0.05);
    }
    if (d.PARDEN1 > 0) pm.water.TS[i] = std::max(1.0 - pm.soil.RHO[i] / pm.soil.PARDEN[i], 0.05);
    if (d.ALAMB1 > 0) pm.soil.LAMBDA[i] = d.ALAMB1;
    if (d.ADDFC < -0.0001) pm.water.FC[i] = d.ADDFC;
    if (d.ADDTH < -0.0001) pm.water.D[i] = d.ADDTH;
  }

  for (int i = 2; i <= KK - 1; ++i) {
    WWRITELN(pm, " Predicting K-theta-h for depth segment " + std::to_string(i - 1));
    RETPRED(pm, i);
    if (pm.soil.MODRET[i] != 0)
      WWRITELN(pm, " a = " + fmt_real(pm.soil.AAEV[i]) + " kPa   b = " + fmt_real(pm.soil.ABCAM[i]) +
                       "  Theta sat = " + fmt_real(pm.water.TS[i]) + "   Ksat = " + fmt_real(pm.soil.AKS[i]) +
                       " mm/d");
  }

  // Boundary nodes take the values of their neighbours.
  auto copy_boundary = [&](RLL& a) {
    a[1] = a[2];
    a[KK] = a[KK - 1];
  };
  for (RLL* a : {&pm.soil.CLAY, &pm.soil.SILT, &pm.soil.RHO, &pm.soil.OC, &pm.soil.CMATCH, &pm.soil.HMATCH, &pm.soil.AH, &pm.soil.AW,
                 &pm.soil.AAEV, &pm.soil.ABCAM, &pm.soil.AKS, &pm.water.TS, &pm.water.RP})
    copy_boundary(*a);
  copy_hydraulic_boundary_nodes(pm);
  if (pm.frame.BBC == 1 || pm.frame.BBC == 5) pm.soil.AH[KK] = pm.frame.ABBPOT / KPA_TO_MM;
  for (int i = 1; i <= KK; ++i) pm.soil.AAEV[i] *= KPA_TO_MM;
  pm.frame.ROCN2 = d.ROCN2;
  pm.frame.ROSLOPE = d.ROSLOPE;
  WWRITELN(pm, "PHYSICAL PROPERTIES COMPLETE.");

  // Crops.
  pm.plant.KLPLT = d.KLPLT;
  pm.plant.NCROP = d.NCROP;
  if (pm.plant.NCROP > NC) {
    dimension_failure(pm, "Increase parameter NC for more crops.");
    return;
  }
  pm.plant.HHIGH = 0;
  pm.plant.HDRY = d.HDRY;
  pm.plant.HLOW = d.HLOW;
  pm.plant.AK2 = d.AK2;
  pm.plant.RRES = d.RRES;
  for (int c = 1; c <= std::min(pm.plant.NCROP, MAXNOCROPS); ++c) {
    pm.plant.IGROWTH[c] = d.IGROWTH[c];
    pm.plant.ICUT[c] = d.ICUT[c];
    pm.plant.RTYPE[c] = d.RTYPE[c];
    pm.plant.PDAY[c] = day_of(pm, d.PDAY[c]);
    pm.plant.ESTART[c] = day_of(pm, d.ESTART[c]);
    pm.plant.RDFDAY[c] = day_of(pm, d.RDFDAY[c]);
    pm.plant.ESTOP[c] = day_of(pm, d.ESTOP[c]);
    pm.plant.DAYHAR[c] = day_of(pm, d.DAYHAR[c]);
    pm.plant.RDEP[c] = d.RDEP[c];
    pm.plant.AK1[c] = d.AK1[c];
    pm.plant.PANFAC[c] = d.PANFAC[c];
    pm.plant.PD[c] = 1.0;
  }
  WWRITELN(pm, "Crop data read.");

  // Solution.
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    for (int s = 1; s <= 7; ++s) pm.sol.SEA[s][i] = d.SEA[s][k];
    for (int s = 12; s <= 15; ++s) pm.sol.SEA[s][i] = d.SEA[s][k];
    pm.carbon.DOC[i] = pm.soil.DOCPERC[i] * pm.soil.RHO[i] * 1.0 * pm.frame.DLZ / 10.0;
    pm.sol.SEA[8][i] = 0;
  }
  pm.water.BBSE.fill(0.0);
  pm.frame.CELLW = d.CELLW;
  WWRITELN(pm, "Soluble cations and anions system.read.");

  // Exchange complex.
  static constexpr int kExch[] = {1, 2, 3, 4, 10, 12};
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    for (int s : kExch) {
      pm.sol.AXSE[s][i] = d.AXSE[s][k];
      pm.sol.AXSE_OC[s][i] = d.AXSE_OC[s][k];
      pm.sol.AXSE_CLAY[s][i] = d.AXSE_CLAY[s][k];
    }
    for (int s = 1; s <= 12; ++s) {
      pm.sol.XSE[s][i] = pm.sol.AXSE[s][i];
      pm.sol.XSE_CLAY[s][i] = pm.sol.AXSE_CLAY[s][i];
      pm.sol.XSE_OC[s][i] = pm.sol.AXSE_OC[s][i];
    }
    pm.chem.CEC[i] = pm.chem.ACEC[i];
    pm.chem.CEC_OC[i] = pm.chem.ACEC_OC[i];
    pm.chem.CEC_CLAY[i] = pm.chem.ACEC_CLAY[i];
  }
  WWRITELN(pm, "Exchangeable cations system.read.");

  // Selectivity coefficients: five given, ten derived.
  for (int i = 2; i <= KK - 1; ++i) {
    pm.chem.SC4[i] = pm.chem.SC1[i] * pm.chem.SC3[i];
    pm.chem.SC5[i] = pm.chem.SC1[i] * pm.chem.SC2[i];
    pm.chem.SC6[i] = pm.chem.SC2[i] / pm.chem.SC3[i];
    pm.chem.SC9[i] = pm.chem.SC1[i] * pm.chem.SC7[i];
    pm.chem.SC10[i] = pm.chem.SC7[i] / pm.chem.SC3[i];
    pm.chem.SC11[i] = pm.chem.SC7[i] / pm.chem.SC2[i];
    pm.chem.SC12[i] = pm.chem.SC8[i] * pm.chem.SC1[i];
    pm.chem.SC13[i] = pm.chem.SC8[i] / pm.chem.SC3[i];
    pm.chem.SC14[i] = pm.chem.SC8[i] / pm.chem.SC2[i];
    pm.chem.SC15[i] = pm.chem.SC8[i] / pm.chem.SC7[i];
  }
  WWRITELN(pm, "Selectivity coefficients system.read.");
  pm.chem.NN1 = d.NN1;
  pm.clock.ITERCH = d.ITERCH;

  // The exchangeable cations must add up to the CEC.
  for (int i = 2; i <= KK - 1; ++i) {
    double S = pm.sol.AXSE[1][i] + pm.sol.AXSE[2][i] + pm.sol.AXSE[3][i] + pm.sol.AXSE[4][i];
    if (pm.frame.TYPECHEM != 1) S += pm.sol.AXSE[10][i] + pm.sol.AXSE[12][i];
    if (std::fabs(S - pm.chem.ACEC[i]) > 0.001 && pm.chem.NN1 == 1) {
      WWRITELN(pm, "  WARNING! : Total exch. cations - CEC at segment " + std::to_string(i) + " is " +
                       fmt_f(S - pm.chem.ACEC[i], 5, 1) + " mmol+/kg.   CEC will be adjusted!");
      pm.chem.ACEC[i] = S;
    }
  }

  // Diffusion and the thermal properties of the solid phases.
  pm.heat.DIFO = d.DIFO;
  for (int i = 1; i <= KK; ++i) {
    pm.heat.PART[2][i] = pm.soil.CLAY[i] * pm.soil.RHO[i] / (pm.frame.RHOS2 * 100.0);
    pm.heat.PART[1][i] = (100.0 - pm.soil.CLAY[i] - 1.7 * pm.soil.OC[i]) * pm.soil.RHO[i] / (pm.frame.RHOS1 * 100.0);
    pm.heat.PART[3][i] = 1.7 * pm.soil.OC[i] * pm.soil.RHO[i] / (pm.frame.RHOS3 * 100.0);
    pm.heat.PART[4][i] = 0;
  }
  // Thermal conductivities of quartz, other minerals, organic matter, water
  // and air in W/(m K), converted to cal/(cm s K) as the heat flow uses them
  // (1 cal/(cm s K) = 418 W/(m K)).
  const double alamo[] = {8.8, 2.9, 0.25, 0.6, 0.025};
  for (int j = 1; j <= 5; ++j) pm.heat.ALAMO[j] = alamo[j - 1] / 418.0;
  const double gq[] = {0.125, 0.125, 0.75}, gm[] = {0.5, 0.5, 0.0};
  for (int j = 1; j <= 3; ++j) {
    pm.heat.GEOMQ[j] = gq[j - 1];
    pm.heat.GEOMOS[j] = gq[j - 1];
    pm.heat.GEOMOM[j] = gm[j - 1];
  }
  // The layer below the profile starts the year from the bottom temperature.
  pm.heat.deep_set = false;

  // Broadcast applications.
  pm.sol.IFR = d.IFR;
  if (pm.sol.IFR > NFR) {
    dimension_failure(pm, "Increase parameter NFR for more chemical applications.");
    return;
  }
  static constexpr int kFerSpecies[] = {1, 2, 3, 4, 5, 6, 7, 8, 12};
  for (int f = 1; f <= pm.sol.IFR; ++f) {
    pm.sol.DFER[f] = day_of(pm, d.DFER[f]);
    pm.sol.INCOR[f] = d.INCOR[f];
    for (int s : kFerSpecies) pm.sol.FER[f][s] = d.FER[s][f];
  }
  WWRITELN(pm, "Chemical applications read.");

  pm.frame.ICULT = d.ICULT;
  if (pm.frame.ICULT > NCULT) {
    dimension_failure(pm, "Increase parameter NCULT for more cultivations.");
    return;
  }
  for (int c = 1; c <= pm.frame.ICULT; ++c) {
    pm.sol.DCULT[c] = day_of(pm, d.DCULT[c]);
    pm.sol.CULTDEP[c] = d.CULTDEP[c];
  }
  WWRITELN(pm, "Cultivation dates read.");

  pm.water.NIRRIG = d.NIRRIG;
  if (pm.water.NIRRIG > IPPT) {
    dimension_failure(pm, "Increase parameter IPPT for more water applications.");
    return;
  }
  pm.water.CH_IRR_FLAG = d.CH_IRR_FLAG;

  // Automatic-irrigation criteria.
  if (pm.water.CH_IRR_FLAG == 1) {
    const IrrigationCriteria c = read_irrigation_criteria(open_irrigation_file(pm));
    pm.water.CHECKDEP = c.check_depth;
    pm.water.CRITIRRIG = -std::fabs(c.critical_potential) * KPA_TO_MM;
    pm.water.REPLENISH_DEP = c.refill_depth;
    for (int s = 1; s <= 7; ++s) pm.water.SEIRR[s] = c.conc[s];
    pm.water.SEIRR[12] = c.conc_species12;
    WWRITELN(pm, " Automated irrigation criteria read.");
    for (int s = 8; s <= 11; ++s) pm.water.SEIRR[s] = 0;
    const double ph = equilibrate_water(pm, pm.water.SEIRR, pm.link.PCO2ATM, pm.soil.ATEM[2]);
    WWRITELN(pm, " pH: " + fmt_real(ph));
    WWRITELN(pm, " Automated irrigation criteria read.");
  }

  // Steady-state flow starts from a uniform water content.
  if (pm.frame.IFLOW == 3) {
    pm.frame.PRIOR = 1;
    pm.plant.KLPLT = 0;
    pm.frame.BBC = 2;
    for (int i = 1; i <= KK; ++i)
      pm.soil.AW[i] = std::fabs(pm.frame.THETA1 - 999.0) < 0.01 ? pm.water.TS[i] : pm.frame.THETA1;
  }
  if (pm.frame.PRIOR == 1) {
    for (int i = 1; i <= KK; ++i) {
      if (pm.soil.AW[i] > pm.water.TS[i]) {
        if (pm.link.log) {
          pm.link.log->DEBUGLOG("  Specified water content is greater than porosity");
          pm.link.log->DEBUGLOG(" At segment " + std::to_string(i) + " theta is " + fmt_real(pm.soil.AW[i]) +
                                ", porosity " + fmt_real(pm.water.TS[i]));
          pm.link.log->DEBUGLOG(" theta set equal to porosity.");
        }
        pm.soil.AW[i] = pm.water.TS[i];
      }
    }
  }

  // Water applications.
  for (auto& a : pm.water.ARSE) a.fill(0.0);
  if (pm.water.CH_IRR_FLAG == 1) {
    READIRRC(pm);
  } else {
    pm.water.IRRFLG[pm.water.NIRRIG + 1] = 1;
  }
  WWRITELN(pm, " Reading rainfall data.........");
  pm.water.SUMIRRIG = 0;
  if (pm.water.CH_IRR_FLAG != 1) {
    static constexpr int kRainSpecies[] = {1, 2, 3, 4, 5, 6, 7, 12};
    for (int i = 1; i <= pm.water.NIRRIG; ++i) {
      pm.water.IRRIGA[i] = d.IRRIGA[i];
      pm.water.IRATEA[i] = d.IRATEA[i];
      for (int s : kRainSpecies) pm.water.ARSE[i][s] = d.ARSE[s][i];
      pm.water.SUMIRRIG += pm.water.IRRIGA[i];
      pm.water.IRRFLG[i] = 1;
      pm.water.FRAC1[i] = d.FRAC1[i];
      pm.water.AIRRBG[i] = (day_of(pm, d.AIRRBG[i]) - 1) + d.FRAC1[i];
      if (i % 1000 == 0) WWRITELN(pm, " Read " + std::to_string(i) + " events");
    }
  }
  for (int i = 1; i <= pm.water.NIRRIG; ++i) {
    for (int s = 8; s <= 11; ++s) pm.water.ARSE[i][s] = 0;
    WWRITELN(pm, " Bringing water" + std::to_string(i) + " into chemical equilibrium.");
    const double ph = equilibrate_water(pm, pm.water.ARSE[i], pm.link.PCO2ATM, pm.soil.ATEM[2]);
    WWRITELN(pm, " pH: " + fmt_real(ph));
  }
  // Sentinel application after the last one: the next start always exists.
  pm.water.AIRRBG[pm.water.NIRRIG + 1] = pm.clock.CUMT + 10;
  pm.water.IRRIGA[pm.water.NIRRIG + 1] = 10;
  pm.water.IRATEA[pm.water.NIRRIG + 1] = 10;
  WWRITELN(pm, " Rain/irrig and dissolved chemicals read.");

  for (int w = 1; w <= pm.plant.NWEEK; ++w) {
    pm.plant.PAN[w] = d.PAN[w];
    pm.plant.WTDEP[w] = d.WTDEP[w];
    pm.plant.AVETEM[w] = d.AVETEM[w];
    pm.plant.AMP[w] = d.AMP[w];
    pm.plant.ETIME_[w] = 7.0 * w - 3.0;
  }
  WWRITELN(pm, " ET and water table data read.");
}

}  // namespace kovalin
