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

}  // namespace kovalin
