#include "model/frame/percol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/frame/calendar.h"
#include "model/carbon/carbon_turnover.h"
#include "model/chemistry/chemistry.h"
#include "model/carbon/co2_diffusion.h"
#include "model/chemistry/equil_constants.h"
#include "core/errors.h"
#include "model/plants/evapotranspiration.h"
#include "model/heat/heat_flow.h"
#include "model/water/hydraulics.h"
#include "model/water/irrigation.h"
#include "model/frame/load_year.h"
#include "model/plants/plant_growth.h"
#include "model/reports/reports.h"
#include "model/solutes/solute_transport.h"
#include "model/frame/time_step.h"
#include "model/water/water_flow.h"
#include "model/minerals/weathering.h"

// Clay migration and physical weathering are not part of the process model
// yet: their calls (INIT_CLAY_MIGRATION, CLAY_MIGRATION1_PRECDE,
// CLAY_MIGRATION2_POSTCDE, PHYSICAL_WEATHERING) are left out of the year and
// the hand-back keeps the bulk density unchanged. Daily time-depth files are
// not written yet either.

namespace kovalin {

namespace {

void open_report(ProcessModel& pm, TextWriter& f, bool& flag, const std::string& name) {
  f.open(pm.link.dir / name);
  flag = true;
}

// Equilibrates every compartment node on the current arrays.
void equilibrate_profile(ProcessModel& pm) {
  if (pm.TYPECHEM != 2) return;
  equilibrate_nodes(pm, 2, pm.KK - 1);
}

// Amount of species s in the profile (mmol/m2): solution plus exchange.
double profile_amount(const ProcessModel& pm, int s) {
  double sum = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) {
    sum += pm.SE[s][i] * pm.W[i] * pm.VOLUME;
    if (s != 16 && s != 17) sum += pm.XSE[s][i] * pm.RHO[i] * pm.VOLUME / pm.VAL[s];
  }
  return sum;
}

void load_application(ProcessModel& pm) {
  const int n = pm.IRRNO;
  pm.IRRBEG = pm.AIRRBG[n];
  pm.IRATE = pm.IRATEA[n];
  pm.IRRIG = pm.IRRIGA[n];
  if (pm.IRRFLG[n] == 1)
    pm.RSE = pm.ARSE[n];
  else
    pm.ISE = pm.ARSE[n];
}

}  // namespace

// ------------------------------------------------------------------ entry

void PERCOL(ProcessModel& pm) {
  reset_module_state(pm);
  pm.RFMAMORPHITE = pm.link.RFMAMORPHITE;
  pm.RFMOTHERITE = pm.link.RFMOTHERITE;
  pm.FTMP.open(pm.link.dir / "tmpdmp.txt", /*append=*/true);
  pm.BFTMP = true;
  pm.EXTERNALCALL = false;
  pm.VGNACTIVELOCAL = false;
  pm.TYPECHEM = 2;
  pm.COUNT10 = 1;
  pm.DEBUGPOINT = false;
  pm.FLOG.open(pm.link.dir / "PERCOL.log");
  pm.BFLOG = true;
  pm.TEMPCOUNT = 0;
  pm.TEMPCOUNTMONTH = 0;
  pm.CLAYCOUNT = 0;
  pm.OLDMONTH = 1;
  pm.OLDDAY = 1;
  load_year_constants(pm);
  ADAPTCONST(pm, 25.0);
  pm.IFGTEM = 1;
  for (int i = 1; i <= MAXLAYERS; ++i) pm.APH[i] = 7;
  pm.MINDISPAR = pm.link.MINDISPAR_IN_USE;
  for (int m = 1; m <= NRMINERALS; ++m) pm.MINNAMES[m] = MINERAL_NAMES[m];

  MAINC(pm);

  WWRITELN(pm, " Simulation complete.");
  WWRITELN(pm, " Open " + pm.OUTNAME + " in a text editor.");
  WWRITELN(pm, "  Files " + pm.OUTNAME + " and " + pm.SUMNAME + " can be imported ");
  WWRITELN(pm, " into a spreadsheet or graphing package.");
  STOPC(pm);
  pm.FTMP.close();
  pm.BFTMP = false;
}

void MAINC(ProcessModel& pm) {
  pm.OK14C = true;
  pm.IYRTOT = 1;
  pm.N1PRT = 0;
  pm.IAUTOIRRG = 0;

  const std::string dashes(53, '-');
  WWRITELN(pm, dashes);
  WWRITELN(pm, "   If you have not prepared a data file:");
  WWRITELN(pm, "   copy the soil and water file of an example scenario");
  WWRITELN(pm, "   to a new name, so that the new");
  WWRITELN(pm, "   file is edited to reflect the scenario to be simulated.");
  WWRITELN(pm, "   Proceed with the simulation if a data file is ready.");
  WWRITELN(pm, "   Otherwise, stop this run and prepare a data file.");
  WWRITELN(pm, dashes);
  WWRITELN(pm, "  Enter input data file name > ");
  WWRITELN(pm, pm.link.FILE0);

  // The year's input file must exist (it gives its name to the reports).
  const std::string& f0 = pm.link.FILE0;
  if (!std::filesystem::exists(pm.link.dir / f0))
    throw InOutError("the year's soil and water file is missing", f0);

  pm.OUTNAME = f0 + ".OUT";
  pm.SUMNAME = f0 + ".SUM";
  pm.BTCNAME = f0 + ".BTC";
  pm.IRRNAME = f0 + ".IRR";
  pm.SCHNAME = f0 + ".SCH";
  pm.SALNAME = f0 + ".sal";
  pm.WATNAME = f0 + ".wat";
  pm.MATNAME = f0 + ".mat";

  open_report(pm, pm.F11, pm.BF11, pm.OUTNAME);
  pm.F11.writeln(pm.OUTNAME);

  WWRITELN(pm, " Starting to read data");
  READCNEW(pm);
  if (!pm.DIMOK)
    throw InOutError("the year's data exceed the dimensions of the process model (see PERCOL.log)", f0);

  ROTHC_INIT(pm, "RC" + f0.substr(std::min<size_t>(2, f0.size())));
  WE_INIT(pm);

  int IFGSUM = 0;
  if (pm.IFILE >= 2) {
    open_report(pm, pm.F12, pm.BF12, pm.SUMNAME);
    IFGSUM = 1;
  }
  pm.IFGBTC = 0.0;
  if (pm.IFILE >= 3) {
    open_report(pm, pm.F13, pm.BF13, pm.BTCNAME);
    pm.IFGBTC = 1.0;
  }
  if (pm.CH_IRR_FLAG == 1) open_report(pm, pm.F45, pm.BF45, pm.IRRNAME);
  if (pm.IFILE >= 4) {
    open_report(pm, pm.F15, pm.BF15, pm.SALNAME);
    open_report(pm, pm.F16, pm.BF16, pm.WATNAME);
    open_report(pm, pm.F17, pm.BF17, pm.MATNAME);
  }
  MAINC2(pm, IFGSUM);
}

void STOPC(ProcessModel& pm) {
  struct Entry { TextWriter* f; bool* flag; };
  const Entry files[] = {{&pm.F11, &pm.BF11}, {&pm.F12, &pm.BF12}, {&pm.F13, &pm.BF13},
                         {&pm.F45, &pm.BF45}, {&pm.F15, &pm.BF15}, {&pm.F16, &pm.BF16},
                         {&pm.F17, &pm.BF17}, {&pm.FLOG, &pm.BFLOG}};
  for (const auto& e : files) {
    if (*e.flag) {
      e.f->close();
      *e.flag = false;
    }
  }
  pm.BF40 = false;
  pm.plant.F40.reset();
}

// ------------------------------------------------------------- the year

void init_year(ProcessModel& pm) {
  const int KK = pm.KK;
  pm.RR.fill(0.0);
  pm.RR1I = 0;
  pm.FLAGC = 0;

  pm.HHIGH *= KPA_TO_MM;
  pm.HLOW *= KPA_TO_MM;
  pm.HDRY *= KPA_TO_MM;
  pm.VOLUME = pm.DLZ * 1.0;

  pm.DAYM = pm.ADAY;
  pm.MONTH = pm.AMONTH;
  pm.YEAR = pm.AYEAR;
  pm.IY = pm.YEAR;
  pm.IM = pm.MONTH;
  pm.IDAYM = pm.DAYM;

  // Roots at the start of the year.
  const int c = std::max(pm.CROPNO, 1);
  if (pm.IGROWTH[c] == 2) {
    pm.TRL = 0;
    pm.RDZ = 0;
    pm.RDF.fill(0.0);
  } else if (pm.IGROWTH[c] == 1) {
    double RDFTOT = 0;
    for (int i = 2; i <= KK - 1; ++i) RDFTOT += pm.RDF[i];
    for (int i = 2; i <= KK - 1; ++i) pm.RDF[i] = RDFTOT <= 0 ? 0.0 : pm.RDF[i] / RDFTOT;
    for (int i = 2; i <= KK - 1; ++i)
      if (pm.RDF[i] > 0) pm.RDZ = (i - 1) * pm.DLZ;
  }

  // Summary segments: depths in mm to node indices.
  for (int j = 1; j <= 3; ++j) pm.ND[j] = static_cast<int>(round_even(pm.ND[j] / pm.DLZ)) + 1;
  if (pm.ND[1] > KK || pm.ND[1] < 2)
    pm.ND[1] = static_cast<int>(round_even(pm.PDEPTH / (3 * pm.DLZ) + 1));
  if (pm.ND[2] > KK || pm.ND[2] < 3)
    pm.ND[2] = static_cast<int>(round_even(2 * pm.PDEPTH / (3 * pm.DLZ) + 1));
  if (pm.ND[3] > KK || pm.ND[3] < 3) pm.ND[3] = KK - 1;
  pm.ND[4] = KK - 1;
  pm.DEP1 = (pm.ND[1] - 1) * pm.DLZ;
  pm.DEP2 = (pm.ND[2] - 1) * pm.DLZ;
  pm.DEP3 = (pm.ND[3] - 1) * pm.DLZ;
  const std::string deps = " Depth boundaries in summary file set at " + fmt_f(pm.DEP1, 7, 1) + ", " +
                           fmt_f(pm.DEP2, 7, 1) + " and " + fmt_f(pm.DEP3, 7, 1) + " mm.";
  WWRITELN(pm, deps);
  pm.F11.writeln(deps);

  for (int i = 1; i <= KK; ++i) {
    pm.W[i] = pm.AW[i];
    pm.Y[i] = pm.W[i];
    pm.L[i] = 0;
    pm.RG[i] = 0;
    pm.B[i] = 0;
    pm.TEM[i] = pm.ATEM[i];
    pm.H[i] = pm.AH[i] * KPA_TO_MM;
    pm.G[i] = pm.H[i];
    pm.AEV[i] = pm.AAEV[i];
    pm.BCAM[i] = pm.ABCAM[i];
    pm.KS[i] = pm.AKS[i];
  }

  WATDAT(pm);
  WWRITELN(pm, " K-Theta-h relations calculated and written to .OUT file. ");
  WWRITELN(pm, " ");

  // Micropores: water held at the macro/micro threshold (hPa = 1.022 mm... kPa/10).
  for (int i = 2; i <= KK - 1; ++i)
    pm.MICROPOROSITY[i] = THETA(pm, i, pm.link.MACROMICROHPA / 10.0 * KPA_TO_MM);

  // Start water profile.
  if (pm.PRIOR == 2) {
    for (int i = 1; i <= KK; ++i) pm.W[i] = THETA(pm, i, pm.H[i]);
  } else {
    for (int i = 1; i <= KK; ++i) pm.H[i] = POTL(pm, i, pm.W[i]);
  }
  for (int i = 1; i <= KK; ++i) {
    pm.TG[i] = std::max(pm.TS[i] - pm.W[i], 0.01);
    if (pm.PRIOR == 2)
      pm.Y[i] = pm.W[i];
    else
      pm.G[i] = pm.H[i];
  }

  // Water table: hydrostatic below it, at least capillary rise above it.
  pm.BBPOT = pm.ABBPOT;
  if (pm.BBC == 1 || pm.BBC == 5) {
    pm.NODEWT = KK - static_cast<int>(std::trunc(pm.BBPOT / pm.DLZ));
    const double DIFF = pm.BBPOT - (KK - pm.NODEWT) * pm.DLZ;
    for (int i = pm.NODEWT; i <= KK - 1; ++i) pm.H[i] = (i - pm.NODEWT) * pm.DLZ + DIFF;
    for (int i = pm.NODEWT - 1; i >= std::max(pm.NODEWT - 4, 1); --i)
      pm.H[i] = std::max(pm.H[i], DIFF - (pm.NODEWT - i) * pm.DLZ);
    for (int i = 1; i <= KK; ++i) {
      const double WNEW = THETA(pm, i, pm.H[i]);
      if (WNEW > 0)
        for (int s = 1; s <= 16; ++s) pm.SE[s][i] *= pm.W[i] / WNEW;
      pm.W[i] = WNEW;
      pm.Y[i] = pm.W[i];
      pm.G[i] = pm.H[i];
    }
  }

  pm.WEEKO = 0;
  for (int i = 1; i <= KK; ++i) {
    pm.FC[i] = THETA(pm, i, pm.FC[i] * KPA_TO_MM);
    pm.WP[i] = THETA(pm, i, -153300.0);
    pm.D[i] = THETA(pm, i, pm.D[i] * KPA_TO_MM);
  }

  pm.IFGRAT = 0;
  static constexpr int kVal[] = {2, 2, 1, 1, 1, 2, 1, 2, 1, 1, 1, 3, 3, 2, 1, 0, 0};
  for (int s = 1; s <= 17; ++s) pm.VAL[s] = kVal[s - 1];

  // Initial chemical equilibrium of every compartment.
  for (int i = 2; i <= KK - 1; ++i) {
    WWRITELN(pm, " Bringing segment" + std::to_string(i - 1) + " into chemical equilibrium.");
    pm.GYPA[i] = pm.GYPA[i] * 1e6 / (pm.DLZ * 172.0);
    pm.CALCITEA[i] = pm.CALCITEA[i] * 1e6 / (pm.DLZ * 100.0);
    if (pm.TYPECHEM == 2) equilibrate_start_node(pm, i);
  }

  CALCPHLAB(pm, pm.APH);
  if (pm.NN1 == 1) {
    WWRITELN(pm, " Calculated selectivity coefficients are:");
    pm.F11.writeln("1             Calculated selectivity coefficients ");
    pm.F11.writeln("*Segment           Selectivity coefficients");
    for (int i = 2; i <= KK - 1; ++i) {
      const RLL* sc[] = {&pm.SC1, &pm.SC2, &pm.SC3, &pm.SC4, &pm.SC5, &pm.SC6, &pm.SC7, &pm.SC8,
                         &pm.SC9, &pm.SC10, &pm.SC11, &pm.SC12, &pm.SC13, &pm.SC14, &pm.SC15};
      std::string line = fmt_i(i - 1, 0);
      for (const RLL* a : sc) line += " " + fmt_f((*a)[i], 15, 8);
      WWRITELN(pm, line);
      pm.F11.writeln(line);
    }
    pm.NN1 = 0;
  }

  for (int i = 2; i <= KK - 1; ++i) {
    for (int s = 1; s <= MAXCHEM; ++s) {
      pm.XSE[s][i] = pm.AXSE[s][i];
      pm.XSE_CLAY[s][i] = pm.AXSE_CLAY[s][i];
      pm.XSE_OC[s][i] = pm.AXSE_OC[s][i];
      pm.SE[s][i] = pm.SEA[s][i];
    }
    pm.PH[i] = pm.APH[i];
    pm.PCO2[i] = pm.APCO2[i];
    pm.CEC[i] = pm.ACEC[i];
    pm.CALCITE[i] = pm.CALCITEA[i];
    pm.GYP[i] = pm.GYPA[i];
  }
}

void MAINC2(ProcessModel& pm, int IFGSUM) {
  pm.IFGSUM = IFGSUM;
  init_year(pm);
  const int KK = pm.KK;

  for (pm.CYCNO = 1; pm.CYCNO <= pm.NYC; ++pm.CYCNO) {
    pm.IINITIALIZE = 1;
    pm.DAYM = pm.ADAY;
    pm.MONTH = pm.AMONTH;
    pm.YEAR = pm.AYEAR;
    pm.IY = pm.YEAR;
    pm.IM = pm.MONTH;
    pm.IDAYM = pm.DAYM;
    pm.IRRNO = 1;
    pm.IRRBEG = pm.AIRRBG[1];
    pm.IRATE = pm.IRATEA[1];
    pm.IRRIG = pm.IRRIGA[1];
    pm.CROPNO = 0;
    pm.NPRIN = 1;
    pm.N1PRT = 0;
    pm.RSUME = 0;
    pm.FMAX = 1e10;
    pm.R24 = 0;
    pm.DELT = 0;
    pm.IRREND = 0;
    pm.R9 = 0;
    pm.JK = 1;
    pm.ITIME_TO_PRINT = 0;
    pm.IFLG2 = 0;
    pm.IFLG3 = 0;
    pm.R30 = 0;
    pm.CRPCOV[1] = 0;
    pm.HEAD = 0;
    pm.DLYTP = 0;
    pm.DLYEP = 0;
    pm.TRANA = 0;
    pm.TRANP = 0;
    pm.EFLDEN = 0;
    pm.FLXDEN[1] = 1e10;
    pm.ERMAX = 0;
    pm.WFDD = 0;
    pm.HROOT = pm.G[1];
    pm.CULTNO = 1;
    pm.FGS = 0;
    pm.FERNO = 1;
    pm.PPTS1 = pm.PPTS6 = pm.PPTS8 = pm.PPTS12 = 0;
    pm.SOLS1 = pm.SOLS6 = pm.SOLS8 = pm.SOLS12 = 0;
    pm.CDCO2 = 0;

    for (int s = 1; s <= MAXCHEM; ++s) {
      pm.SFER[s] = pm.WRUNOFF_LOAD[s] = pm.CRUNOFF_LOAD[s] = 0;
      pm.SS[s][KK] = pm.BBSE[s];
      pm.SE[s][KK] = pm.BBSE[s];
      pm.CRSE[s] = pm.CISE[s] = pm.CFER[s] = pm.CLSE[s] = pm.CUSE[s] = pm.CMINER[s] = pm.APDSE[s] = 0;
    }
    if (pm.IRRFLG[1] == 1)
      pm.RSE = pm.ARSE[1];
    else
      pm.ISE = pm.ARSE[1];

    for (int i = 2; i <= KK - 1; ++i) {
      pm.EC[i] = pm.DELGIBB[i] = pm.DELGYP[i] = pm.DECALCITE[i] = pm.DELCO2[i] = 0;
      for (int s = 5; s <= 8; ++s) pm.XSE[s][i] = 0;
      for (int s = 13; s <= 16; ++s) pm.XSE[s][i] = 0;
      for (int s = 1; s <= MAXCHEM; ++s) pm.SS[s][i] = pm.SE[s][i];
    }

    if (pm.link.host) pm.link.host->year_progress_max(pm.CUMT);
    for (pm.DAY = pm.DAY1; pm.DAY <= pm.CUMT; ++pm.DAY) run_day(pm);

    // Automatic irrigations are rebuilt in every cycle.
    if (pm.NYC > 1 && pm.CH_IRR_FLAG == 1) {
      int kept = 0;
      for (int n = 1; n <= pm.NIRRIG; ++n) {
        if (pm.IRRFLG[n] == 3) continue;
        ++kept;
        pm.IRRFLG[kept] = pm.IRRFLG[n];
        pm.AIRRBG[kept] = pm.AIRRBG[n];
        pm.IRRIGA[kept] = pm.IRRIGA[n];
        pm.IRATEA[kept] = pm.IRATEA[n];
        pm.FRAC1[kept] = pm.FRAC1[n];
        pm.ARSE[kept] = pm.ARSE[n];
      }
      // The sentinel moves down with the list.
      pm.IRRFLG[kept + 1] = pm.IRRFLG[pm.NIRRIG + 1];
      pm.AIRRBG[kept + 1] = pm.AIRRBG[pm.NIRRIG + 1];
      pm.IRRIGA[kept + 1] = pm.IRRIGA[pm.NIRRIG + 1];
      pm.IRATEA[kept + 1] = pm.IRATEA[pm.NIRRIG + 1];
      pm.NIRRIG = kept;
    }
  }

  ROTHC_EXIT(pm);
  WE_EXIT(pm);
  PASSDATAOUT(pm);
}

// ------------------------------------------------------------- one day

void run_day(ProcessModel& pm) {
  const int KK = pm.KK;

  if (pm.IINITIALIZE == 1) {
    pm.RR.fill(0.0);
    pm.AWATER = pm.POROSITY = 0;
    pm.CRAIN = pm.CIRRIG = pm.CTRANP = pm.WTRANP = pm.CTRANA = pm.WTRANA = 0;
    pm.CEVAPP = pm.WEVAPP = pm.CEVAPA = pm.WEVAPA = pm.CLW = pm.FWBTCI = pm.EXCESS = 0;
    pm.FW.fill(0.0);
    pm.CFW.fill(0.0);
    pm.FW0 = pm.CFW0 = 0;
    for (int i = 1; i <= KK; ++i) {
      pm.A[i] = pm.WTRAN[i] = pm.CTRAN[i] = pm.WFW[i] = 0;
    }
    for (int i = 2; i <= KK - 1; ++i) {
      pm.AWATER += pm.W[i] * pm.DLZ;
      pm.POROSITY += pm.TS[i] * pm.DLZ;
    }
    for (int s = 1; s <= NCHEM1; ++s)
      pm.CRSE[s] = pm.CISE[s] = pm.CFER[s] = pm.LSE[s] = pm.CLSE[s] = pm.CRUNOFF_LOAD[s] = 0;
    for (int s = 1; s <= NCHEM; ++s) pm.APDSE[s] = profile_amount(pm, s);
    pm.PPTS1 = pm.PPTS6 = pm.PPTS8 = pm.PPTS12 = 0;
    pm.SOLS1 = pm.SOLS6 = pm.SOLS8 = pm.SOLS12 = 0;
    pm.CDCO2 = 0;
    pm.IINITIALIZE = 0;
  }

  pm.TIMDAY = 0;
  pm.R20 = 0;
  pm.TIME = pm.DAY - 1;
  pm.WEEK = static_cast<int>(round_even((pm.DAY - 1) / 7.0)) + 1;
  pm.WEEK = std::clamp(pm.WEEK, 1, MAXNOWEEKS);

  if (pm.WEEK > pm.WEEKO && pm.BBC == 5) {
    pm.FMAX = 1e10;
    pm.WBBPOT = pm.BBPOT;
    pm.WEEKO = pm.WEEK;
    pm.BBINC = pm.PDEPTH - pm.WTDEP[pm.WEEK] + 0.5 * pm.DLZ - pm.WBBPOT;
  }

  if (std::fabs(pm.NSUM - 999.0) >= 0.01) {
    char line[160];
    std::snprintf(line, sizeof line, " DAY%d  Infiltration:%lld mm   ET:%lld mm  Drainage:%lld mm", pm.DAY,
                  round_even(pm.CRAIN + pm.CIRRIG), round_even(pm.CEVAPA + pm.CTRANA), round_even(pm.CLW));
    WWRITELN(pm, line);
  }

  // Crops.
  pm.KILPLT = pm.KLPLT;
  if (pm.DAY < pm.PDAY[1]) {
    if (pm.ICUT[1] == 2) pm.KILPLT = 0;
  } else if (pm.KLPLT == 1) {
    const int n = std::min(pm.CROPNO + 1, pm.NCROP);
    if (pm.PDAY[n] == pm.DAY && pm.CROPNO < pm.NCROP) pm.CROPNO = n;
    if (pm.CROPNO > 0 && pm.DAYHAR[pm.CROPNO] < pm.DAY && pm.ICUT[pm.CROPNO] == 2) {
      pm.KILPLT = 0;
      pm.CRPCOV[pm.CROPNO] = 0;
      pm.RDZ = 0;
    }
  }

  if (pm.JK < MAXNOWEEKS && pm.ETIME_[pm.JK] < pm.DAY) pm.JK += 1;
  if (pm.KILPLT == 1) GROWTH(pm, std::max(pm.CROPNO, 1));
  if (pm.CH_IRR_FLAG == 1) AUTOIRRG(pm, NCHEM);

  ROTHC_DAILY(pm, pm.MONTH);
  CO2_DIFFUSION(pm);
  for (int i = 1; i <= KK; ++i) pm.PCO2[i] = pm.ROTHC.PCO2[i];
  WE_DAILY(pm);

  for (int i = 2; i <= KK - 1; ++i)
    for (int s = 1; s <= NCHEM; ++s) pm.DUSE[s][i] = 0;

  if (pm.IFOURTH_LAYER == 1)
    pm.ND[4] = std::min(static_cast<int>(round_even(pm.RDZ / pm.DLZ + 1)), KK - 1);

  pm.DLYEP = 0;
  pm.DLYTP = 0;
  if (pm.IFLOW != 3) {
    const int crop = std::max(pm.CROPNO, 1);
    double DLYPAN = 0;
    POTET(pm, pm.PAN[pm.WEEK], DLYPAN, pm.DLYEP, pm.DLYTP, pm.CRPCOV[crop], pm.ERMAX, pm.PANFAC[crop]);
  }

  // Broadcast application due today.
  if (pm.FERNO <= pm.IFR && pm.DFER[pm.FERNO] == pm.DAY) {
    const int f = pm.FERNO;
    if (pm.INCOR[f] > 0) {
      const int last = std::min(pm.INCOR[f] + 1, KK - 1);
      for (int s = 1; s <= NCHEM; ++s) {
        const double add = pm.FER[f][s] * 1000.0 / (pm.INCOR[f] * pm.VOLUME * pm.W[2]);
        for (int i = 2; i <= last; ++i) {
          pm.SE[s][i] += add;
          pm.SS[s][i] = pm.SE[s][i];
        }
      }
    }
    pm.FLAGC = pm.ITERCH - 1;
  }

  // Capacity option: runoff, conductivities and the day's potential rates.
  if (pm.IFLOW == 2) {
    pm.RNOFF = 0;
    if (pm.TIME + 1 >= pm.IRRBEG) {
      if (pm.ROSLOPE > 0.01) {
        double S = 0, S1 = 0;
        RUNOFF((pm.TS[2] + pm.TS[3]) / 2, (pm.WP[2] + pm.WP[3]) / 2, (pm.FC[2] + pm.FC[3]) / 2,
               (pm.W[2] + pm.W[3]) / 2, pm.ROSLOPE, pm.ROCN2, pm.IRRIG, pm.RNOFF, S, S1, pm.TEM[3]);
      }
      pm.HEAD = pm.IRRIG - pm.RNOFF;
      pm.IHEAD = 1;
    }
    for (int i = 1; i <= KK; ++i) pm.B[i] = HC(pm, i, pm.H[i]);
    for (int i = 2; i <= KK - 1; ++i) pm.B[i - 1] = (pm.B[i] + pm.B[i - 1]) / 2;
    pm.WFDD = 0.5 * pm.B[1] * (pm.H[2] + 300000.0) / pm.DLZ;
    double er_sum = 0, tranp_sum = 0;
    for (double t : {0.4, 0.5, 0.6, 0.7, 0.8}) {
      pm.TIMDAY = t;
      pm.DELT = 0.1;
      if (pm.IHEAD == 0 || pm.HEAD <= 0) {
        pm.TRANP = 0;
        ETRANS(pm);
        er_sum += pm.ER * 0.1;
        tranp_sum += pm.TRANP;
      }
    }
    pm.TRANP = tranp_sum;
    pm.ER = 2 * er_sum;
    pm.TIMDAY = 0;
  }

  pm.IEND_OF_DAY = 0;
  while (pm.IEND_OF_DAY != 1) run_step(pm);

  pm.IM = pm.MONTH;
  pm.IY = pm.YEAR;
  if (pm.link.host) {
    pm.link.host->year_progress(pm.DAY);
    if (pm.DAY % 30 == 0) pm.link.host->GENERALREFRESH();
  }
}

// ------------------------------------------------------------ one step

void run_step(ProcessModel& pm) {
  const int KK = pm.KK;
  pm.TIMDAYOLD = pm.TIMDAY;

  // Step length.
  if (pm.IFLOW == 2) {
    pm.TIMDAY = 1;
    pm.DELT = 1;
    pm.R20 = 1;
  } else {
    TSTEP(pm);
  }
  pm.RSUME += pm.DELT;

  // Varying bottom head.
  if (pm.BBC == 5) {
    const double FRACW = (pm.DAY - 7.0 * pm.WEEK + 7.0 + pm.TIMDAY - 1.0) / 7.0;
    pm.BBPOT = pm.BBINC * FRACW + pm.WBBPOT;
    pm.H[KK] = pm.BBPOT;
    const double fall = pm.G[KK] - pm.BBPOT;
    for (int i = KK - 1; i >= 2; --i) {
      if (pm.G[i] < 0) break;
      pm.G[i] = std::max(static_cast<float>(pm.G[i] - fall), 0.0f);
      if (pm.G[i] < 0) break;
    }
  }

  // Root uptake.
  if (pm.IFLOW == 1) {
    pm.TRANP = 0;
    ETRANS(pm);
    if (pm.IHEAD == 0 && pm.TRANP > 0) WUPTAK(pm);
  } else if (pm.IFLOW == 2) {
    pm.DELT = 0.5;
    WUPTAK(pm);
    pm.DELT = 1;
  }

  if (pm.IFLOW == 1) WATFLO(pm);

  // Steady-state flow.
  if (pm.IFLOW == 3) {
    if (pm.IHEAD == 0 && pm.TIME >= pm.IRRBEG) {
      pm.HEAD = pm.IRRIG;
      pm.IHEAD = 1;
      pm.IRREND = pm.IRATE > 0 ? pm.IRRIG / pm.IRATE : 99999.0;
    }
    for (int i = 1; i <= KK; ++i) {
      if (pm.IHEAD == 1) {
        pm.FLXDEN[i] = pm.IRATE;
        pm.FMAX = std::max(std::fabs(pm.CONQ * pm.DLZ / pm.DELM), std::fabs(pm.FLXDEN[i]));
      } else {
        pm.FLXDEN[i] = 0;
        pm.FMAX = std::fabs(pm.CONQ * pm.DLZ / pm.DELM);
      }
      pm.FLUX[i] = pm.FLXDEN[i] * pm.DELT;
    }
  }

  // Heat, once per tenth of a day.
  if (pm.IFGTEM == 1 &&
      std::trunc(pm.TIMDAYOLD * 10) != std::trunc(pm.TIMDAY * 10)) {
    HEAT(pm, pm.IFLOW == 2 ? 1.0 : 0.1);
    for (int i = 1; i <= KK; ++i) {
      pm.TEMPGEM[i] += pm.TEM[i];
      pm.ROTHC.TEMPERATURES[pm.OLDMONTH][i] += pm.TEM[i];
    }
    pm.TEMPCOUNT += 1;
    pm.TEMPCOUNTMONTH += 1;
  }

  SINKC(pm);

  // Concentration of the infiltrating water.
  double WINFIL = 0;
  for (int s = 1; s <= NCHEM1; ++s) pm.SS[s][1] = 0;
  if (pm.IHEAD != 0) {
    WINFIL = pm.IFLOW == 2 ? pm.HEAD : pm.FLUX[1];
    if (WINFIL > 1e-6) {
      const int flag = pm.IRRFLG[pm.IRRNO];
      for (int s = 1; s <= NCHEM1; ++s)
        pm.SS[s][1] = flag == 1 ? pm.RSE[s] : pm.ISE[s] + pm.SFER[s] / WINFIL;
    }
  }

  if (pm.IFLOW != 2) SOLC(pm);
  if (pm.CELLW > 1e-4 && (pm.BBC == 1 || pm.BBC == 5)) CELLC(pm);

  // Chemistry.
  pm.FLAGC += 1;
  if (pm.FLAGC == pm.ITERCH || pm.TIME == 0) {
    equilibrate_profile(pm);
    CALCPHLAB(pm, pm.PH);
    pm.FLAGC = 0;
    pm.NN1 = 0;
  }
  if (pm.IFLOW == 2) {
    CALFC(pm, pm.EFLUX);
    pm.FLAGC = pm.ITERCH - 1;
  }

  // Mass balance of the step.
  pm.PDSE.fill(0.0);
  const bool fer_today = pm.FERNO <= pm.IFR && pm.DFER[pm.FERNO] == pm.DAY;
  if (fer_today)
    for (int s = 1; s <= NCHEM; ++s) pm.CFER[s] += pm.FER[pm.FERNO][s] * 1000.0;
  if (pm.IHEAD != 0 && WINFIL > 1e-6) {
    if (pm.IRRFLG[pm.IRRNO] == 1)
      for (int s = 1; s <= NCHEM; ++s) pm.CRSE[s] += pm.RSE[s] * WINFIL;
    else
      for (int s = 1; s <= NCHEM; ++s) pm.CISE[s] += pm.ISE[s] * WINFIL;
  }
  if (fer_today) pm.FERNO += 1;
  for (int i = 2; i <= KK - 1; ++i) {
    for (int s = 1; s <= NCHEM; ++s) {
      double amount = pm.SE[s][i] * pm.W[i] * pm.VOLUME;
      if (s != 16 && s != 17 && pm.VAL[s] != 0) amount += pm.XSE[s][i] * pm.RHO[i] * pm.VOLUME / pm.VAL[s];
      pm.PDSE[s] += amount;
    }
    const double dgyp = pm.DELGYP[i], dcal = pm.DECALCITE[i], dgib = pm.DELGIBB[i];
    const double v = pm.VOLUME;
    if (dgyp > 0) pm.PPTS6 += dgyp * v; else pm.SOLS6 -= dgyp * v;
    if (dcal > 0) pm.PPTS8 += dcal * v; else pm.SOLS8 -= dcal * v;
    if (dgyp + dcal > 0) pm.PPTS1 += (dgyp + dcal) * v; else pm.SOLS1 -= (dgyp + dcal) * v;
    if (dgib > 0) pm.PPTS12 += dgib * v; else pm.SOLS12 -= dgib * v;
    pm.CDCO2 += pm.DELCO2[i] * v;
    pm.DELGYP[i] = pm.DECALCITE[i] = pm.DELGIBB[i] = pm.DELCO2[i] = 0;
  }
  for (int i = 1; i <= KK; ++i) {
    for (int s = 1; s <= NCHEM; ++s) pm.SS[s][i] = pm.SE[s][i];
    pm.SALT[i] = 2 * pm.SE[1][i] + 2 * pm.SE[2][i] + pm.SE[3][i] + pm.SE[4][i] + pm.SE[5][i] +
                 2 * pm.SE[6][i] + pm.SE[7][i] + 2 * pm.SE[8][i] + pm.SE[9][i] + pm.SE[10][i] +
                 pm.SE[11][i];
  }
  for (int s = 1; s <= NCHEM; ++s) {
    pm.CLSE[s] += pm.LSE[s];
    pm.DELSE[s] = pm.PDSE[s] - pm.APDSE[s];
    // Uptake and mineralisation are held as concentration x water content;
    // times the compartment volume they are amounts per m2 like the rest.
    pm.BALSE[s] = pm.CFER[s] + pm.CMINER[s] * pm.VOLUME + pm.CRSE[s] + pm.CISE[s] - pm.CLSE[s] -
                  pm.CUSE[s] * pm.VOLUME - pm.DELSE[s];
  }
  // Solids: dissolution adds to the solution, precipitation removes from it.
  pm.BALSE[1] += pm.SOLS1 - pm.PPTS1;
  pm.BALSE[6] += pm.SOLS6 - pm.PPTS6;
  pm.BALSE[8] += pm.SOLS8 - pm.PPTS8 + pm.CDCO2;
  pm.BALSE[12] += pm.SOLS12 - pm.PPTS12;

  // Water balance.
  pm.OSPOT[1] = 0;
  pm.PWATER = 0;
  if (pm.IHEAD == 0) {
    pm.CTRANP += pm.TRANP;
    pm.CEVAPP += pm.ER * pm.DELT;
  }
  pm.CTRANA += pm.TRANA;
  if (pm.IFLOW != 2) {
    if (pm.FLXDEN[1] < 0) pm.CEVAPA -= pm.FLUX[1];
  } else {
    pm.CEVAPA += pm.EFLUX;
  }
  pm.CLW += pm.FLUX[KK - 1];
  pm.FWBTCI += pm.FLUX[KK - 1];
  pm.FW0 += pm.FLUX[1];
  pm.CFW0 += pm.FLUX[1];
  for (int j = 1; j <= 4; ++j) {
    pm.FW[j] += pm.FLUX[pm.ND[j]];
    pm.CFW[j] += pm.FLUX[pm.ND[j]];
  }
  if (pm.CTRANP > 0.001) pm.YIELDW = 100 * pm.CTRANA / pm.CTRANP;
  for (int i = 2; i <= KK - 1; ++i) {
    pm.TG[i] = std::max(pm.TS[i] - pm.W[i], 0.01);
    pm.WFW[i] += pm.FLUX[i];
    pm.WATER[i] = pm.W[i] * pm.DLZ;
    pm.PWATER += pm.WATER[i];
    pm.TRAN[i] = pm.A[i] * pm.DLZ * pm.DELT;
    pm.WTRAN[i] += pm.TRAN[i];
    pm.WTRANA += pm.TRAN[i];
    pm.CTRAN[i] += pm.TRAN[i];
    pm.A[i] = 0;
  }
  pm.WFW[KK - 1] += pm.FLUX[KK - 1];
  pm.DELWAT = pm.PWATER - pm.AWATER;

  // Water application in progress.
  if (pm.IHEAD == 1) {
    // Water leaving a saturated profile through the surface during an
    // application is already booked as evaporation: it is no negative
    // infiltration and does not join the ponded water.
    const double infil = pm.IFLOW == 2 ? pm.HEAD : std::max(pm.FLUX[1], 0.0);
    if (pm.IRRFLG[pm.IRRNO] == 1)
      pm.CRAIN += infil;
    else
      pm.CIRRIG += infil;
    // What was booked as infiltrated leaves the pond. With the capacity
    // option the whole day's application is taken in at once (FLUX[1] there
    // is the net surface flux after evaporation, so subtracting it would
    // leave the day's evaporation behind as ponded water).
    if (pm.IFLOW == 2)
      pm.HEAD = 0;
    else
      pm.HEAD = static_cast<float>(std::max(pm.HEAD - infil, 0.0));
    const bool next_starts = pm.TIME + pm.DELT >= pm.AIRRBG[pm.IRRNO + 1] - 1e-5;
    const bool duration_passed = pm.TIME + pm.DELT - pm.IRRBEG >= pm.IRREND && pm.HEAD <= 0;
    if (next_starts || duration_passed) {
      double RINDEX;
      if (pm.IRRIG <= 0) {
        RINDEX = 0.25;
      } else {
        RINDEX = ((pm.HEAD + pm.RNOFF) / pm.IRRIG) *
                 (static_cast<float>(std::min(pm.HEAD + pm.RNOFF, 5.0)) / 5.0) *
                 std::sqrt(static_cast<float>(std::min(pm.ROSLOPE, 20.0)) / 20.0) *
                 (static_cast<float>(std::min(pm.IRATE, 100.0)) / 100.0) * 0.1;
      }
      for (int s = 1; s <= NCHEM; ++s) {
        pm.RUNOFF_LOAD[s] = std::min(RINDEX, 0.25) * pm.SFER[s];
        pm.WRUNOFF_LOAD[s] += pm.RUNOFF_LOAD[s];
        pm.CRUNOFF_LOAD[s] += pm.RUNOFF_LOAD[s];
        pm.SFER[s] = std::max(pm.SFER[s] - pm.RUNOFF_LOAD[s], 0.0);
      }
      if (pm.RNOFF + pm.HEAD > 0) {
        pm.IFLGRUNOFF = 1;
        pm.RUNOFF_MM = pm.RNOFF + pm.HEAD;
        pm.EXCESS += pm.HEAD + pm.RNOFF;
        pm.FMAX = 1e10;
        pm.HEAD = 0;
      }
      if (pm.BBC == 1) {
        for (int i = 1; i <= pm.NODEWT && i <= KK; ++i) {
          if (pm.H[i] > 0) pm.H[i] = 0.0f;
          pm.G[i] = pm.H[i];
        }
      }
      pm.RNOFF = 0;
      pm.IHEAD = 0;
      pm.IRRNO += 1;
      if (pm.IRRNO > pm.NIRRIG + 1) pm.IRRNO = pm.NIRRIG + 1;
      load_application(pm);
    }
  }

  pm.WATBAL = pm.CRAIN + pm.CIRRIG - pm.CEVAPA - pm.CTRANA - pm.CLW - pm.DELWAT;
  pm.TIME = pm.DAY - 1 + pm.TIMDAY;

  // Print decision for the main report.
  decide_print(pm);
  if (pm.N1PRT == 0) {
    pm.ITIME_TO_PRINT = 1;
    pm.F11.writeln("");
    const std::string cyc = fmt_i(pm.CYCNO);
    if (pm.IFLOW == 1) {
      pm.F11.writeln(cyc + " SEEPMOD used the Richards equation and CDE option.");
      WWRITELN(pm, cyc + " SEEPMOD using the Richards equation and CDE option.");
    } else if (pm.IFLOW == 2) {
      pm.F11.writeln(cyc + "  SEEPMOD used the capacity model.");
      WWRITELN(pm, cyc + " SEEPMOD using the capacity option.");
    } else {
      pm.F11.writeln(cyc + "B SEEPMOD using steady-state or interrupted steady-state water flow.");
      WWRITELN(pm, cyc + " SEEPMOD using steady-state or interrupted steady-state water flow.");
    }
  }
  if (pm.ITIME_TO_PRINT == 1) {
    equilibrate_profile(pm);
    CALCPHLAB(pm, pm.PH);
    pm.FLAGC = 0;
    OUTC(pm);
    pm.IINITIALIZE = pm.INITFLG;
    for (int i = 1; i <= KK; ++i) pm.WTRAN[i] = pm.WFW[i] = 0;
    pm.WTRANA = 0;
    pm.ITIME_TO_PRINT = 0;
  }

  pm.IFLAG = 0;
  for (int i = 1; i <= KK; ++i) {
    pm.Y[i] = pm.W[i];
    pm.G[i] = pm.H[i];
  }

  accumulate_summary_and_breakthrough(pm);

  // End of the day.
  if (std::fabs(pm.TIMDAY - 1.0) < 0.0001) {
    pm.IEND_OF_DAY = 1;
    CADATE(pm);
    frozen_depth_search(pm);
    if (pm.PRNTOP == 2 && pm.PRINT == 999 && (pm.MONTH > pm.IM || pm.YEAR != pm.IY))
      pm.ITIME_TO_PRINT = 1;
  }

  // Summary line.
  if (pm.IFILE >= 2 && pm.IFGSUM == 1) {
    bool due;
    if (std::fabs(pm.NSUM - 999.0) >= 0.01)
      due = pm.RSUME - pm.NSUM > -0.0001 || pm.N1PRT == 0;
    else
      due = pm.IEND_OF_DAY == 1 && (pm.MONTH > pm.IM || pm.YEAR != pm.IY);
    if (due) write_summary_line(pm);
  }

  pm.N1PRT = 1;
}

}  // namespace kovalin
