#include "model/carbon/carbon_turnover.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/dmath.h"
#include "core/errors.h"
#include "core/file_replace.h"
#include "core/numerics.h"
#include "core/textio.h"
#include "model/year_files/carbon_year_files.h"

namespace kovalin {

namespace {

// Trace texts (kept as strings so that tracing a day allocates nothing).
const std::string TRACE_ENTER_DAILY = " Entering RothC_Daily";
const std::string TRACE_LEAVE_DAILY = " Leaving RothC_Daily2";

const SoftConstants& soft_of(const ProcessModel& pm) {
  static const SoftConstants defaults{};
  return pm.link.soft ? *pm.link.soft : defaults;
}

// Sets the input split and the relative uptake shares of the vegetation
// named in `veg`; a later name in the list overrides an earlier match.
void set_vegetation(ProcessModel& pm, const std::string& veg) {
  const SoftConstants& s = soft_of(pm);
  ROTHCREC& rc = pm.carbon.ROTHC;
  auto apply = [&](double dpm2rpm, double ecto, double endo, double ca, double mg,
                   double na, double k, double al) {
    rc.DPM2RPM = dpm2rpm;
    rc.FRECTOLITTER = ecto;
    rc.FRENDOLITTER = endo;
    pm.weathering.RELCA = ca;
    pm.weathering.RELMG = mg;
    pm.weathering.RELNA = na;
    pm.weathering.RELK = k;
    pm.weathering.RELAL = al;
  };
  if (veg.find("agriculture") != std::string::npos)
    apply(s.DPM2RPM_AGRICULTURE, s.FRECTOLITTER_AGRICULTURE, s.FRENDOLITTER_AGRICULTURE,
          s.RELCA_AGRICULTURE, s.RELMG_AGRICULTURE, s.RELNA_AGRICULTURE, s.RELK_AGRICULTURE,
          s.RELAL_AGRICULTURE);
  if (veg.find("grassscrub") != std::string::npos)
    apply(s.DPM2RPM_GRASSSCRUB, s.FRECTOLITTER_GRASSSCRUB, s.FRENDOLITTER_GRASSSCRUB,
          s.RELCA_GRASSSCRUB, s.RELMG_GRASSSCRUB, s.RELNA_GRASSSCRUB, s.RELK_GRASSSCRUB,
          s.RELAL_GRASSSCRUB);
  if (veg.find("deciduouswood") != std::string::npos)
    apply(s.DPM2RPM_DECIDUOUSWOOD, s.FRECTOLITTER_DECIDUOUSWOOD,
          s.FRENDOLITTER_DECIDUOUSWOOD, s.RELCA_DECIDUOUSWOOD, s.RELMG_DECIDUOUSWOOD,
          s.RELNA_DECIDUOUSWOOD, s.RELK_DECIDUOUSWOOD, s.RELAL_DECIDUOUSWOOD);
  if (veg.find("coniferouswood") != std::string::npos)
    apply(s.DPM2RPM_CONIFEROUSWOOD, s.FRECTOLITTER_CONIFEROUSWOOD,
          s.FRENDOLITTER_CONIFEROUSWOOD, s.RELCA_CONIFEROUSWOOD, s.RELMG_CONIFEROUSWOOD,
          s.RELNA_CONIFEROUSWOOD, s.RELK_CONIFEROUSWOOD, s.RELAL_CONIFEROUSWOOD);
}

// Largest moisture deficit (mm, negative) of a layer of the given clay %.
double max_deficit(double clayperc, double thickness) {
  const double c = clayperc;
  return -(20.0 + 1.3 * c - 0.01 * c * c) * (0.1 * thickness) / 23.0;
}

}  // namespace

int CLASSIFYMONTH(ProcessModel& pm, double REALDAY) {
  SINGLETRACEWRITELN(pm, " Entering ClassifyMonth");
  static constexpr int common[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  static constexpr int leap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
  const int* ends = (pm.clock.YEAR % 4 == 0) ? leap : common;
  // The smallest month whose last day is not before REALDAY; beyond the
  // year's end, January.
  int month = 1;
  for (int m = 1; m <= 12; ++m) {
    if (REALDAY <= ends[m]) {
      month = m;
      break;
    }
  }
  SINGLETRACEWRITELN(pm, " Leaving ClassifyMonth");
  return month;
}

void ROTHC_INIT(ProcessModel& pm, const std::string& filename) {
  SINGLETRACEWRITELN(pm, " Entering RothC_Init");
  ROTHCREC& rc = pm.carbon.ROTHC;
  const int KK = pm.KK;
  const double PCO2ATM = pm.link.PCO2ATM;
  pm.carbon.RCNAME = filename;

  // Settings of the year start empty.
  rc.DPM2RPM = 0;
  rc.THICKNESSLAYER = pm.frame.DLZ;
  rc.FRECTOLITTER = rc.FRENDOLITTER = rc.PLANTRESSUM = rc.MANURESUM = rc.TOTALMAXTSMD = 0;
  rc.VEGETATIE = "grassscrub";
  for (int m = 1; m <= 12; ++m)
    rc.TOTALACCTSMD[m] = rc.TOTALPLANTRESIDUESIN[m] = rc.TOTALMANUREIN[m] = 0;

  // Pools from the start state of the year; the litter layer is node 1.
  // The moisture deficits left by the previous year's run are carried into
  // January. The module state is rebuilt every year, so they are taken from
  // the start record, which holds the deficits handed back at the end of the
  // previous year (compartment k-1 for node k; the litter never has one).
  const DATAREC* in = pm.link.DATAYEARIN;
  for (int k = 1; k <= KK; ++k) {
    rc.DPMPOOL[k] = rc.RPMPOOL[k] = rc.BIOPOOL[k] = rc.HUMPOOL[k] = rc.IOMPOOL[k] =
        rc.CO2POOL[k] = 0;
    rc.DPMXPOOL[k] = rc.RPMXPOOL[k] = rc.BIOXPOOL[k] = rc.HUMXPOOL[k] = rc.IOMXPOOL[k] =
        rc.CO2XPOOL[k] = 0;
    if (in) {
      const ROTHCREC& src = in->ROTHC;
      if (k == 1) {
        rc.DPMPOOL[1] = src.ECTODPMPOOL;
        rc.RPMPOOL[1] = src.ECTORPMPOOL;
        rc.BIOPOOL[1] = src.ECTOBIOPOOL;
        rc.HUMPOOL[1] = src.ECTOHUMPOOL;
        rc.IOMPOOL[1] = src.ECTOIOMPOOL;
        rc.CO2POOL[1] = src.ECTOCO2POOL;
        if (pm.frame.OK14C) {
          rc.DPMXPOOL[1] = src.ECTODPMXPOOL;
          rc.RPMXPOOL[1] = src.ECTORPMXPOOL;
          rc.BIOXPOOL[1] = src.ECTOBIOXPOOL;
          rc.HUMXPOOL[1] = src.ECTOHUMXPOOL;
          rc.IOMXPOOL[1] = src.ECTOIOMXPOOL;
        }
      } else {
        const int j = k - 1;
        rc.DPMPOOL[k] = src.DPMPOOL[j];
        rc.RPMPOOL[k] = src.RPMPOOL[j];
        rc.BIOPOOL[k] = src.BIOPOOL[j];
        rc.HUMPOOL[k] = src.HUMPOOL[j];
        rc.IOMPOOL[k] = src.IOMPOOL[j];
        rc.CO2POOL[k] = src.CO2POOL[j];
        if (pm.frame.OK14C) {
          rc.DPMXPOOL[k] = src.DPMXPOOL[j];
          rc.RPMXPOOL[k] = src.RPMXPOOL[j];
          rc.BIOXPOOL[k] = src.BIOXPOOL[j];
          rc.HUMXPOOL[k] = src.HUMXPOOL[j];
          rc.IOMXPOOL[k] = src.IOMXPOOL[j];
          rc.CO2XPOOL[k] = src.CO2XPOOL[j];
        }
      }
    }
    for (int c = 1; c <= NCHEM; ++c)
      pm.carbon.CHEMDPMPOOL[c][k] = pm.carbon.CHEMRPMPOOL[c][k] = pm.carbon.CHEMBIOPOOL[c][k] =
          pm.carbon.CHEMHUMPOOL[c][k] = pm.carbon.CHEMIOMPOOL[c][k] = pm.carbon.CHEMCO2POOL[c][k] = 0;
    rc.CLAYPERC[k] = rc.FRACMANUREIN[k] = rc.FRACPLANTIN[k] = 0;
    rc.PCO2[k] = std::max(pm.chem.PCO2[k], PCO2ATM);
    if (in) {
      if (k >= 2 && k <= KK - 1) rc.TOTALACCTSMD[1] += in->ROTHC.ACCTSMD[k - 1];
    } else {
      rc.TOTALACCTSMD[1] += rc.ACCTSMD[k];
    }
    for (int m = 1; m <= 12; ++m) {
      rc.RAINFALL[m] = rc.EVAPOPAN[m] = rc.SOILCOVER[m] = rc.RDEPTH[m] = 0;
      rc.PLANTRESIDUESIN[m][k] = rc.MANUREIN[m][k] = rc.TEMPERATURES[m][k] = 0;
    }
  }

  // The year's carbon-turnover file: vegetation, annual inputs, the pools of
  // the litter row and of every compartment, and the monthly distribution of
  // the inputs.
  read_carbon_year_file(pm.link.dir / filename, pm);
  set_vegetation(pm, rc.VEGETATIE);
  for (int m = 1; m <= 12; ++m) {
    rc.PLANTRESIDUESIN[m][1] = rc.FRECTOLITTER * rc.PLANTRESSUM * rc.TOTALPLANTRESIDUESIN[m] / 100;
    rc.MANUREIN[m][1] = rc.MANURESUM * rc.TOTALMANUREIN[m] / 100;
    for (int k = 2; k <= KK - 1; ++k) {
      rc.FRACPLANTIN[k] = pm.plant.RDF[k];
      rc.PLANTRESIDUESIN[m][k] =
          rc.FRENDOLITTER * rc.PLANTRESSUM * rc.FRACPLANTIN[k] * rc.TOTALPLANTRESIDUESIN[m] / 100;
      rc.MANUREIN[m][k] = 0;
    }
  }

  // Deepest rooted compartment and the rooting depth of the crops.
  for (int k = 2; k <= KK - 1; ++k)
    if (pm.plant.RDF[k] > 0) pm.carbon.MAXROOTCOMP = k - 1;
  for (int i = 1; i <= pm.plant.NCROP && i <= NC; ++i)
    pm.plant.RDEP[i] = (pm.carbon.MAXROOTCOMP - 1) * rc.THICKNESSLAYER / 1300;

  // Clay of the mineral fraction and the largest deficit of the root zone.
  for (int k = 2; k <= KK - 1; ++k) {
    rc.CLAYPERC[k] = 100 * pm.soil.CLAY[k] / (100 - 1.7 * pm.soil.OC[k]);
    if (k - 1 <= pm.carbon.MAXROOTCOMP)
      rc.TOTALMAXTSMD += max_deficit(rc.CLAYPERC[k], rc.THICKNESSLAYER);
  }

  // Monthly rain and pan evaporation of the year (365 days also in leap
  // years; days 1..6 take week 1).
  // An event counts to the month of the day it starts on (its start time
  // is days since the year began, so 31.0 is the first moment of day 32).
  for (int i = 1; i <= pm.water.NIRRIG && i <= MAXNOIRRIG + 1; ++i)
    rc.RAINFALL[CLASSIFYMONTH(pm, std::floor(pm.water.AIRRBG[i]) + 1)] += pm.water.IRRIGA[i];
  for (int d = 1; d <= 365; ++d)
    rc.EVAPOPAN[CLASSIFYMONTH(pm, d)] += pm.plant.PAN[d / 7 + 1] / 7;

  // Monthly profile deficits, bounded by the root zone's largest deficit.
  for (int m = 1; m <= 12; ++m) {
    rc.TOTALACCTSMD[m] =
        std::max(rc.TOTALACCTSMD[m] + rc.RAINFALL[m] - rc.EVAPOPAN[m], rc.TOTALMAXTSMD);
    if (rc.TOTALACCTSMD[m] > 0) rc.TOTALACCTSMD[m] = 0;
  }

  WWRITELN(pm, "C-data read");
  SINGLETRACEWRITELN(pm, " Leaving RothC_Init");
}

void ROTHC_DAILY(ProcessModel& pm, int MONTH) {
  SINGLETRACEWRITELN(pm, TRACE_ENTER_DAILY);
  ROTHCREC& rc = pm.carbon.ROTHC;
  const SoftConstants& s = soft_of(pm);
  const int KK = pm.KK;
  const double D14C = pm.link.D14CVALUE;
  const bool c14 = pm.frame.OK14C;
  // Only the very first year has twin pools that are pool x D14C by
  // construction; a continued run goes on with the ratios it carries.
  const bool first_year = pm.link.IYEAR <= 1 && !pm.link.CONTINUED;

  // Rooting depth of the month; decomposition stops below node B.
  rc.RDEPTH[MONTH] = pm.carbon.MAXROOTCOMP * rc.THICKNESSLAYER;
  const int B = std::min(pm.carbon.MAXROOTCOMP + 1, KK - 1);

  // The month's deficit shared by air-filled porosity over the rooted
  // compartments; the litter node has none.
  for (int k = 1; k <= KK; ++k) rc.ACCTSMD[k] = 0;
  if (rc.TOTALACCTSMD[MONTH] < 0) {
    double S = 0;
    for (int k = 2; k <= B; ++k) S += pm.water.TG[k];
    if (S > 0)
      for (int k = 2; k <= B; ++k) rc.ACCTSMD[k] = rc.TOTALACCTSMD[MONTH] * pm.water.TG[k] / S;
  }

  // Cover of the month.
  rc.SOILCOVER[MONTH] = pm.plant.CRPCOV[1];
  const double cover = rc.SOILCOVER[MONTH] > 0 ? 0.6 : 1.0;

  // Constants of the day.
  const double t = 1.0 / 365.0;
  const double daily = 12.0 / 365.0;
  const double fD = (rc.DPM2RPM + 1 != 0) ? rc.DPM2RPM / (rc.DPM2RPM + 1) : 0.0;
  const double fR = 1 - fD;

  // Plant residues, every node.
  for (int k = 1; k <= KK - 1; ++k) {
    const double in = rc.PLANTRESIDUESIN[MONTH][k];
    const double dpm = daily * fD * in;
    const double rpm = daily * fR * in;
    rc.DPMPOOL[k] += dpm;
    rc.RPMPOOL[k] += rpm;
    if (c14) {
      rc.DPMXPOOL[k] += dpm * D14C;
      rc.RPMXPOOL[k] += rpm * D14C;
    }
  }

  // The plants' uptake of the day returns with the residues: the
  // endo-organic part to the node it came from, the rest to the litter.
  for (int k = 2; k <= KK - 1; ++k) {
    for (int c = 1; c <= NCHEM; ++c) {
      const double u = pm.sol.DUSE[c][k];
      pm.carbon.CHEMDPMPOOL[c][k] += fD * rc.FRENDOLITTER * u;
      pm.carbon.CHEMDPMPOOL[c][1] += fD * rc.FRECTOLITTER * u;
      pm.carbon.CHEMRPMPOOL[c][k] += fR * rc.FRENDOLITTER * u;
      pm.carbon.CHEMRPMPOOL[c][1] += fR * rc.FRECTOLITTER * u;
    }
  }

  // Manure on the litter layer.
  {
    const double F = rc.MANUREIN[MONTH][1];
    const double dpm = 0.49 * daily * F;
    const double rpm = 0.49 * daily * F;
    const double hum = 0.02 * daily * F;
    rc.DPMPOOL[1] += dpm;
    rc.RPMPOOL[1] += rpm;
    rc.HUMPOOL[1] += hum;
    if (c14) {
      rc.DPMXPOOL[1] += dpm * D14C;
      rc.RPMXPOOL[1] += rpm * D14C;
      rc.HUMXPOOL[1] += hum * D14C;
    }
  }

  // Decomposition.
  const double r = s.BIO2HUMRATIO;
  for (int k = 1; k <= KK - 1; ++k) {
    // Rate modifiers of the node.
    double T = single(pm.heat.TEM[k]);
    if (T < -10) T = -10;
    const double a = 47.9 / (1 + dm::exp(106 / (T + 18.3)));
    const double M = max_deficit(rc.CLAYPERC[k], rc.THICKNESSLAYER);
    double b;
    if (std::fabs(0.444 * M) > std::fabs(rc.ACCTSMD[k]) || M == 0)
      b = 1;
    else
      b = 0.2 + 0.8 * (M - rc.ACCTSMD[k]) / (0.556 * M);
    b = std::clamp(b, 0.2, 1.0);

    const double x = s.FACSCALECO2BIOHUM * (1.85 + 1.6 * dm::exp(-0.0786 * rc.CLAYPERC[k]));
    double gD = 1, gR = 1, gB = 1, gH = 1;
    if (pm.link.FORCED && k >= 2) {
      gD = pm.link.MINERALFACTORDPM;
      gR = pm.link.MINERALFACTORRPM;
      gB = pm.link.MINERALFACTORBIO;
      gH = pm.link.MINERALFACTORHUM;
    }
    const double mod = (k <= B) ? a * b * cover * t : 0.0;
    rc.X2[k] = mod / t;

    const double DPM = rc.DPMPOOL[k], RPM = rc.RPMPOOL[k], BIO = rc.BIOPOOL[k],
                 HUM = rc.HUMPOOL[k];
    const double active = DPM + RPM + BIO + HUM;
    rc.X3[k] = active > 0 ? (gD * DPM + gR * RPM + gB * BIO + gH * HUM) / active : 1.0;

    // Fractions lost today and the split of a loss into BIO, HUM and CO2.
    const double lD = 1 - dm::exp(-mod * gD * s.K_DPM);
    const double lR = 1 - dm::exp(-mod * gR * s.K_RPM);
    const double lB = 1 - dm::exp(-mod * gB * s.K_BIO);
    const double lH = 1 - dm::exp(-mod * gH * s.K_HUM);
    const double toBIO = 1 / ((1 + x) * (1 + r));
    const double toHUM = r / ((1 + x) * (1 + r));
    const double toCO2 = x / (1 + x);

    const double LD = -DPM * lD, LR = -RPM * lR, LB = -BIO * lB, LH = -HUM * lH;
    const double lossSum = LD + LR + LB + LH;
    rc.DPMPOOL[k] += LD;
    rc.RPMPOOL[k] += LR;
    rc.BIOPOOL[k] += LB - lossSum * toBIO;
    rc.HUMPOOL[k] += LH - lossSum * toHUM;
    const double co2 = -LD * toCO2 - LR * toCO2 - LB * toCO2 - LH * toCO2;
    rc.CO2POOL[k] += co2;
    const double daily_co2 = single(co2);
    pm.carbon.DAILYCO2POOLINCREASE[k] = daily_co2 < 0 ? 0.0 : daily_co2;

    pm.carbon.DOC[k] = ((rc.BIOPOOL[k] * 100000 / (pm.frame.DLZ * pm.soil.RHO[k]) + 467.99) / 8.14 * pm.frame.DLZ) /
                (1000 * pm.soil.RHO[k]);

    if (c14) {
      // Each flux carries the radiocarbon ratio of the pool it leaves.
      auto ratio = [&](double pool, double xpool) {
        if (first_year || pool == 0) return D14C;
        return xpool / pool;
      };
      const double qD = ratio(DPM, rc.DPMXPOOL[k]);
      const double qR = ratio(RPM, rc.RPMXPOOL[k]);
      const double qB = ratio(BIO, rc.BIOXPOOL[k]);
      const double qH = ratio(HUM, rc.HUMXPOOL[k]);
      const double xLoss = LD * qD + LR * qR + LB * qB + LH * qH;
      rc.DPMXPOOL[k] += LD * qD;
      rc.RPMXPOOL[k] += LR * qR;
      rc.BIOXPOOL[k] += LB * qB - xLoss * toBIO;
      rc.HUMXPOOL[k] += LH * qH - xLoss * toHUM;
      rc.CO2XPOOL[k] += -xLoss * toCO2;
    }

    // Species bound in the pools follow the carbon; what is respired is
    // released to the solution today.
    for (int c = 1; c <= NCHEM; ++c) {
      const double cD = pm.carbon.CHEMDPMPOOL[c][k], cR = pm.carbon.CHEMRPMPOOL[c][k],
                   cB = pm.carbon.CHEMBIOPOOL[c][k], cH = pm.carbon.CHEMHUMPOOL[c][k];
      const double CD = -cD * lD, CR = -cR * lR, CB = -cB * lB, CH = -cH * lH;
      const double sum = CD + CR + CB + CH;
      pm.carbon.CHEMDPMPOOL[c][k] += CD;
      pm.carbon.CHEMRPMPOOL[c][k] += CR;
      pm.carbon.CHEMBIOPOOL[c][k] += CB - sum * toBIO;
      pm.carbon.CHEMHUMPOOL[c][k] += CH - sum * toHUM;
      pm.carbon.CHEMCO2POOL[c][k] = -CD * toCO2 - CR * toCO2 - CB * toCO2 - CH * toCO2;
    }
  }

  // The surface node is in the atmosphere.
  rc.PCO2[1] = pm.link.PCO2ATM;
  pm.chem.PCO2[1] = pm.link.PCO2ATM;

  // What the litter releases joins the next surface application. The pools
  // are concentration x water content of a compartment's volume; the
  // application is in mol/m2.
  if (pm.sol.FERNO >= 1 && pm.sol.FERNO <= MAXNOCHEMAPP + 1)
    for (int c = 1; c <= NCHEM; ++c)
      pm.sol.FER[pm.sol.FERNO][c] += pm.carbon.CHEMCO2POOL[c][1] * pm.chem.VOLUME / 1000;

  SINGLETRACEWRITELN(pm, TRACE_LEAVE_DAILY);
}

void ROTHC_EXIT(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering RothC_Exit");
  ROTHCREC& rc = pm.carbon.ROTHC;
  rc.PCO2[1] = pm.link.PCO2ATM;
  write_carbon_result_file(pm.link.dir / (pm.carbon.RCNAME + ".out"), pm);
  SINGLETRACEWRITELN(pm, " Leaving RothC_Exit");
}

}  // namespace kovalin
