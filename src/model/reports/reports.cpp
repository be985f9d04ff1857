#include "model/reports/reports.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/dmath.h"
#include "core/numerics.h"
#include "model/clay/clay_migration.h"
#include "model/frame/profile_fields.h"
#include "model/powers.h"
#include "model/solutes/transport_nodes.h"

namespace kovalin {

namespace {

constexpr const char* kSpeciesShort[] = {"", "Ca", "Mg", "Na", "K", "Cl", "SO4", "HCO3", "CO3", "Bal"};

// Species columns of the balance section: 1..9 and 12..16.
constexpr int kBalanceSpecies[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16};

bool nsum_monthly(const ProcessModel& pm) { return std::fabs(pm.frame.NSUM - 999.0) < 0.01; }

double report_time(const ProcessModel& pm) {
  const double t = (pm.clock.CYCNO - 1) * static_cast<double>(pm.clock.CUMT) + pm.clock.TIME;
  return nsum_monthly(pm) ? t / 365.25 : t;
}

// Appends a fixed-width field; a value that fills its field still gets a
// blank before it, so the columns of a line can always be split on blanks.
void append_field(std::string& line, const std::string& v) {
  if (!line.empty() && !v.empty() && v.front() != ' ' && line.back() != ' ') line += ' ';
  line += v;
}

// First and last node of summary segment j (1..4).
void segment_nodes(const ProcessModel& pm, int j, int& first, int& last) {
  const int KK = pm.KK;
  if (j <= 3) {
    first = j == 1 ? 2 : pm.frame.ND[j - 1] + 1;
    last = pm.frame.ND[j];
  } else {
    switch (pm.frame.IFOURTH_LAYER) {
      case 1: first = 2; last = pm.frame.ND[4]; break;                 // root zone
      case 3: first = pm.frame.ND[3] + 1; last = KK - 1; break;        // below segment 3
      case 4: {                                                  // down to the first wet node
        first = 2;
        last = KK - 1;
        for (int i = 2; i <= KK - 1; ++i)
          if (pm.water.H[i] >= 0) { last = i; break; }
        break;
      }
      default: first = 2; last = KK - 1; break;                  // whole profile
    }
  }
  first = std::max(first, 2);
  last = std::min(last, KK - 1);
}

std::string date_text(const ProcessModel& pm) {
  const std::string d = fmt_i(pm.clock.DAYM), m = fmt_i(pm.clock.MONTH), y = fmt_i(pm.clock.YEAR);
  if (pm.clock.IDATE == 2) return d + "/" + m + "/" + y;
  if (pm.clock.IDATE == 3) return y + "/" + m + "/" + d;
  return m + "/" + d + "/" + y;
}

}  // namespace

void CALCPHLAB(ProcessModel& pm, const RLL& ph) {
  const int i0 = 2, n = pm.KK - 2;
  if (n <= 0) return;
  // H+ of the 50 ml of water in equilibrium with the air, the same for every
  // node; the powers and logarithms of all nodes at once.
  const double air = dm::pow(10.0, -5.6) * 50.0 / 1000.0;
  std::array<double, MAXLAYERS + 2> ten, minus_ph, h, arg;
  for (int i = i0; i < i0 + n; ++i) ten[i] = 10.0, minus_ph[i] = -ph[i];
  pow_lanes(pm.link.SIMD, ten.data() + i0, minus_ph.data() + i0, h.data() + i0, n);
  for (int i = i0; i < i0 + n; ++i) {
    const double PHFAC = 10.0 / (pm.soil.RHO[i] * pm.frame.DLZ * 1000.0);
    const double PHGRWATER = PHFAC * pm.frame.DLZ * pm.soil.AW[i] * 1000.0;
    const double MOLH = h[i] * PHGRWATER / 1000.0;
    arg[i] = (air + 1000.0 * MOLH) / (PHGRWATER + 50.0);
  }
  log10_lanes(pm.link.SIMD, arg.data() + i0, h.data() + i0, n);
  for (int i = i0; i < i0 + n; ++i) pm.chem.PHLAB[i] = -h[i];
}

void OUTC(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Outc");
  TextWriter& f = pm.io.F11;
  const int KK = pm.KK;

  if (pm.frame.PRNTAB >= 1) {
    f.writeln("");
    f.writeln(std::string(51, '*'));
    f.writeln("");
    f.writeln("");
    f.writeln("  TIME" + fmt_f(pm.clock.TIME, 11, 4) + " DAYS     CUMULATIVE TOTALS AND MASS" + " BALANCE (cycle" +
              fmt_i(pm.clock.CYCNO) + ")");
    f.writeln("  DATE  " + date_text(pm));
    f.writeln(std::string("                                WATER           Ca          Mg") +
              "          Na           K          Cl         SO4        HCO3" +
              "         CO3      BALION          Al         Org        HOrg" + "       H2Org         DOC");
    f.writeln(std::string("                                  mm                ") +
              "-------------mmol/sq.m-------------------------------mmol/sq.m-" +
              "------------------------------mmol/sq.m------------------------");

    // A row: label, optional water value, and a value (or blank) per species column.
    auto row = [&](const char* label, const double* water, auto&& value) {
      std::string line = label;
      line += water ? fmt_f(*water, 8, 1) : std::string(8, ' ');
      for (int s : kBalanceSpecies) {
        double v;
        if (value(s, v))
          line += " " + fmt_f(v, 12, 1);
        else
          line += std::string(13, ' ');
      }
      f.writeln(line);
    };
    auto of = [](const RMM& a) { return [&a](int s, double& v) { v = a[s]; return true; }; };
    auto none = [](int, double&) { return false; };
    row(" Initially in profile        :", &pm.water.AWATER, of(pm.sol.APDSE));
    row(" Currently in profile        :", &pm.water.PWATER, of(pm.sol.PDSE));
    row(" Could not infiltrate        :", &pm.water.EXCESS, none);
    row(" Change                      :", &pm.water.DELWAT, of(pm.sol.DELSE));
    row(" Added: i) Rain              :", &pm.water.CRAIN, of(pm.sol.CRSE));
    row("       ii) Irrigation        :", &pm.water.CIRRIG, of(pm.sol.CISE));
    row("      iii) As amendm/ecto-min.", nullptr, [&](int s, double& v) {
      v = pm.sol.CFER[s] + pm.sol.CMINER[s] * pm.chem.VOLUME;
      return true;
    });
    row("       iv) Frm Calc/Gyp/Gibbs:", nullptr, [&](int s, double& v) {
      switch (s) {
        case 1: v = pm.sol.SOLS1; return true;
        case 6: v = pm.sol.SOLS6; return true;
        case 8: v = pm.sol.SOLS8; return true;
        case 12: v = pm.sol.SOLS12; return true;
        default: return false;
      }
    });
    row("        v) From CO2          :", nullptr, [&](int s, double& v) {
      if (s != 8) return false;
      v = std::max(pm.sol.CDCO2, 0.0);
      return true;
    });
    row("       vi) From weathering   :", nullptr, of(pm.sol.CWEATH));
    row(" Lost:  i) In drainage       :", &pm.water.CLW, of(pm.sol.CLSE));
    row("       iv) Evaporation/to CO2:", &pm.water.CEVAPA, [&](int s, double& v) {
      if (s != 8) return false;
      v = std::max(-pm.sol.CDCO2, 0.0);
      return true;
    });
    row("      iii) To Calc/Gyps/Gibbs:", nullptr, [&](int s, double& v) {
      switch (s) {
        case 1: v = pm.sol.PPTS1; return true;
        case 6: v = pm.sol.PPTS6; return true;
        case 8: v = pm.sol.PPTS8; return true;
        case 12: v = pm.sol.PPTS12; return true;
        default: return false;
      }
    });
    row("       ii) Tran/plant uptake :", &pm.water.CTRANA, [&](int s, double& v) {
      v = pm.sol.CUSE[s] * pm.chem.VOLUME;
      return true;
    });
    row(" Mass error                  :", &pm.water.WATBAL, of(pm.sol.BALSE));
  }

  if (pm.frame.PRNTAB >= 2) {
    f.writeln(std::string("   Node  Theta   Potnl   Flux     ET    Cl    SO4   ") +
              "HCO3    CO3 Balion   Total Calcite Gypsum   SAR    ESP     EC" + "     pH");
    f.writeln(std::string("    mm") + "            " + "kPa     mm      mm" + "   " + "--------------" +
              (pm.frame.UNITS == 2 ? "---mmol/m2---------------   mass fraction"
                             : "---mmol/l----------------   mass fraction") +
              "               " + "mS/m");
    for (int i = 2; i <= KK - 1; ++i) {
      const double amt = pm.frame.UNITS == 2 ? pm.water.W[i] * pm.frame.DLZ : 1.0;
      std::string line = fmt_f((i - 1) * pm.frame.DLZ, 8, 0) + " " + fmt_f(pm.water.W[i], 8, 6) + " " +
                         fmt_f(pm.water.H[i] / KPA_TO_MM, 9, 3) + " " + fmt_f(pm.water.WFW[i], 7, 2) + " " +
                         fmt_f(pm.water.WTRAN[i], 7, 2);
      const double TOTANS = std::max(pm.sol.SE[9][i], 0.0) + 2 * pm.sol.SE[6][i] + pm.sol.SE[5][i] + pm.sol.SE[7][i] +
                            2 * pm.sol.SE[8][i];
      for (int s = 5; s <= 9; ++s) line += " " + fmt_f(pm.sol.SE[s][i] * amt, 6, 2);
      line += " " + fmt_f(TOTANS * amt, 7, 2);
      const double calcite = pm.soil.RHO[i] > 0 ? pm.chem.CALCITE[i] * 1e-4 / pm.soil.RHO[i] : 0.0;
      const double gypsum = pm.soil.RHO[i] > 0 ? pm.chem.GYP[i] * 172e-6 / pm.soil.RHO[i] : 0.0;
      line += " " + fmt_f(calcite, 15, 10) + " " + fmt_f(gypsum, 15, 10);
      line += " " + fmt_f(pm.chem.SAR[i], 7, 1) + " " + fmt_f(pm.chem.ESP[i], 7, 1) + " " + fmt_f(pm.chem.EC[i], 7, 1) +
              " " + fmt_f(pm.chem.PH[i], 7, 2);
      f.writeln(line);
    }
    f.writeln("        Drainage flux :" + fmt_f(pm.water.WFW[KK - 1], 6, 2));
    f.writeln(std::string("  (Water fluxes are cumulative since the previous") + " printout and, except for" +
              " the drainage flux, refer to " + "the upper boundary of each depth segment.");

    const int crop = std::max(pm.plant.CROPNO, 1);
    f.writeln(std::string("          CROP AND ROOT DATA, EXCHANGEABLE") + " AND DISSOLVED CATIONS");
    f.writeln("  Time:" + fmt_f(pm.clock.TIME, 11, 3) + " Days     Crop cover:" + fmt_f(pm.plant.CRPCOV[crop], 6, 3) +
              "   Root" + "  Potential:" + fmt_f(pm.plant.HROOT / KPA_TO_MM, 10, 4) + "kPa");
    f.writeln(std::string("   Node  Roots         Ca            Mg") +
              "            Na            K             H             Al            Dissolved");
    std::string h2 = "  Depth", h3 = "    mm  fraction  ";
    for (int n = 0; n < 6; ++n) {
      h2 += "Exch   Soln   ";
      h3 += "me/kg mmol/l  ";
    }
    f.writeln(h2 + "  cations");
    f.writeln(h3 + "     me/l   ");
    static constexpr int kCations[] = {1, 2, 3, 4, 10, 12};
    for (int i = 2; i <= KK - 1; ++i) {
      std::string line = fmt_f((i - 1) * pm.frame.DLZ, 7, 0) + fmt_f(pm.plant.RDF[i], 9, 3);
      for (int s : kCations) line += " " + fmt_f(pm.sol.XSE[s][i], 15, 10) + " " + fmt_f(pm.sol.SE[s][i], 15, 10);
      const double cat = 2 * pm.sol.SE[1][i] + 2 * pm.sol.SE[2][i] + pm.sol.SE[3][i] + pm.sol.SE[4][i];
      line += " " + fmt_f(cat, 15, 10);
      f.writeln(line);
    }
  }
  SINGLETRACEWRITELN(pm, " Leaving Outc");
}

void accumulate_summary_and_breakthrough(ProcessModel& pm) {
  const int KK = pm.KK;
  if (pm.frame.IFGSUM == 1) {
    int first[5], last[5];
    int lo = KK, hi = 1;
    for (int j = 1; j <= 4; ++j) {
      segment_nodes(pm, j, first[j], last[j]);
      if (first[j] <= last[j]) lo = std::min(lo, first[j]), hi = std::max(hi, last[j]);
    }
    // The amount of species 1..9 in every node of the segments at once: in
    // solution, and on the exchanger for 1..8.
    std::array<std::array<double, MAXLAYERS + 2>, 10> total;
    if (lo <= hi) {
      const AmountsKernel amounts = amounts_kernel(pm.link.SIMD);
      for (int s = 1; s <= 9; ++s)
        amounts(pm.sol.SE[s].data(), pm.water.W.data(), pm.sol.XSE[s].data(),
                pm.soil.RHO.data(), pm.chem.VOLUME, s <= 8 ? pm.chem.VAL[s] : 0.0,
                total[s].data(), lo, hi);
    }
    for (int j = 1; j <= 4; ++j) {
      for (int i = first[j]; i <= last[j]; ++i) {
        pm.frame.TH[j] += pm.water.W[i] * pm.frame.DLZ * pm.clock.DELT;
        for (int s = 1; s <= 9; ++s) pm.frame.TSE[s][j] += total[s][i] * pm.clock.DELT;
        pm.frame.TCALCITE[j] += pm.chem.CALCITE[i] * pm.chem.VOLUME * pm.clock.DELT;
        pm.frame.TGYPSUM[j] += pm.chem.GYP[i] * pm.chem.VOLUME * pm.clock.DELT;
      }
    }
    for (int s = 1; s <= NCHEM; ++s) pm.frame.FSE[s] += pm.sol.LSE[s];
  }

  if (pm.frame.IFGBTC > 0 && pm.io.BF13) {
    const bool years = nsum_monthly(pm);
    if (!pm.frame.BTCHEADER) {
      std::string h = years ? "     Years         mm        PV " : "      Days         mm        PV ";
      for (int s = 1; s <= 8; ++s)
        h += fmt_s(std::string(kSpeciesShort[s]) + "-conc", 11) + fmt_s(std::string(kSpeciesShort[s]) + "-cum", 11);
      h += fmt_s("EC", 11);
      pm.io.F13.writeln(h);
      pm.frame.BTCHEADER = true;
    }
    // A line each time the drainage since the previous line reaches FWBTC
    // (and only after some drainage, so a zero increment cannot write a line
    // at every step).
    if (pm.water.FWBTCI >= pm.frame.FWBTC && pm.water.FWBTCI > 0) {
      double PVOL = 0;
      for (int i = 2; i <= KK - 1; ++i) PVOL += pm.water.W[i] * pm.frame.DLZ;
      std::string line = fmt_f(report_time(pm), 10, 4);
      append_field(line, fmt_f(pm.water.CLW, 10, 1));
      append_field(line, fmt_f(PVOL > 0 ? pm.water.CLW / PVOL : 0.0, 10, 3));
      line += ' ';
      const double q = pm.water.FLUX[KK - 1];
      for (int s = 1; s <= 8; ++s) {
        append_field(line, fmt_f(std::fabs(q) > 1e-12 ? pm.sol.LSE[s] / q : 0.0, 11, 3));
        append_field(line, fmt_f(pm.sol.CLSE[s], 11, 3));
      }
      append_field(line, fmt_f(pm.chem.EC[KK - 1], 11, 3));
      pm.io.F13.writeln(line);
      pm.water.FWBTCI = 0;
    }
  }
}

void write_summary_line(ProcessModel& pm) {
  const int KK = pm.KK;
  const bool monthly = nsum_monthly(pm);
  TextWriter& f = pm.io.F12;
  if (!pm.frame.SUMHEADER) {
    std::string h = monthly ? "     Years      Year     Month" : "      Days      Year     Month";
    h += monthly ? "      Rain Irrigation  Runoff   ActEvap   PotEvap   ActTran"
                 : "      Rain  Irrigation  Runoff   ActEvap   PotEvap   ActTran";
    h += "   PotTran  Drainage  WaterTbl";
    h += "  WatFlux0  WatFlux1  WatFlux2  WatFlux3  WatFlux4";
    h += "  mmWater1  mmWater2  mmWater3  mmWater4";
    h += "    Theta1    Theta2    Theta3    Theta4";
    h += "   Matric1   Matric2   Matric3   Matric4";
    for (const char* name : {"SAR", "EC", "pH"})
      for (int j = 1; j <= 4; ++j) h += fmt_s(std::string(name) + std::to_string(j), 11);
    for (int j = 1; j <= 4; ++j)
      for (int s = 1; s <= 8; ++s) h += fmt_s("Sol" + std::to_string(j) + kSpeciesShort[s], 11);
    for (int j = 1; j <= 4; ++j)
      for (int s = 1; s <= 4; ++s) h += fmt_s(std::string("X") + kSpeciesShort[s] + std::to_string(j), 11);
    for (int j = 1; j <= 4; ++j)
      for (int s = 1; s <= 9; ++s) h += fmt_s("Tot" + std::to_string(j) + kSpeciesShort[s], 11);
    for (int j = 1; j <= 4; ++j) {
      h += fmt_s("T" + std::to_string(j) + "Calcite", 11);
      h += fmt_s("T" + std::to_string(j) + "Gypsum", 11);
    }
    f.writeln(h);
    pm.frame.SUMHEADER = true;
  }

  const double rsume = pm.frame.RSUME > 0 ? pm.frame.RSUME : 1.0;
  double watertable = 9999;
  for (int i = 2; i <= KK - 1; ++i) {
    if (pm.water.H[i] >= 0) {
      watertable = -(i - 1.5) * pm.frame.DLZ;
      break;
    }
  }
  const double cum[] = {pm.water.CRAIN, pm.water.CIRRIG, pm.water.EXCESS, pm.water.CEVAPA, pm.water.CEVAPP, pm.water.CTRANA, pm.water.CTRANP, pm.water.CLW};
  std::string line;
  auto put = [&line](const std::string& v) { append_field(line, v); };
  put(fmt_f(report_time(pm), 10, 4));
  put(fmt_i(pm.clock.IY, 10));
  put(fmt_i(pm.clock.IM, 10));
  for (int k = 0; k < 8; ++k) put(fmt_f(cum[k] - pm.frame.RR[k + 1], 10, 1));
  put(fmt_f(watertable, 10, 1));
  put(fmt_f(pm.water.FW0, 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.water.FW[j], 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.frame.TH[j] / rsume, 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.water.W[pm.frame.ND[j]], 10, 3));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.water.H[pm.frame.ND[j]] / KPA_TO_MM, 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.chem.SAR[pm.frame.ND[j]], 11, 2));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.chem.EC[pm.frame.ND[j]], 11, 2));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.chem.PH[pm.frame.ND[j]], 11, 2));
  for (int j = 1; j <= 4; ++j)
    for (int s = 1; s <= 8; ++s) put(fmt_f(pm.sol.SE[s][pm.frame.ND[j]], 11, 3));
  for (int j = 1; j <= 4; ++j)
    for (int s = 1; s <= 4; ++s) put(fmt_f(pm.sol.XSE[s][pm.frame.ND[j]], 11, 3));
  for (int j = 1; j <= 4; ++j)
    for (int s = 1; s <= 9; ++s) put(fmt_f(pm.frame.TSE[s][j] / rsume, 11, 3));
  for (int j = 1; j <= 4; ++j) {
    put(fmt_f(pm.frame.TCALCITE[j] / rsume, 11, 3));
    put(fmt_f(pm.frame.TGYPSUM[j] / rsume, 11, 3));
  }
  f.writeln(line);

  if (monthly) {
    line.clear();
    put(fmt_f(report_time(pm), 10, 4));
    put(fmt_i(pm.clock.IY, 10));
    put(fmt_i(pm.clock.IM, 10));
    put(fmt_f(pm.water.CRAIN - pm.frame.RR[1], 10, 1));
    put(fmt_f(pm.water.CEVAPA + pm.water.CTRANA - pm.frame.RR[4] - pm.frame.RR[6], 10, 1));
    put(fmt_f(pm.water.CLW - pm.frame.RR[8], 10, 1));
    put(fmt_f(pm.water.EXCESS - pm.frame.RR[3], 10, 1));
    WWRITELN(pm, line);
  }

  pm.frame.RSUME = 0;
  pm.water.FW0 = 0;
  pm.water.FW.fill(0.0);
  pm.frame.FSE.fill(0.0);
  pm.frame.TH.fill(0.0);
  pm.frame.TCALCITE.fill(0.0);
  pm.frame.TGYPSUM.fill(0.0);
  pm.frame.WSFER.fill(0.0);
  pm.sol.WRUNOFF_LOAD.fill(0.0);
  for (auto& a : pm.frame.TSE) a.fill(0.0);
  for (int k = 0; k < 8; ++k) pm.frame.RR[k + 1] = cum[k];
}

void write_hydraulic_tables(ProcessModel& pm) {
  if (!pm.io.BF11) return;
  const HydraulicState& v = pm.hyd;
  const int KK = pm.KK;
  TextWriter& f = pm.io.F11;
  const std::string b19(19, ' '), b10(10, ' '), b20(20, ' '), b21(21, ' '), b22(22, ' ');
  auto depth = [&](int i) { return fmt_f(single(-(i - 1.5) * pm.frame.DLZ), 6, 0); };
  f.writeln(b19 + "SOIL HYDROLOGICAL CHARACTERISTICS");
  f.writeln();
  f.writeln();
  f.writeln(b10 + "   PREDICTED RETENTIVITY AND CONDUCTIVITY DATA");
  f.writeln();
  f.writeln();
  f.writeln(" Depth" + b21 + "Water content, theta" + b22 + "Retention parameters");
  f.writeln("   mm " + b20 + b21 + b22 + " used in simulation");
  f.writeln();
  f.writeln(" Depth_mm   0_kPa    -3_kPa   -10_kPa   -30_kPa  "
            "-100_kPa -1500_kPa   a_kPa      b    p   BD_kg/dm3");
  f.writeln();
  f.writeln();
  for (int i = 2; i <= KK - 1; ++i) {
    std::string row = depth(i);
    for (int k = 1; k <= 6; ++k) row += fmt_f(v.TABTHETA[k][i], 10, 3);
    row += "  " + fmt_f(pm.water.AEV[i] / KPA_TO_MM, 7, 3) + fmt_f(pm.water.BCAM[i], 8, 3) +
           fmt_f(pm.water.RP[i], 6, 2) + fmt_f(pm.soil.RHO[i], 7, 3);
    f.writeln(row);
  }
  f.writeln();
  f.writeln();
  f.writeln(" Depth                     Gravimetric water content");
  f.writeln();
  f.writeln(" Depth_mm   0_kPa    -3_kPa   -10_kPa   -30_kPa  -100_kPa -1500_kPa  ");
  f.writeln();
  f.writeln();
  for (int i = 2; i <= KK - 1; ++i) {
    std::string row = depth(i);
    for (int k = 1; k <= 6; ++k) row += fmt_f(v.TABTHETA[k][i] / pm.soil.RHO[i], 10, 3);
    f.writeln(row);
  }
  f.writeln();
  f.writeln();
  f.writeln(" Depth                      Conductivity mm/day ");
  f.writeln();
  f.writeln(" Depth_mm  0_kPa    -3_kPa   -10_kPa   -30_kPa  -100_kPa -1500_kPa  ");
  f.writeln();
  f.writeln();
  for (int i = 2; i <= KK - 1; ++i) {
    std::string row = depth(i);
    for (int k = 1; k <= 6; ++k) row += fmt_real(v.TABK[k][i]) + " ";
    f.writeln(row);
  }
  f.flush();
}

void PASSDATAOUT(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering PassDataOut");
  DATAREC& in = *pm.link.DATAYEARIN;
  DATAREC& out = *pm.link.DATAYEAROUT;
  const int KK = pm.KK;

  if (pm.link.PHLAB)
    for (int i = 2; i <= KK - 1; ++i) (*pm.link.PHLAB)[i - 1] = pm.chem.PHLAB[i];

  // Yearly means; without any heat step the sums are handed back as they are.
  pm.soil.CLAYCOUNT = std::max(pm.soil.CLAYCOUNT, 1.0);
  pm.heat.TEMPCOUNT = std::max(pm.heat.TEMPCOUNT, 1.0);
  for (int i = 1; i <= KK; ++i) {
    pm.heat.TEMPGEM[i] /= pm.heat.TEMPCOUNT;
    pm.soil.CLAYDISPIND[i] /= pm.soil.CLAYCOUNT;
  }
  for (int i = 2; i <= KK - 1; ++i) {
    in.TEMPGEM[i - 1] = pm.heat.TEMPGEM[i];
    in.CLAYDISPIND[i - 1] = pm.soil.CLAYDISPIND[i];
  }

  out = in;

  auto each_sc = [&](auto&& fn) {
    fn(out.SC1, pm.chem.SC1); fn(out.SC2, pm.chem.SC2); fn(out.SC3, pm.chem.SC3); fn(out.SC4, pm.chem.SC4);
    fn(out.SC5, pm.chem.SC5); fn(out.SC6, pm.chem.SC6); fn(out.SC7, pm.chem.SC7); fn(out.SC8, pm.chem.SC8);
    fn(out.SC9, pm.chem.SC9); fn(out.SC10, pm.chem.SC10); fn(out.SC11, pm.chem.SC11); fn(out.SC12, pm.chem.SC12);
    fn(out.SC13, pm.chem.SC13); fn(out.SC14, pm.chem.SC14); fn(out.SC15, pm.chem.SC15);
  };
  if (in.FIRSTYEAR && in.NN1 != 0)
    each_sc([&](PROFILE& o, const RLL& n) {
      for (int i = 2; i <= KK - 1; ++i) o[i - 1] = n[i];
    });

  if (pm.link.CLAYMIGRATIONALLOWED) EXIT_CLAY_MIGRATION(pm);
  const RLL& NEWRHO = pm.link.CLAYMIGRATIONALLOWED ? pm.clay.NEWRHO : pm.soil.RHO;

  static constexpr int kSolution[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15};
  static constexpr int kExch[] = {1, 2, 3, 4, 10, 12};
  hand_back_profile_fields(pm, out);
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    out.AH[k] = pm.water.H[i] / KPA_TO_MM;
    for (int s : kSolution) out.SEA[s][k] = pm.sol.SE[s][i];
    out.HCO3[k] = pm.sol.SE[7][i];
    out.CO3[k] = pm.sol.SE[8][i];
    out.DOCPERC[k] = NEWRHO[i] > 0 ? pm.carbon.DOC[i] * 10.0 / (pm.frame.DLZ * 1.0 * NEWRHO[i]) : 0.0;
    out.CALCITEA[k] = pm.chem.CALCITE[i] * 100.0 * pm.frame.DLZ / 1e6;
    out.GYPA[k] = pm.chem.GYP[i] * 172.0 * pm.frame.DLZ / 1e6;
    out.WE.GIBBSITEPOOL[k] = pm.weathering.WE.GIBBSITEPOOL[i];
    for (int s : kExch) {
      out.AXSE[s][k] = pm.sol.XSE[s][i];
      out.AXSE_OC[s][k] = pm.sol.XSE_OC[s][i];
      out.AXSE_CLAY[s][k] = pm.sol.XSE_CLAY[s][i];
    }
    const double alk = 2 * pm.sol.SE[8][i] + pm.sol.SE[7][i] + pm.sol.SE[11][i] - pm.sol.SE[10][i];
    out.ALKALINITY[k] = alk;
    out.SEA[7][k] = alk;  // the next year starts with the alkalinity as bicarbonate
    out.DISSOLVEDCATEQ[k] = 2 * pm.sol.SE[1][i] + 2 * pm.sol.SE[2][i] + pm.sol.SE[3][i] + pm.sol.SE[4][i];
    auto exch_sum = [&](const SPECIES_PROFILE& x) {
      double v = x[1][i] + x[2][i] + x[3][i] + x[4][i];
      if (pm.frame.TYPECHEM != 1) v += x[10][i] + x[12][i];
      return v;
    };
    out.ACEC[k] = exch_sum(pm.sol.XSE);
    out.ACEC_OC[k] = exch_sum(pm.sol.XSE_OC);
    out.ACEC_CLAY[k] = exch_sum(pm.sol.XSE_CLAY);
    out.BS[k] = out.ACEC[k] != 0
                    ? 100.0 * (pm.sol.XSE[1][i] + pm.sol.XSE[2][i] + pm.sol.XSE[3][i] + pm.sol.XSE[4][i]) / out.ACEC[k]
                    : 0.0;
    out.RHO[k] = NEWRHO[i];
  }

  // Carbon state (litter layer = node 1).
  const ROTHCREC& r = pm.carbon.ROTHC;
  ROTHCREC& o = out.ROTHC;
  o.VEGETATIE = r.VEGETATIE.substr(0, 15);
  o.PLANTRESSUM = r.PLANTRESSUM;
  o.MANURESUM = r.MANURESUM;
  o.DPM2RPM = r.DPM2RPM;
  o.FRECTOLITTER = r.FRECTOLITTER;
  o.FRENDOLITTER = r.FRENDOLITTER;
  o.TOTALMAXTSMD = r.TOTALMAXTSMD;
  o.ECTOCO2POOL = r.CO2POOL[1];
  o.ECTODPMPOOL = r.DPMPOOL[1];
  o.ECTORPMPOOL = r.RPMPOOL[1];
  o.ECTOBIOPOOL = r.BIOPOOL[1];
  o.ECTOHUMPOOL = r.HUMPOOL[1];
  o.ECTOIOMPOOL = r.IOMPOOL[1];
  // The litter's radiocarbon twins go on into the next year with their pools.
  o.ECTODPMXPOOL = r.DPMXPOOL[1];
  o.ECTORPMXPOOL = r.RPMXPOOL[1];
  o.ECTOBIOXPOOL = r.BIOXPOOL[1];
  o.ECTOHUMXPOOL = r.HUMXPOOL[1];
  o.ECTOIOMXPOOL = r.IOMXPOOL[1];
  o.TOTALPLANTRESIDUESIN = r.TOTALPLANTRESIDUESIN;
  o.TOTALMANUREIN = r.TOTALMANUREIN;
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    o.DPMPOOL[k] = r.DPMPOOL[i];
    o.RPMPOOL[k] = r.RPMPOOL[i];
    o.BIOPOOL[k] = r.BIOPOOL[i];
    o.HUMPOOL[k] = r.HUMPOOL[i];
    o.IOMPOOL[k] = r.IOMPOOL[i];
    o.CO2POOL[k] = r.CO2POOL[i];
    o.ACCTSMD[k] = r.ACCTSMD[i];
    o.PCO2[k] = r.PCO2[i];
    o.CLAYPERC[k] = r.CLAYPERC[i];
    o.DPMXPOOL[k] = r.DPMXPOOL[i];
    o.RPMXPOOL[k] = r.RPMXPOOL[i];
    o.BIOXPOOL[k] = r.BIOXPOOL[i];
    o.HUMXPOOL[k] = r.HUMXPOOL[i];
    o.IOMXPOOL[k] = r.IOMXPOOL[i];
    o.CO2XPOOL[k] = r.CO2XPOOL[i];
    o.X2[k] = r.X2[i];
    o.X3[k] = r.X3[i];
    for (int m = 1; m <= 12; ++m) {
      o.PLANTRESIDUESIN[m][k] = r.PLANTRESIDUESIN[m][i];
      o.MANUREIN[m][k] = r.MANUREIN[m][i];
    }
  }
  // Chemical pools: node 1 (litter) to index 0, node j+1 to compartment j.
  for (int s = 1; s <= NCHEM; ++s) {
    for (int i = 1; i <= KK - 1; ++i) {
      const int k = i - 1;
      out.CHEMDPMPOOL[s][k] = pm.carbon.CHEMDPMPOOL[s][i];
      out.CHEMRPMPOOL[s][k] = pm.carbon.CHEMRPMPOOL[s][i];
      out.CHEMBIOPOOL[s][k] = pm.carbon.CHEMBIOPOOL[s][i];
      out.CHEMHUMPOOL[s][k] = pm.carbon.CHEMHUMPOOL[s][i];
      out.CHEMIOMPOOL[s][k] = pm.carbon.CHEMIOMPOOL[s][i];
      out.CHEMCO2POOL[s][k] = pm.carbon.CHEMCO2POOL[s][i];
    }
  }

  // Weathering state.
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    const WEATHERINGREC& w = pm.weathering.WE;
    out.WE.GIBBSITEPOOL[k] = w.GIBBSITEPOOL[i];
    out.WE.WE_CAPOOL[k] = w.WE_CAPOOL[i];
    out.WE.WE_MGPOOL[k] = w.WE_MGPOOL[i];
    out.WE.WE_KPOOL[k] = w.WE_KPOOL[i];
    out.WE.WE_NAPOOL[k] = w.WE_NAPOOL[i];
    out.WE.WE_SIPOOL[k] = w.WE_SIPOOL[i];
    out.WE.WE_FEPOOL[k] = w.WE_FEPOOL[i];
    out.WE.WE_ALPOOL[k] = w.WE_ALPOOL[i];
    out.WE.WE_FEPEDOGENIC[k] = w.WE_FEPEDOGENIC[i];
    out.WE.WE_SIPEDOGENIC[k] = w.WE_SIPEDOGENIC[i];
    for (int m = 1; m <= NRMINERALS; ++m) out.WE.MINPOOLS[m][k] = w.MINPOOLS[m][i];
  }
  SINGLETRACEWRITELN(pm, " Leaving PassDataOut");
}

}  // namespace kovalin
