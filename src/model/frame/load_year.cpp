#include "model/frame/load_year.h"

#include <algorithm>
#include <cmath>

#include "model/frame/calendar.h"
#include "model/chemistry/chemistry.h"
#include "model/chemistry/equil_constants.h"
#include "model/water/hydraulics.h"
#include "model/water/irrigation.h"

namespace kovalin {

namespace {

// A date code (10100 or more) is converted to a day number of the period.
int day_of(const ProcessModel& pm, int v) { return v >= 10100 ? DAYCALC(pm, v) : v; }

void dimension_failure(ProcessModel& pm, const std::string& text) {
  WWRITELN(pm, text);
  pm.DIMOK = false;
}

}  // namespace

void load_year_constants(ProcessModel& pm) {
  if (pm.link.DATAYEARIN) load_equilibrium_constants(pm, *pm.link.DATAYEARIN);
}

void READCNEW(ProcessModel& pm) {
  const DATAREC& d = *pm.link.DATAYEARIN;
  pm.N1PRT = 0;
  pm.DIMOK = true;

  // Calendar of the first day.
  pm.IDATE = d.IDATE;
  const int day1 = d.DAY1;
  if (pm.IDATE == 1) {
    pm.AYEAR = day1 % 100;
    pm.AMONTH = day1 / 10000;
    pm.ADAY = (day1 / 100) % 100;
  } else {
    pm.AYEAR = day1 % 100;
    pm.ADAY = day1 / 10000;
    pm.AMONTH = (day1 / 100) % 100;
  }
  pm.DAYM = pm.ADAY;
  pm.MONTH = pm.AMONTH;
  pm.YEAR = pm.AYEAR;
  pm.NP1 = 100000;
  pm.CUMT = day_of(pm, d.CUMT1);
  pm.DAY1 = 1;

  pm.DELM = d.DELM;
  pm.CONQ = 0.01;
  pm.NYC = d.NYC;
  pm.PDEPTH = d.PDEPTH;
  pm.DLZ = d.DLZ;
  pm.BBC = d.BBC;
  pm.ABBPOT = d.ABBPOT;
  // A water-table depth becomes the height of the table above the bottom node.
  if (pm.BBC == 1 || pm.BBC == 4 || pm.BBC == 5) pm.ABBPOT = pm.PDEPTH - pm.ABBPOT + 0.5 * pm.DLZ;

  pm.KK = static_cast<int>(round_even(pm.PDEPTH / pm.DLZ)) + 2;
  WWRITELN(pm, "PERCOL is using " + std::to_string(pm.KK - 2) + " segments");

  pm.IFLOW = d.IFLOW;
  pm.THETA1 = d.THETA1;
  pm.IFILE = d.IFILE;
  pm.UNITS = d.UNITS;
  pm.R54 = d.R54;
  pm.PRNTOP = d.PRNTOP2;
  pm.PRINT = d.PRINT2;
  pm.NPRINT = d.NPRINT;
  pm.PRNTAB = d.PRNTAB;
  pm.INITFLG = d.INITFLG;
  pm.NSUM = d.NSUM;
  pm.ND[1] = d.ND1;
  pm.ND[2] = d.ND2;
  pm.ND[3] = d.ND3;
  pm.IFOURTH_LAYER = d.ND4;
  pm.FWBTC = d.FWBTC;
  pm.TRL = 0;

  // Dimension checks.
  if (pm.KK > LL) dimension_failure(pm, "Depth node array too small - increase LL.");
  pm.NWEEK = pm.CUMT / 7 + 1;
  if (pm.NWEEK > IWEEK) dimension_failure(pm, "Increase parameter IWEEK for longer time period.");
  if (pm.NPRINT > IPNT) dimension_failure(pm, "Too many prints - increase parameter IPNT.");
  WWRITELN(pm, "First data table read.");
  if (!pm.DIMOK) return;

  for (int k = 1; k <= pm.NPRINT; ++k) {
    pm.PRTIME[k] = day_of(pm, d.PRTIME[k]);
    pm.FRAC1PRINT[k] = d.FRAC1PRINT[k];
  }
  WWRITELN(pm, "Print times read for option 2.");

  const int KK = pm.KK;
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    pm.CLAY[i] = d.CLAY[k];
    pm.SILT[i] = d.SILT[k];
    pm.SAND[i] = d.SAND[k];
    pm.OC[i] = d.OC[k];
    pm.CLAYM[i] = d.CLAYM[k];
    pm.SILTM[i] = d.SILTM[k];
    pm.SANDM[i] = d.SANDM[k];
    pm.FINESANDM[i] = d.FINESANDM[k];
    pm.OCM[i] = d.OCM[k];
    pm.MODRET[i] = d.MODRET[k];
    pm.AW[i] = d.AW[k];
    pm.AH[i] = d.AH[k];
    pm.RDF[i] = d.RDF[k];
    pm.ATEM[i] = d.ATEM[k];
    pm.MM21[i] = d.MM21[k];
    pm.SUM21[i] = d.SUM21[k];
    pm.STONEPERC[i] = d.STONEPERC[k];
    pm.SAR[i] = d.SAR[k];
    pm.PH[i] = d.PH[k];
  }
  pm.ATEM[KK] = pm.ATEM[KK - 1];
  pm.PRIOR = d.PRIOR;
  pm.RHOS2 = d.RHOS2;
  pm.RHOS1 = d.RHOS1;
  pm.RHOS3 = d.RHOS3;
  WWRITELN(pm, "Particle size, starting values, root data read.");

  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    pm.AAEV[i] = d.AAEV[k];
    pm.ABCAM[i] = d.ABCAM[k];
    pm.RHO[i] = d.RHO[k];
    pm.CMATCH[i] = d.CMATCH[k];
    pm.HMATCH[i] = d.HMATCH[k];
    pm.RP[i] = d.RP[k];
    pm.LAMBDA[i] = d.LAMBDA[k];
    pm.FC[i] = d.FC[k];
    pm.D[i] = d.D[k];
    if (pm.MODRET[i] != 0) ESTIMATE_KATH(pm, i);
  }
  pm.WATERTABLEDEPTH = d.WATERTABLEDEPTH;

  for (int i = 2; i <= KK - 1; ++i) {
    pm.PARDEN[i] = 100.0 / ((100.0 - pm.CLAY[i] - 1.7 * pm.OC[i]) / pm.RHOS1 +
                            pm.CLAY[i] / pm.RHOS2 + 1.7 * pm.OC[i] / pm.RHOS3);
    pm.TS[i] = std::max((1.0 - pm.RHO[i] / pm.PARDEN[i]) * (100.0 - pm.STONEPERC[i]) / 100.0, 0.05);
  }

  // Uniform-profile values replace the per-compartment ones.
  for (int i = 1; i <= KK; ++i) {
    if (d.AEV1 < 0) pm.AAEV[i] = d.AEV1;
    if (d.BCAM1 > 0) pm.ABCAM[i] = d.BCAM1;
    if (d.CMAT1 > 0) {
      pm.CMATCH[i] = d.CMAT1;
      pm.HMATCH[i] = d.HMAT1;
    }
    if (d.RP1 > 0) pm.RP[i] = d.RP1;
    if (d.RHO1 > 0) {
      pm.RHO[i] = d.RHO1;
      pm.TS[i] = std::max(1.0 - pm.RHO[i] / pm.PARDEN[i], 0.05);
    }
    if (d.PARDEN1 > 0) pm.TS[i] = std::max(1.0 - pm.RHO[i] / pm.PARDEN[i], 0.05);
    if (d.ALAMB1 > 0) pm.LAMBDA[i] = d.ALAMB1;
    if (d.ADDFC < -0.0001) pm.FC[i] = d.ADDFC;
    if (d.ADDTH < -0.0001) pm.D[i] = d.ADDTH;
  }
  for (int i = 1; i <= KK; ++i) pm.OLDRHO[i] = pm.RHO[i];

  for (int i = 2; i <= KK - 1; ++i) {
    WWRITELN(pm, " Predicting K-theta-h for depth segment " + std::to_string(i - 1));
    RETPRED(pm, i);
    if (pm.MODRET[i] != 0)
      WWRITELN(pm, " a = " + fmt_real(pm.AAEV[i]) + " kPa   b = " + fmt_real(pm.ABCAM[i]) +
                       "  Theta sat = " + fmt_real(pm.TS[i]) + "   Ksat = " + fmt_real(pm.AKS[i]) +
                       " mm/d");
  }

  // Boundary nodes take the values of their neighbours.
  auto copy_boundary = [&](RLL& a) {
    a[1] = a[2];
    a[KK] = a[KK - 1];
  };
  for (RLL* a : {&pm.CLAY, &pm.SILT, &pm.RHO, &pm.OC, &pm.CMATCH, &pm.HMATCH, &pm.AH, &pm.AW,
                 &pm.AAEV, &pm.ABCAM, &pm.AKS, &pm.TS, &pm.RP})
    copy_boundary(*a);
  copy_hydraulic_boundary_nodes(pm);
  if (pm.BBC == 1 || pm.BBC == 5) pm.AH[KK] = pm.ABBPOT / KPA_TO_MM;
  for (int i = 1; i <= KK; ++i) pm.AAEV[i] *= KPA_TO_MM;
  pm.ROCN2 = d.ROCN2;
  pm.ROSLOPE = d.ROSLOPE;
  WWRITELN(pm, "PHYSICAL PROPERTIES COMPLETE.");

  // Crops.
  pm.KLPLT = d.KLPLT;
  pm.NCROP = d.NCROP;
  if (pm.NCROP > NC) {
    dimension_failure(pm, "Increase parameter NC for more crops.");
    return;
  }
  pm.HHIGH = 0;
  pm.HDRY = d.HDRY;
  pm.HLOW = d.HLOW;
  pm.AK2 = d.AK2;
  pm.RRES = d.RRES;
  for (int c = 1; c <= std::min(pm.NCROP, MAXNOCROPS); ++c) {
    pm.IGROWTH[c] = d.IGROWTH[c];
    pm.ICUT[c] = d.ICUT[c];
    pm.RTYPE[c] = d.RTYPE[c];
    pm.PDAY[c] = day_of(pm, d.PDAY[c]);
    pm.ESTART[c] = day_of(pm, d.ESTART[c]);
    pm.RDFDAY[c] = day_of(pm, d.RDFDAY[c]);
    pm.ESTOP[c] = day_of(pm, d.ESTOP[c]);
    pm.DAYHAR[c] = day_of(pm, d.DAYHAR[c]);
    pm.RDEP[c] = d.RDEP[c];
    pm.AK1[c] = d.AK1[c];
    pm.PANFAC[c] = d.PANFAC[c];
    pm.PD[c] = 1.0;
  }
  WWRITELN(pm, "Crop data read.");

  // Solution.
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    for (int s = 1; s <= 7; ++s) pm.SEA[s][i] = d.SEA[s][k];
    for (int s = 12; s <= 15; ++s) pm.SEA[s][i] = d.SEA[s][k];
    pm.DOCPERC[i] = d.DOCPERC[k];
    pm.DOC[i] = pm.DOCPERC[i] * pm.RHO[i] * 1.0 * pm.DLZ / 10.0;
    pm.SEA[8][i] = 0;
  }
  pm.BBSE.fill(0.0);
  pm.CELLW = d.CELLW;
  WWRITELN(pm, "Soluble cations and anions system.read.");

  // Exchange complex.
  static constexpr int kExch[] = {1, 2, 3, 4, 10, 12};
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    for (int s : kExch) {
      pm.AXSE[s][i] = d.AXSE[s][k];
      pm.AXSE_OC[s][i] = d.AXSE_OC[s][k];
      pm.AXSE_CLAY[s][i] = d.AXSE_CLAY[s][k];
    }
    pm.ACEC[i] = d.ACEC[k];
    pm.ACEC_OC[i] = d.ACEC_OC[k];
    pm.ACEC_CLAY[i] = d.ACEC_CLAY[k];
    for (int s = 1; s <= 12; ++s) {
      pm.XSE[s][i] = pm.AXSE[s][i];
      pm.XSE_CLAY[s][i] = pm.AXSE_CLAY[s][i];
      pm.XSE_OC[s][i] = pm.AXSE_OC[s][i];
    }
    pm.CEC[i] = pm.ACEC[i];
    pm.CEC_OC[i] = pm.ACEC_OC[i];
    pm.CEC_CLAY[i] = pm.ACEC_CLAY[i];
  }
  WWRITELN(pm, "Exchangeable cations system.read.");

  // Selectivity coefficients: five given, ten derived.
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    pm.SC1[i] = d.SC1[k];
    pm.SC2[i] = d.SC2[k];
    pm.SC3[i] = d.SC3[k];
    pm.APCO2[i] = d.APCO2[k];
    pm.CALCITEA[i] = d.CALCITEA[k];
    pm.GYPA[i] = d.GYPA[k];
    pm.SC7[i] = d.SC7[k];
    pm.SC8[i] = d.SC8[k];
    pm.SC4[i] = pm.SC1[i] * pm.SC3[i];
    pm.SC5[i] = pm.SC1[i] * pm.SC2[i];
    pm.SC6[i] = pm.SC2[i] / pm.SC3[i];
    pm.SC9[i] = pm.SC1[i] * pm.SC7[i];
    pm.SC10[i] = pm.SC7[i] / pm.SC3[i];
    pm.SC11[i] = pm.SC7[i] / pm.SC2[i];
    pm.SC12[i] = pm.SC8[i] * pm.SC1[i];
    pm.SC13[i] = pm.SC8[i] / pm.SC3[i];
    pm.SC14[i] = pm.SC8[i] / pm.SC2[i];
    pm.SC15[i] = pm.SC8[i] / pm.SC7[i];
  }
  WWRITELN(pm, "Selectivity coefficients system.read.");
  pm.NN1 = d.NN1;
  pm.ITERCH = d.ITERCH;

  // The exchangeable cations must add up to the CEC.
  for (int i = 2; i <= KK - 1; ++i) {
    double S = pm.AXSE[1][i] + pm.AXSE[2][i] + pm.AXSE[3][i] + pm.AXSE[4][i];
    if (pm.TYPECHEM != 1) S += pm.AXSE[10][i] + pm.AXSE[12][i];
    if (std::fabs(S - pm.ACEC[i]) > 0.001 && pm.NN1 == 1) {
      WWRITELN(pm, "  WARNING! : Total exch. cations - CEC at segment " + std::to_string(i) + " is " +
                       fmt_f(S - pm.ACEC[i], 5, 1) + " mmol+/kg.   CEC will be adjusted!");
      pm.ACEC[i] = S;
    }
  }

  // Diffusion and the thermal properties of the solid phases.
  pm.DIFO = d.DIFO;
  pm.DIFA = pm.DIFB = pm.GDIF = pm.BAROM = 0;
  for (int i = 1; i <= KK; ++i) {
    pm.PART[2][i] = pm.CLAY[i] * pm.RHO[i] / (pm.RHOS2 * 100.0);
    pm.PART[1][i] = (100.0 - pm.CLAY[i] - 1.7 * pm.OC[i]) * pm.RHO[i] / (pm.RHOS1 * 100.0);
    pm.PART[3][i] = 1.7 * pm.OC[i] * pm.RHO[i] / (pm.RHOS3 * 100.0);
    pm.PART[4][i] = 0;
  }
  // Thermal conductivities of quartz, other minerals, organic matter, water
  // and air in W/(m K), converted to cal/(cm s K) as the heat flow uses them
  // (1 cal/(cm s K) = 418 W/(m K)).
  const double alamo[] = {8.8, 2.9, 0.25, 0.6, 0.025};
  for (int j = 1; j <= 5; ++j) pm.ALAMO[j] = alamo[j - 1] / 418.0;
  const double gq[] = {0.125, 0.125, 0.75}, gm[] = {0.5, 0.5, 0.0};
  for (int j = 1; j <= 3; ++j) {
    pm.GEOMQ[j] = gq[j - 1];
    pm.GEOMOS[j] = gq[j - 1];
    pm.GEOMOM[j] = gm[j - 1];
  }

  // Broadcast applications.
  pm.IFR = d.IFR;
  if (pm.IFR > NFR) {
    dimension_failure(pm, "Increase parameter NFR for more chemical applications.");
    return;
  }
  static constexpr int kFerSpecies[] = {1, 2, 3, 4, 5, 6, 7, 8, 12};
  for (int f = 1; f <= pm.IFR; ++f) {
    pm.DFER[f] = day_of(pm, d.DFER[f]);
    pm.INCOR[f] = d.INCOR[f];
    for (int s : kFerSpecies) pm.FER[f][s] = d.FER[s][f];
  }
  WWRITELN(pm, "Chemical applications read.");

  pm.ICULT = d.ICULT;
  if (pm.ICULT > NCULT) {
    dimension_failure(pm, "Increase parameter NCULT for more cultivations.");
    return;
  }
  for (int c = 1; c <= pm.ICULT; ++c) {
    pm.DCULT[c] = day_of(pm, d.DCULT[c]);
    pm.CULTDEP[c] = d.CULTDEP[c];
  }
  WWRITELN(pm, "Cultivation dates read.");

  pm.NIRRIG = d.NIRRIG;
  if (pm.NIRRIG > IPPT) {
    dimension_failure(pm, "Increase parameter IPPT for more water applications.");
    return;
  }
  pm.CH_IRR_FLAG = d.CH_IRR_FLAG;

  // Automatic-irrigation criteria.
  if (pm.CH_IRR_FLAG == 1) {
    TextReader& r = open_irrigation_criteria(pm);
    for (int n = 0; n < 3; ++n) r.readln();
    pm.CHECKDEP = r.read_real();
    r.readln();
    pm.CRITIRRIG = -std::fabs(r.read_real()) * KPA_TO_MM;
    r.readln();
    for (int n = 0; n < 5; ++n) r.readln();
    pm.REPLENISH_DEP = r.read_real();
    r.readln();
    for (int n = 0; n < 5; ++n) r.readln();
    for (int s = 1; s <= 7; ++s) pm.SEIRR[s] = r.read_real();
    pm.SEIRR[12] = r.read_real();
    r.readln();
    WWRITELN(pm, " Automated irrigation criteria read.");
    for (int s = 8; s <= 11; ++s) pm.SEIRR[s] = 0;
    const double ph = equilibrate_water(pm, pm.SEIRR, pm.link.PCO2ATM, pm.ATEM[2]);
    WWRITELN(pm, " pH: " + fmt_real(ph));
    WWRITELN(pm, " Automated irrigation criteria read.");
  }

  // Steady-state flow starts from a uniform water content.
  if (pm.IFLOW == 3) {
    pm.PRIOR = 1;
    pm.KLPLT = 0;
    pm.BBC = 2;
    for (int i = 1; i <= KK; ++i)
      pm.AW[i] = std::fabs(pm.THETA1 - 999.0) < 0.01 ? pm.TS[i] : pm.THETA1;
  }
  if (pm.PRIOR == 1) {
    for (int i = 1; i <= KK; ++i) {
      if (pm.AW[i] > pm.TS[i]) {
        if (pm.link.log) {
          pm.link.log->DEBUGLOG("  Specified water content is greater than porosity");
          pm.link.log->DEBUGLOG(" At segment " + std::to_string(i) + " theta is " + fmt_real(pm.AW[i]) +
                                ", porosity " + fmt_real(pm.TS[i]));
          pm.link.log->DEBUGLOG(" theta set equal to porosity.");
        }
        pm.AW[i] = pm.TS[i];
      }
    }
  }

  // Water applications.
  for (auto& a : pm.ARSE) a.fill(0.0);
  if (pm.CH_IRR_FLAG == 1) {
    READIRRC(pm);
  } else {
    pm.IRRFLG[pm.NIRRIG + 1] = 1;
  }
  WWRITELN(pm, " Reading rainfall data.........");
  pm.SUMIRRIG = 0;
  if (pm.CH_IRR_FLAG != 1) {
    static constexpr int kRainSpecies[] = {1, 2, 3, 4, 5, 6, 7, 12};
    for (int i = 1; i <= pm.NIRRIG; ++i) {
      pm.IRRIGA[i] = d.IRRIGA[i];
      pm.IRATEA[i] = d.IRATEA[i];
      for (int s : kRainSpecies) pm.ARSE[i][s] = d.ARSE[s][i];
      pm.SUMIRRIG += pm.IRRIGA[i];
      pm.IRRFLG[i] = 1;
      pm.FRAC1[i] = d.FRAC1[i];
      pm.AIRRBG[i] = (day_of(pm, d.AIRRBG[i]) - 1) + d.FRAC1[i];
      if (i % 1000 == 0) WWRITELN(pm, " Read " + std::to_string(i) + " events");
    }
  }
  for (int i = 1; i <= pm.NIRRIG; ++i) {
    for (int s = 8; s <= 11; ++s) pm.ARSE[i][s] = 0;
    WWRITELN(pm, " Bringing water" + std::to_string(i) + " into chemical equilibrium.");
    const double ph = equilibrate_water(pm, pm.ARSE[i], pm.link.PCO2ATM, pm.ATEM[2]);
    WWRITELN(pm, " pH: " + fmt_real(ph));
  }
  // Sentinel application after the last one: the next start always exists.
  pm.AIRRBG[pm.NIRRIG + 1] = pm.CUMT + 10;
  pm.IRRIGA[pm.NIRRIG + 1] = 10;
  pm.IRATEA[pm.NIRRIG + 1] = 10;
  WWRITELN(pm, " Rain/irrig and dissolved chemicals read.");

  for (int w = 1; w <= pm.NWEEK; ++w) {
    pm.PAN[w] = d.PAN[w];
    pm.WTDEP[w] = d.WTDEP[w];
    pm.AVETEM[w] = d.AVETEM[w];
    pm.AMP[w] = d.AMP[w];
    pm.ETIME_[w] = 7.0 * w - 3.0;
  }
  WWRITELN(pm, " ET and water table data read.");
}

}  // namespace kovalin
