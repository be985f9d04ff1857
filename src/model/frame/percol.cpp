#include "model/frame/percol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/numerics.h"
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
#include "model/frame/phases.h"
#include "model/plants/plant_growth.h"
#include "model/reports/reports.h"
#include "model/solutes/solute_transport.h"
#include "model/frame/time_step.h"
#include "model/water/water_flow.h"
#include "model/minerals/weathering.h"
#include "model/clay/clay_migration.h"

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
  pm.io.FTMP.open(pm.link.dir / "tmpdmp.txt", /*append=*/true);
  pm.frame.EXTERNALCALL = false;
  pm.frame.TYPECHEM = 2;
  pm.io.COUNT10 = 1;
  pm.io.FLOG.open(pm.link.dir / "PERCOL.log");
  pm.io.BFLOG = true;
  pm.heat.TEMPCOUNT = 0;
  pm.heat.TEMPCOUNTMONTH = 0;
  pm.soil.CLAYCOUNT = 0;
  pm.clock.OLDMONTH = 1;
  load_year_constants(pm);
  ADAPTCONST(pm, 25.0);
  pm.frame.IFGTEM = 1;
  for (int i = 1; i <= MAXLAYERS; ++i) pm.chem.APH[i] = 7;
  pm.weathering.MINDISPAR = pm.link.MINDISPAR_IN_USE;
  for (int m = 1; m <= NRMINERALS; ++m) pm.weathering.MINNAMES[m] = MINERAL_NAMES[m];

  MAINC(pm);

  WWRITELN(pm, " Simulation complete.");
  WWRITELN(pm, " Open " + pm.io.OUTNAME + " in a text editor.");
  WWRITELN(pm, "  Files " + pm.io.OUTNAME + " and " + pm.io.SUMNAME + " can be imported ");
  WWRITELN(pm, " into a spreadsheet or graphing package.");
  STOPC(pm);
  pm.io.FTMP.close();
}

void MAINC(ProcessModel& pm) {
  pm.frame.OK14C = true;
  pm.frame.N1PRT = 0;
  pm.frame.IAUTOIRRG = 0;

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

  pm.io.OUTNAME = f0 + ".OUT";
  pm.io.SUMNAME = f0 + ".SUM";
  pm.io.BTCNAME = f0 + ".BTC";
  pm.io.IRRNAME = f0 + ".IRR";
  pm.io.SCHNAME = f0 + ".SCH";
  pm.io.SALNAME = f0 + ".sal";
  pm.io.WATNAME = f0 + ".wat";
  pm.io.MATNAME = f0 + ".mat";

  open_report(pm, pm.io.F11, pm.io.BF11, pm.io.OUTNAME);
  pm.io.F11.writeln(pm.io.OUTNAME);

  WWRITELN(pm, " Starting to read data");
  READCNEW(pm);
  if (!pm.frame.DIMOK)
    throw InOutError("the year's data exceed the dimensions of the process model (see PERCOL.log)", f0);

  ROTHC_INIT(pm, "RC" + f0.substr(std::min<size_t>(2, f0.size())));
  WE_INIT(pm);
  INIT_CLAY_MIGRATION(pm);

  int IFGSUM = 0;
  if (pm.frame.IFILE >= 2) {
    open_report(pm, pm.io.F12, pm.io.BF12, pm.io.SUMNAME);
    IFGSUM = 1;
  }
  pm.frame.IFGBTC = 0.0;
  if (pm.frame.IFILE >= 3) {
    open_report(pm, pm.io.F13, pm.io.BF13, pm.io.BTCNAME);
    pm.frame.IFGBTC = 1.0;
  }
  if (pm.water.CH_IRR_FLAG == 1) open_report(pm, pm.io.F45, pm.io.BF45, pm.io.IRRNAME);
  if (pm.frame.IFILE >= 4) {
    open_report(pm, pm.io.F15, pm.io.BF15, pm.io.SALNAME);
    open_report(pm, pm.io.F16, pm.io.BF16, pm.io.WATNAME);
    open_report(pm, pm.io.F17, pm.io.BF17, pm.io.MATNAME);
  }
  MAINC2(pm, IFGSUM);
}

void STOPC(ProcessModel& pm) {
  struct Entry { TextWriter* f; bool* flag; };
  const Entry files[] = {{&pm.io.F11, &pm.io.BF11}, {&pm.io.F12, &pm.io.BF12}, {&pm.io.F13, &pm.io.BF13},
                         {&pm.io.F45, &pm.io.BF45}, {&pm.io.F15, &pm.io.BF15}, {&pm.io.F16, &pm.io.BF16},
                         {&pm.io.F17, &pm.io.BF17}, {&pm.io.FLOG, &pm.io.BFLOG}};
  for (const auto& e : files) {
    if (*e.flag) {
      e.f->close();
      *e.flag = false;
    }
  }
  pm.io.BF40 = false;
  pm.plant.F40.reset();
}

// ------------------------------------------------------------- the year

void init_year(ProcessModel& pm) {
  const int KK = pm.KK;
  pm.frame.RR.fill(0.0);
  pm.clock.FLAGC = 0;

  pm.plant.HHIGH *= KPA_TO_MM;
  pm.plant.HLOW *= KPA_TO_MM;
  pm.plant.HDRY *= KPA_TO_MM;
  pm.chem.VOLUME = pm.frame.DLZ * 1.0;

  pm.clock.DAYM = pm.clock.ADAY;
  pm.clock.MONTH = pm.clock.AMONTH;
  pm.clock.YEAR = pm.clock.AYEAR;
  pm.clock.IY = pm.clock.YEAR;
  pm.clock.IM = pm.clock.MONTH;

  // Roots at the start of the year.
  const int c = std::max(pm.plant.CROPNO, 1);
  if (pm.plant.IGROWTH[c] == 2) {
    pm.plant.TRL = 0;
    pm.plant.RDZ = 0;
    pm.plant.RDF.fill(0.0);
  } else if (pm.plant.IGROWTH[c] == 1) {
    double RDFTOT = 0;
    for (int i = 2; i <= KK - 1; ++i) RDFTOT += pm.plant.RDF[i];
    for (int i = 2; i <= KK - 1; ++i) pm.plant.RDF[i] = RDFTOT <= 0 ? 0.0 : pm.plant.RDF[i] / RDFTOT;
    for (int i = 2; i <= KK - 1; ++i)
      if (pm.plant.RDF[i] > 0) pm.plant.RDZ = (i - 1) * pm.frame.DLZ;
  }

  // Summary segments: depths in mm to node indices.
  for (int j = 1; j <= 3; ++j) pm.frame.ND[j] = static_cast<int>(round_even(pm.frame.ND[j] / pm.frame.DLZ)) + 1;
  if (pm.frame.ND[1] > KK || pm.frame.ND[1] < 2)
    pm.frame.ND[1] = static_cast<int>(round_even(pm.frame.PDEPTH / (3 * pm.frame.DLZ) + 1));
  if (pm.frame.ND[2] > KK || pm.frame.ND[2] < 3)
    pm.frame.ND[2] = static_cast<int>(round_even(2 * pm.frame.PDEPTH / (3 * pm.frame.DLZ) + 1));
  if (pm.frame.ND[3] > KK || pm.frame.ND[3] < 3) pm.frame.ND[3] = KK - 1;
  pm.frame.ND[4] = KK - 1;
  pm.frame.DEP1 = (pm.frame.ND[1] - 1) * pm.frame.DLZ;
  pm.frame.DEP2 = (pm.frame.ND[2] - 1) * pm.frame.DLZ;
  pm.frame.DEP3 = (pm.frame.ND[3] - 1) * pm.frame.DLZ;
  const std::string deps = " Depth boundaries in summary file set at " + fmt_f(pm.frame.DEP1, 7, 1) + ", " +
                           fmt_f(pm.frame.DEP2, 7, 1) + " and " + fmt_f(pm.frame.DEP3, 7, 1) + " mm.";
  WWRITELN(pm, deps);
  pm.io.F11.writeln(deps);

  for (int i = 1; i <= KK; ++i) {
    pm.water.W[i] = pm.soil.AW[i];
    pm.water.Y[i] = pm.water.W[i];
    pm.water.L[i] = 0;
    pm.water.RG[i] = 0;
    pm.water.B[i] = 0;
    pm.heat.TEM[i] = pm.soil.ATEM[i];
    pm.water.H[i] = pm.soil.AH[i] * KPA_TO_MM;
    pm.water.G[i] = pm.water.H[i];
    pm.water.AEV[i] = pm.soil.AAEV[i];
    pm.water.BCAM[i] = pm.soil.ABCAM[i];
    pm.water.KS[i] = pm.soil.AKS[i];
  }

  WATDAT(pm);
  write_hydraulic_tables(pm);
  WWRITELN(pm, " K-Theta-h relations calculated and written to .OUT file. ");
  WWRITELN(pm, " ");

  // Micropores: water held at the macro/micro threshold (hPa = 1.022 mm... kPa/10).
  for (int i = 2; i <= KK - 1; ++i)
    pm.water.MICROPOROSITY[i] = THETA(pm, i, pm.link.MACROMICROHPA / 10.0 * KPA_TO_MM);

  // Start water profile.
  if (pm.frame.PRIOR == 2) {
    for (int i = 1; i <= KK; ++i) pm.water.W[i] = THETA(pm, i, pm.water.H[i]);
  } else {
    for (int i = 1; i <= KK; ++i) pm.water.H[i] = POTL(pm, i, pm.water.W[i]);
  }
  for (int i = 1; i <= KK; ++i) {
    pm.water.TG[i] = std::max(pm.water.TS[i] - pm.water.W[i], 0.01);
    if (pm.frame.PRIOR == 2)
      pm.water.Y[i] = pm.water.W[i];
    else
      pm.water.G[i] = pm.water.H[i];
  }

  // Water table: hydrostatic below it, at least capillary rise above it.
  pm.water.BBPOT = pm.frame.ABBPOT;
  if (pm.frame.BBC == 1 || pm.frame.BBC == 5) {
    pm.water.NODEWT = KK - static_cast<int>(std::trunc(pm.water.BBPOT / pm.frame.DLZ));
    const double DIFF = pm.water.BBPOT - (KK - pm.water.NODEWT) * pm.frame.DLZ;
    for (int i = pm.water.NODEWT; i <= KK - 1; ++i) pm.water.H[i] = (i - pm.water.NODEWT) * pm.frame.DLZ + DIFF;
    for (int i = pm.water.NODEWT - 1; i >= std::max(pm.water.NODEWT - 4, 1); --i)
      pm.water.H[i] = std::max(pm.water.H[i], DIFF - (pm.water.NODEWT - i) * pm.frame.DLZ);
    for (int i = 1; i <= KK; ++i) {
      // The start solution (SE is filled from it below) is diluted by the
      // water the table adds, so that the solutes keep their amounts.
      const double WNEW = THETA(pm, i, pm.water.H[i]);
      if (WNEW > 0)
        for (int s = 1; s <= 16; ++s) pm.sol.SEA[s][i] *= pm.water.W[i] / WNEW;
      pm.water.W[i] = WNEW;
      pm.water.Y[i] = pm.water.W[i];
      pm.water.G[i] = pm.water.H[i];
    }
  }

  pm.clock.WEEKO = 0;
  for (int i = 1; i <= KK; ++i) {
    pm.water.FC[i] = THETA(pm, i, pm.water.FC[i] * KPA_TO_MM);
    pm.water.WP[i] = THETA(pm, i, -153300.0);
    pm.water.D[i] = THETA(pm, i, pm.water.D[i] * KPA_TO_MM);
  }

  static constexpr int kVal[] = {2, 2, 1, 1, 1, 2, 1, 2, 1, 1, 1, 3, 3, 2, 1, 0, 0};
  for (int s = 1; s <= 17; ++s) pm.chem.VAL[s] = kVal[s - 1];

  // Initial chemical equilibrium of every compartment.
  for (int i = 2; i <= KK - 1; ++i) {
    WWRITELN(pm, " Bringing segment" + std::to_string(i - 1) + " into chemical equilibrium.");
    pm.chem.GYPA[i] = pm.chem.GYPA[i] * 1e6 / (pm.frame.DLZ * 172.0);
    pm.chem.CALCITEA[i] = pm.chem.CALCITEA[i] * 1e6 / (pm.frame.DLZ * 100.0);
    if (pm.frame.TYPECHEM == 2) equilibrate_start_node(pm, i);
  }

  CALCPHLAB(pm, pm.chem.APH);
  if (pm.chem.NN1 == 1) {
    WWRITELN(pm, " Calculated selectivity coefficients are:");
    pm.io.F11.writeln("1             Calculated selectivity coefficients ");
    pm.io.F11.writeln("*Segment           Selectivity coefficients");
    for (int i = 2; i <= KK - 1; ++i) {
      const RLL* sc[] = {&pm.chem.SC1, &pm.chem.SC2, &pm.chem.SC3, &pm.chem.SC4, &pm.chem.SC5, &pm.chem.SC6, &pm.chem.SC7, &pm.chem.SC8,
                         &pm.chem.SC9, &pm.chem.SC10, &pm.chem.SC11, &pm.chem.SC12, &pm.chem.SC13, &pm.chem.SC14, &pm.chem.SC15};
      std::string line = fmt_i(i - 1, 0);
      for (const RLL* a : sc) line += " " + fmt_f((*a)[i], 15, 8);
      WWRITELN(pm, line);
      pm.io.F11.writeln(line);
    }
    pm.chem.NN1 = 0;
  }

  for (int i = 2; i <= KK - 1; ++i) {
    for (int s = 1; s <= MAXCHEM; ++s) {
      pm.sol.XSE[s][i] = pm.sol.AXSE[s][i];
      pm.sol.XSE_CLAY[s][i] = pm.sol.AXSE_CLAY[s][i];
      pm.sol.XSE_OC[s][i] = pm.sol.AXSE_OC[s][i];
      pm.sol.SE[s][i] = pm.sol.SEA[s][i];
    }
    pm.chem.PH[i] = pm.chem.APH[i];
    pm.chem.PCO2[i] = pm.chem.APCO2[i];
    pm.chem.CEC[i] = pm.chem.ACEC[i];
    pm.chem.CALCITE[i] = pm.chem.CALCITEA[i];
    pm.chem.GYP[i] = pm.chem.GYPA[i];
  }
}

void MAINC2(ProcessModel& pm, int IFGSUM) {
  pm.frame.IFGSUM = IFGSUM;
  init_year(pm);
  const int KK = pm.KK;

  for (pm.clock.CYCNO = 1; pm.clock.CYCNO <= pm.clock.NYC; ++pm.clock.CYCNO) {
    pm.frame.IINITIALIZE = 1;
    pm.clock.DAYM = pm.clock.ADAY;
    pm.clock.MONTH = pm.clock.AMONTH;
    pm.clock.YEAR = pm.clock.AYEAR;
    pm.clock.IY = pm.clock.YEAR;
    pm.clock.IM = pm.clock.MONTH;
    pm.water.IRRNO = 1;
    load_application(pm);
    pm.plant.CROPNO = 0;
    pm.frame.NPRIN = 1;
    pm.frame.N1PRT = 0;
    pm.frame.RSUME = 0;
    pm.clock.FMAX = 1e10;
    pm.frame.R24 = 0;
    pm.clock.DELT = 0;
    pm.water.IRREND = 0;
    pm.frame.R9 = 0;
    pm.plant.JK = 1;
    pm.frame.ITIME_TO_PRINT = 0;
    pm.frame.IFLG2 = 0;
    pm.frame.IFLG3 = 0;
    pm.frame.R30 = 0;
    pm.plant.CRPCOV[1] = 0;
    pm.water.HEAD = 0;
    pm.plant.DLYTP = 0;
    pm.plant.DLYEP = 0;
    pm.plant.TRANA = 0;
    pm.plant.TRANP = 0;
    pm.water.FLXDEN[1] = 1e10;
    pm.plant.ERMAX = 0;
    pm.plant.WFDD = 0;
    pm.plant.HROOT = pm.water.G[1];
    pm.frame.FGS = 0;
    pm.sol.FERNO = 1;
    pm.sol.PPTS1 = pm.sol.PPTS6 = pm.sol.PPTS8 = pm.sol.PPTS12 = 0;
    pm.sol.SOLS1 = pm.sol.SOLS6 = pm.sol.SOLS8 = pm.sol.SOLS12 = 0;
    pm.sol.CDCO2 = 0;

    for (int s = 1; s <= MAXCHEM; ++s) {
      pm.sol.SFER[s] = pm.sol.WRUNOFF_LOAD[s] = pm.sol.CRUNOFF_LOAD[s] = 0;
      pm.sol.SS[s][KK] = pm.water.BBSE[s];
      pm.sol.SE[s][KK] = pm.water.BBSE[s];
      pm.sol.CRSE[s] = pm.sol.CISE[s] = pm.sol.CFER[s] = pm.sol.CLSE[s] = pm.sol.CUSE[s] = pm.sol.CMINER[s] = pm.sol.APDSE[s] = 0;
      pm.sol.CWEATH[s] = 0;
    }

    for (int i = 2; i <= KK - 1; ++i) {
      pm.chem.EC[i] = pm.chem.DELGIBB[i] = pm.chem.DELGYP[i] = pm.chem.DECALCITE[i] = pm.chem.DELCO2[i] = 0;
      for (int s = 5; s <= 8; ++s) pm.sol.XSE[s][i] = 0;
      for (int s = 13; s <= 16; ++s) pm.sol.XSE[s][i] = 0;
      for (int s = 1; s <= MAXCHEM; ++s) pm.sol.SS[s][i] = pm.sol.SE[s][i];
    }

    if (pm.link.host) pm.link.host->year_progress_max(pm.clock.CUMT);
    for (pm.clock.DAY = pm.clock.DAY1; pm.clock.DAY <= pm.clock.CUMT; ++pm.clock.DAY) run_day(pm);

    // Automatic irrigations are rebuilt in every cycle.
    if (pm.clock.NYC > 1 && pm.water.CH_IRR_FLAG == 1) {
      int kept = 0;
      for (int n = 1; n <= pm.water.NIRRIG; ++n) {
        if (pm.water.IRRFLG[n] == 3) continue;
        ++kept;
        pm.water.IRRFLG[kept] = pm.water.IRRFLG[n];
        pm.water.AIRRBG[kept] = pm.water.AIRRBG[n];
        pm.water.IRRIGA[kept] = pm.water.IRRIGA[n];
        pm.water.IRATEA[kept] = pm.water.IRATEA[n];
        pm.water.FRAC1[kept] = pm.water.FRAC1[n];
        pm.water.ARSE[kept] = pm.water.ARSE[n];
      }
      // The sentinel moves down with the list.
      pm.water.IRRFLG[kept + 1] = pm.water.IRRFLG[pm.water.NIRRIG + 1];
      pm.water.AIRRBG[kept + 1] = pm.water.AIRRBG[pm.water.NIRRIG + 1];
      pm.water.IRRIGA[kept + 1] = pm.water.IRRIGA[pm.water.NIRRIG + 1];
      pm.water.IRATEA[kept + 1] = pm.water.IRATEA[pm.water.NIRRIG + 1];
      pm.water.NIRRIG = kept;
    }
  }

  ROTHC_EXIT(pm);
  WE_EXIT(pm);
  PASSDATAOUT(pm);
}

}  // namespace kovalin
