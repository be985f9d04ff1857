#include "model/reports/reports.h"

#include <algorithm>
#include <cmath>

namespace kovalin {

namespace {

constexpr const char* kSpeciesShort[] = {"", "Ca", "Mg", "Na", "K", "Cl", "SO4", "HCO3", "CO3", "Bal"};

// Species columns of the balance section: 1..9 and 12..16.
constexpr int kBalanceSpecies[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16};

bool nsum_monthly(const ProcessModel& pm) { return std::fabs(pm.NSUM - 999.0) < 0.01; }

double report_time(const ProcessModel& pm) {
  const double t = (pm.CYCNO - 1) * static_cast<double>(pm.CUMT) + pm.TIME;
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
    first = j == 1 ? 2 : pm.ND[j - 1] + 1;
    last = pm.ND[j];
  } else {
    switch (pm.IFOURTH_LAYER) {
      case 1: first = 2; last = pm.ND[4]; break;                 // root zone
      case 3: first = pm.ND[3] + 1; last = KK - 1; break;        // below segment 3
      case 4: {                                                  // down to the first wet node
        first = 2;
        last = KK - 1;
        for (int i = 2; i <= KK - 1; ++i)
          if (pm.H[i] >= 0) { last = i; break; }
        break;
      }
      default: first = 2; last = KK - 1; break;                  // whole profile
    }
  }
  first = std::max(first, 2);
  last = std::min(last, KK - 1);
}

double node_total(const ProcessModel& pm, int s, int i) {
  double v = pm.SE[s][i] * pm.W[i] * pm.VOLUME;
  if (s <= 8 && pm.VAL[s] != 0) v += pm.XSE[s][i] * pm.RHO[i] * pm.VOLUME / pm.VAL[s];
  return v;
}

std::string date_text(const ProcessModel& pm) {
  const std::string d = fmt_i(pm.DAYM), m = fmt_i(pm.MONTH), y = fmt_i(pm.YEAR);
  if (pm.IDATE == 2) return d + "/" + m + "/" + y;
  if (pm.IDATE == 3) return y + "/" + m + "/" + d;
  return m + "/" + d + "/" + y;
}

}  // namespace

void CALCPHLAB(ProcessModel& pm, const RLL& ph) {
  for (int i = 2; i <= pm.KK - 1; ++i) {
    const double PHFAC = 10.0 / (pm.RHO[i] * pm.DLZ * 1000.0);
    const double PHGRWATER = PHFAC * pm.DLZ * pm.AW[i] * 1000.0;
    const double MOLH = std::pow(10.0, -ph[i]) * PHGRWATER / 1000.0;
    pm.PHLAB[i] = -std::log10((std::pow(10.0, -5.6) * 50.0 / 1000.0 + 1000.0 * MOLH) / (PHGRWATER + 50.0));
  }
}

void OUTC(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering Outc");
  TextWriter& f = pm.F11;
  const int KK = pm.KK;

  if (pm.PRNTAB >= 1) {
    f.writeln("");
    f.writeln(std::string(51, '*'));
    f.writeln("");
    f.writeln("");
    f.writeln("  TIME" + fmt_f(pm.TIME, 11, 4) + " DAYS     CUMULATIVE TOTALS AND MASS" + " BALANCE (cycle" +
              fmt_i(pm.CYCNO) + ")");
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
    row(" Initially in profile        :", &pm.AWATER, of(pm.APDSE));
    row(" Currently in profile        :", &pm.PWATER, of(pm.PDSE));
    row(" Could not infiltrate        :", &pm.EXCESS, none);
    row(" Change                      :", &pm.DELWAT, of(pm.DELSE));
    row(" Added: i) Rain              :", &pm.CRAIN, of(pm.CRSE));
    row("       ii) Irrigation        :", &pm.CIRRIG, of(pm.CISE));
    row("      iii) As amendm/ecto-min.", nullptr, [&](int s, double& v) {
      v = pm.CFER[s] + pm.CMINER[s] * pm.VOLUME;
      return true;
    });
    row("       iv) Frm Calc/Gyp/Gibbs:", nullptr, [&](int s, double& v) {
      switch (s) {
        case 1: v = pm.SOLS1; return true;
        case 6: v = pm.SOLS6; return true;
        case 8: v = pm.SOLS8; return true;
        case 12: v = pm.SOLS12; return true;
        default: return false;
      }
    });
    row("        v) From CO2          :", nullptr, [&](int s, double& v) {
      if (s != 8) return false;
      v = std::max(pm.CDCO2, 0.0);
      return true;
    });
    row(" Lost:  i) In drainage       :", &pm.CLW, of(pm.CLSE));
    row("       iv) Evaporation/to CO2:", &pm.CEVAPA, [&](int s, double& v) {
      if (s != 8) return false;
      v = std::max(-pm.CDCO2, 0.0);
      return true;
    });
    row("      iii) To Calc/Gyps/Gibbs:", nullptr, [&](int s, double& v) {
      switch (s) {
        case 1: v = pm.PPTS1; return true;
        case 6: v = pm.PPTS6; return true;
        case 8: v = pm.PPTS8; return true;
        case 12: v = pm.PPTS12; return true;
        default: return false;
      }
    });
    row("       ii) Tran/plant uptake :", &pm.CTRANA, [&](int s, double& v) {
      v = pm.CUSE[s] * pm.VOLUME;
      return true;
    });
    row(" Mass error                  :", &pm.WATBAL, of(pm.BALSE));
  }

  if (pm.PRNTAB >= 2) {
    f.writeln(std::string("   Node  Theta   Potnl   Flux     ET    Cl    SO4   ") +
              "HCO3    CO3 Balion   Total Calcite Gypsum   SAR    ESP     EC" + "     pH");
    f.writeln(std::string("    mm") + "            " + "kPa     mm      mm" + "   " + "--------------" +
              (pm.UNITS == 2 ? "---mmol/m2---------------   mass fraction"
                             : "---mmol/l----------------   mass fraction") +
              "               " + "mS/m");
    for (int i = 2; i <= KK - 1; ++i) {
      const double amt = pm.UNITS == 2 ? pm.W[i] * pm.DLZ : 1.0;
      std::string line = fmt_f((i - 1) * pm.DLZ, 8, 0) + " " + fmt_f(pm.W[i], 8, 6) + " " +
                         fmt_f(pm.H[i] / KPA_TO_MM, 9, 3) + " " + fmt_f(pm.WFW[i], 7, 2) + " " +
                         fmt_f(pm.WTRAN[i], 7, 2);
      const double TOTANS = std::max(pm.SE[9][i], 0.0) + 2 * pm.SE[6][i] + pm.SE[5][i] + pm.SE[7][i] +
                            2 * pm.SE[8][i];
      for (int s = 5; s <= 9; ++s) line += " " + fmt_f(pm.SE[s][i] * amt, 6, 2);
      line += " " + fmt_f(TOTANS * amt, 7, 2);
      const double calcite = pm.RHO[i] > 0 ? pm.CALCITE[i] * 1e-4 / pm.RHO[i] : 0.0;
      const double gypsum = pm.RHO[i] > 0 ? pm.GYP[i] * 172e-6 / pm.RHO[i] : 0.0;
      line += " " + fmt_f(calcite, 15, 10) + " " + fmt_f(gypsum, 15, 10);
      line += " " + fmt_f(pm.SAR[i], 7, 1) + " " + fmt_f(pm.ESP[i], 7, 1) + " " + fmt_f(pm.EC[i], 7, 1) +
              " " + fmt_f(pm.PH[i], 7, 2);
      f.writeln(line);
    }
    f.writeln("        Drainage flux :" + fmt_f(pm.WFW[KK - 1], 6, 2));
    f.writeln(std::string("  (Water fluxes are cumulative since the previous") + " printout and, except for" +
              " the drainage flux, refer to " + "the upper boundary of each depth segment.");

    const int crop = std::max(pm.CROPNO, 1);
    f.writeln(std::string("          CROP AND ROOT DATA, EXCHANGEABLE") + " AND DISSOLVED CATIONS");
    f.writeln("  Time:" + fmt_f(pm.TIME, 11, 3) + " Days     Crop cover:" + fmt_f(pm.CRPCOV[crop], 6, 3) +
              "   Root" + "  Potential:" + fmt_f(pm.HROOT / KPA_TO_MM, 10, 4) + "kPa");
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
      std::string line = fmt_f((i - 1) * pm.DLZ, 7, 0) + fmt_f(pm.RDF[i], 9, 3);
      for (int s : kCations) line += " " + fmt_f(pm.XSE[s][i], 15, 10) + " " + fmt_f(pm.SE[s][i], 15, 10);
      const double cat = 2 * pm.SE[1][i] + 2 * pm.SE[2][i] + pm.SE[3][i] + pm.SE[4][i];
      line += " " + fmt_f(cat, 15, 10);
      f.writeln(line);
    }
  }
  SINGLETRACEWRITELN(pm, " Leaving Outc");
}

void accumulate_summary_and_breakthrough(ProcessModel& pm) {
  const int KK = pm.KK;
  if (pm.IFGSUM == 1) {
    for (int j = 1; j <= 4; ++j) {
      int first, last;
      segment_nodes(pm, j, first, last);
      for (int i = first; i <= last; ++i) {
        pm.TH[j] += pm.W[i] * pm.DLZ * pm.DELT;
        for (int s = 1; s <= 9; ++s) pm.TSE[s][j] += node_total(pm, s, i) * pm.DELT;
        pm.TCALCITE[j] += pm.CALCITE[i] * pm.VOLUME * pm.DELT;
        pm.TGYPSUM[j] += pm.GYP[i] * pm.VOLUME * pm.DELT;
      }
    }
    for (int s = 1; s <= NCHEM; ++s) pm.FSE[s] += pm.LSE[s];
  }

  if (pm.IFGBTC > 0 && pm.BF13) {
    const bool years = nsum_monthly(pm);
    if (!pm.BTCHEADER) {
      std::string h = years ? "     Years         mm        PV " : "      Days         mm        PV ";
      for (int s = 1; s <= 8; ++s)
        h += fmt_s(std::string(kSpeciesShort[s]) + "-conc", 11) + fmt_s(std::string(kSpeciesShort[s]) + "-cum", 11);
      h += fmt_s("EC", 11);
      pm.F13.writeln(h);
      pm.BTCHEADER = true;
    }
    // A line each time the drainage since the previous line reaches FWBTC
    // (and only after some drainage, so a zero increment cannot write a line
    // at every step).
    if (pm.FWBTCI >= pm.FWBTC && pm.FWBTCI > 0) {
      double PVOL = 0;
      for (int i = 2; i <= KK - 1; ++i) PVOL += pm.W[i] * pm.DLZ;
      std::string line = fmt_f(report_time(pm), 10, 4);
      append_field(line, fmt_f(pm.CLW, 10, 1));
      append_field(line, fmt_f(PVOL > 0 ? pm.CLW / PVOL : 0.0, 10, 3));
      line += ' ';
      const double q = pm.FLUX[KK - 1];
      for (int s = 1; s <= 8; ++s) {
        append_field(line, fmt_f(std::fabs(q) > 1e-12 ? pm.LSE[s] / q : 0.0, 11, 3));
        append_field(line, fmt_f(pm.CLSE[s], 11, 3));
      }
      append_field(line, fmt_f(pm.EC[KK - 1], 11, 3));
      pm.F13.writeln(line);
      pm.FWBTCI = 0;
    }
  }
}

void write_summary_line(ProcessModel& pm) {
  const int KK = pm.KK;
  const bool monthly = nsum_monthly(pm);
  TextWriter& f = pm.F12;
  if (!pm.SUMHEADER) {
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
    pm.SUMHEADER = true;
  }

  const double rsume = pm.RSUME > 0 ? pm.RSUME : 1.0;
  double watertable = 9999;
  for (int i = 2; i <= KK - 1; ++i) {
    if (pm.H[i] >= 0) {
      watertable = -(i - 1.5) * pm.DLZ;
      break;
    }
  }
  const double cum[] = {pm.CRAIN, pm.CIRRIG, pm.EXCESS, pm.CEVAPA, pm.CEVAPP, pm.CTRANA, pm.CTRANP, pm.CLW};
  std::string line;
  auto put = [&line](const std::string& v) { append_field(line, v); };
  put(fmt_f(report_time(pm), 10, 4));
  put(fmt_i(pm.IY, 10));
  put(fmt_i(pm.IM, 10));
  for (int k = 0; k < 8; ++k) put(fmt_f(cum[k] - pm.RR[k + 1], 10, 1));
  put(fmt_f(watertable, 10, 1));
  put(fmt_f(pm.FW0, 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.FW[j], 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.TH[j] / rsume, 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.W[pm.ND[j]], 10, 3));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.H[pm.ND[j]] / KPA_TO_MM, 10, 1));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.SAR[pm.ND[j]], 11, 2));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.EC[pm.ND[j]], 11, 2));
  for (int j = 1; j <= 4; ++j) put(fmt_f(pm.PH[pm.ND[j]], 11, 2));
  for (int j = 1; j <= 4; ++j)
    for (int s = 1; s <= 8; ++s) put(fmt_f(pm.SE[s][pm.ND[j]], 11, 3));
  for (int j = 1; j <= 4; ++j)
    for (int s = 1; s <= 4; ++s) put(fmt_f(pm.XSE[s][pm.ND[j]], 11, 3));
  for (int j = 1; j <= 4; ++j)
    for (int s = 1; s <= 9; ++s) put(fmt_f(pm.TSE[s][j] / rsume, 11, 3));
  for (int j = 1; j <= 4; ++j) {
    put(fmt_f(pm.TCALCITE[j] / rsume, 11, 3));
    put(fmt_f(pm.TGYPSUM[j] / rsume, 11, 3));
  }
  f.writeln(line);

  if (monthly) {
    line.clear();
    put(fmt_f(report_time(pm), 10, 4));
    put(fmt_i(pm.IY, 10));
    put(fmt_i(pm.IM, 10));
    put(fmt_f(pm.CRAIN - pm.RR[1], 10, 1));
    put(fmt_f(pm.CEVAPA + pm.CTRANA - pm.RR[4] - pm.RR[6], 10, 1));
    put(fmt_f(pm.CLW - pm.RR[8], 10, 1));
    put(fmt_f(pm.EXCESS - pm.RR[3], 10, 1));
    WWRITELN(pm, line);
  }

  pm.RSUME = 0;
  pm.FW0 = 0;
  pm.FW.fill(0.0);
  pm.FSE.fill(0.0);
  pm.TH.fill(0.0);
  pm.TCALCITE.fill(0.0);
  pm.TGYPSUM.fill(0.0);
  pm.WSFER.fill(0.0);
  pm.WRUNOFF_LOAD.fill(0.0);
  for (auto& a : pm.TSE) a.fill(0.0);
  for (int k = 0; k < 8; ++k) pm.RR[k + 1] = cum[k];
}

void PASSDATAOUT(ProcessModel& pm) {
  SINGLETRACEWRITELN(pm, " Entering PassDataOut");
  DATAREC& in = *pm.link.DATAYEARIN;
  DATAREC& out = *pm.link.DATAYEAROUT;
  const int KK = pm.KK;

  // Yearly means; without any heat step the sums are handed back as they are.
  pm.CLAYCOUNT = std::max(pm.CLAYCOUNT, 1.0);
  pm.TEMPCOUNT = std::max(pm.TEMPCOUNT, 1.0);
  for (int i = 1; i <= KK; ++i) {
    pm.TEMPGEM[i] /= pm.TEMPCOUNT;
    pm.CLAYDISPIND[i] /= pm.CLAYCOUNT;
  }
  for (int i = 2; i <= KK - 1; ++i) {
    in.TEMPGEM[i - 1] = pm.TEMPGEM[i];
    in.CLAYDISPIND[i - 1] = pm.CLAYDISPIND[i];
  }

  out = in;

  auto each_sc = [&](auto&& fn) {
    fn(out.SC1, pm.SC1); fn(out.SC2, pm.SC2); fn(out.SC3, pm.SC3); fn(out.SC4, pm.SC4);
    fn(out.SC5, pm.SC5); fn(out.SC6, pm.SC6); fn(out.SC7, pm.SC7); fn(out.SC8, pm.SC8);
    fn(out.SC9, pm.SC9); fn(out.SC10, pm.SC10); fn(out.SC11, pm.SC11); fn(out.SC12, pm.SC12);
    fn(out.SC13, pm.SC13); fn(out.SC14, pm.SC14); fn(out.SC15, pm.SC15);
  };
  if (in.FIRSTYEAR && in.NN1 != 0)
    each_sc([&](PROFILE& o, const RLL& n) {
      for (int i = 2; i <= KK - 1; ++i) o[i - 1] = n[i];
    });

  // Clay migration is not part of the process model yet: the bulk density
  // stays as it was.
  const RLL& NEWRHO = pm.RHO;

  static constexpr int kSolution[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15};
  static constexpr int kExch[] = {1, 2, 3, 4, 10, 12};
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    out.AW[k] = pm.W[i];
    out.AH[k] = pm.H[i] / KPA_TO_MM;
    out.FLUX[k] = pm.WFW[i];
    out.ET[k] = pm.CTRAN[i];
    out.TEMPGEM[k] = pm.TEMPGEM[i];
    out.ATEM[k] = pm.TEM[i];
    for (int s : kSolution) out.SEA[s][k] = pm.SE[s][i];
    out.HCO3[k] = pm.SE[7][i];
    out.CO3[k] = pm.SE[8][i];
    out.DOC[k] = pm.DOC[i];
    out.DOCPERC[k] = NEWRHO[i] > 0 ? pm.DOC[i] * 10.0 / (pm.DLZ * 1.0 * NEWRHO[i]) : 0.0;
    out.CALCITEA[k] = pm.CALCITE[i] * 100.0 * pm.DLZ / 1e6;
    out.GYPA[k] = pm.GYP[i] * 172.0 * pm.DLZ / 1e6;
    out.SAR[k] = pm.SAR[i];
    out.ESP[k] = pm.ESP[i];
    out.EC[k] = pm.EC[i];
    out.PH[k] = pm.PH[i];
    out.APCO2[k] = pm.PCO2[i];
    out.WE.GIBBSITEPOOL[k] = pm.WE.GIBBSITEPOOL[i];
    out.SUM21[k] = pm.SUM21[i];
    out.MM21[k] = pm.MM21[i];
    out.RDF[k] = pm.RDF[i];
    out.CLAYDISPIND[k] = pm.CLAYDISPIND[i];
    for (int s : kExch) {
      out.AXSE[s][k] = pm.XSE[s][i];
      out.AXSE_OC[s][k] = pm.XSE_OC[s][i];
      out.AXSE_CLAY[s][k] = pm.XSE_CLAY[s][i];
    }
    const double alk = 2 * pm.SE[8][i] + pm.SE[7][i] + pm.SE[11][i] - pm.SE[10][i];
    out.ALKALINITY[k] = alk;
    out.SEA[7][k] = alk;  // the next year starts with the alkalinity as bicarbonate
    out.DISSOLVEDCATEQ[k] = 2 * pm.SE[1][i] + 2 * pm.SE[2][i] + pm.SE[3][i] + pm.SE[4][i];
    auto exch_sum = [&](const SPECIES_PROFILE& x) {
      double v = x[1][i] + x[2][i] + x[3][i] + x[4][i];
      if (pm.TYPECHEM != 1) v += x[10][i] + x[12][i];
      return v;
    };
    out.ACEC[k] = exch_sum(pm.XSE);
    out.ACEC_OC[k] = exch_sum(pm.XSE_OC);
    out.ACEC_CLAY[k] = exch_sum(pm.XSE_CLAY);
    out.BS[k] = out.ACEC[k] != 0
                    ? 100.0 * (pm.XSE[1][i] + pm.XSE[2][i] + pm.XSE[3][i] + pm.XSE[4][i]) / out.ACEC[k]
                    : 0.0;
    out.CLAY[k] = pm.CLAY[i];
    out.CLAYM[k] = pm.CLAYM[i];
    out.SILT[k] = pm.SILT[i];
    out.SILTM[k] = pm.SILTM[i];
    out.SAND[k] = pm.SAND[i];
    out.SANDM[k] = pm.SANDM[i];
    out.FINESANDM[k] = pm.FINESANDM[i];
    out.OC[k] = pm.OC[i];
    out.OCM[k] = pm.OCM[i];
    out.RHO[k] = NEWRHO[i];
  }

  // Carbon state (litter layer = node 1).
  const ROTHCREC& r = pm.ROTHC;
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
      out.CHEMDPMPOOL[s][k] = pm.CHEMDPMPOOL[s][i];
      out.CHEMRPMPOOL[s][k] = pm.CHEMRPMPOOL[s][i];
      out.CHEMBIOPOOL[s][k] = pm.CHEMBIOPOOL[s][i];
      out.CHEMHUMPOOL[s][k] = pm.CHEMHUMPOOL[s][i];
      out.CHEMIOMPOOL[s][k] = pm.CHEMIOMPOOL[s][i];
      out.CHEMCO2POOL[s][k] = pm.CHEMCO2POOL[s][i];
    }
  }

  // Weathering state.
  for (int i = 2; i <= KK - 1; ++i) {
    const int k = i - 1;
    const WEATHERINGREC& w = pm.WE;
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
