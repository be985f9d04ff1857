#include "shell/inputs/carbon_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/textio.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::test_data;
using test::write_text;

// A profile of three 50 mm compartments (150 mm deep).
void set_profile(DATAREC& d) {
  d.NOLAYERS = 3;
  d.DLZ = 50;
  d.PDEPTH = 150;
  const double oc[] = {0, 2.0, 1.0, 0.4};
  const double rho[] = {0, 1.25, 1.4, 1.6};
  for (int j = 1; j <= 3; ++j) {
    d.OC[j] = oc[j];
    d.RHO[j] = rho[j];
  }
}

// One vegetation section: 12 month rows (month, plant %, manure %) and the
// rooting depth. Plant shares are m + offset, manure shares 13 - m.
std::string section(const std::string& name, double offset, double depth) {
  std::ostringstream s;
  s << "[" << name << "]\n";
  for (int m = 1; m <= 12; ++m) s << m << " " << m + offset << " " << 13 - m << "\n";
  s << depth << "\n";
  return s.str();
}

std::string initial_file(const std::string& shares, double grass_depth = 100,
                         double deci_depth = 120) {
  return "Carbon-turnover test profile\n[initial profile data]\nDPM RPM BIO HUM IOM (%)\n" +
         shares + "\n" + section("grassscrub", 0, grass_depth) +
         section("deciduouswood", 100, deci_depth) + section("coniferouswood", 200, 140) +
         section("agriculture", 300, 60);
}

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

double num(const std::string& t) { return std::stod(t); }

TEST(ReadInitialCarbonFile, ReadsSectionsAndBuildsPoolsFromOrganicCarbon) {
  ScratchDir dir;
  ShellState s(dir.path());
  set_profile(*s.DATAINIT);
  s.DATAINIT->ROTHC.DPMPOOL[2] = 99;  // left over from an earlier read
  s.DATAINIT->CHEMHUMPOOL[4][0] = 7;
  write_text(dir / "c.txt", initial_file("10 20 5 60 5"));

  READDATAC(s, "c.txt");

  const DATAREC& d = *s.DATAINIT;
  const ROTHCGENREC& g = d.ROTHCGEN;
  EXPECT_TRUE(s.READCARBONOK);
  EXPECT_EQ(s.log.last_trace(), "Leaving ReadDataC");
  EXPECT_DOUBLE_EQ(d.ROTHC.THICKNESSLAYER, 50);
  EXPECT_EQ(d.CHEMHUMPOOL[4][0], 0);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(g.GENGRASPLANT[m], m);
    EXPECT_EQ(g.GENDECIPLANT[m], m + 100);
    EXPECT_EQ(g.GENCONIPLANT[m], m + 200);
    EXPECT_EQ(g.GENAGRIPLANT[m], m + 300);
    EXPECT_EQ(g.GENAGRIMAN[m], 13 - m);
  }
  EXPECT_EQ(g.GENGRASRDEPTH, 100);
  EXPECT_EQ(g.GENDECIRDEPTH, 120);
  EXPECT_EQ(g.GENCONIRDEPTH, 140);
  EXPECT_EQ(g.GENAGRIRDEPTH, 60);
  // ton C/ha = share(%) * OC(%) * RHO * DLZ / 1000: compartment 1 holds
  // 2 % C of 1.25 kg/dm3 * 50 mm = 62.5 kg/m2 soil, i.e. 1.25 kg C/m2 =
  // 12.5 t C/ha, split 10/20/5/60/5 %.
  EXPECT_NEAR(d.ROTHC.DPMPOOL[1], 1.25, 1e-12);
  EXPECT_NEAR(d.ROTHC.RPMPOOL[1], 2.5, 1e-12);
  EXPECT_NEAR(d.ROTHC.BIOPOOL[1], 0.625, 1e-12);
  EXPECT_NEAR(d.ROTHC.HUMPOOL[1], 7.5, 1e-12);
  EXPECT_NEAR(d.ROTHC.IOMPOOL[1], 0.625, 1e-12);
  EXPECT_NEAR(d.ROTHC.HUMPOOL[3], 0.6 * 0.4 * 1.6 * 50 / 10, 1e-12);  // 1.92
  EXPECT_EQ(d.ROTHC.CO2POOL[1], 0);
  EXPECT_NEAR(d.ROTHC.DPMPOOL[2], 10 * 1.0 * 1.4 * 50 / 1000.0, 1e-12);  // the old 99 is gone
  EXPECT_EQ(d.ROTHC.ECTOHUMPOOL, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "Messages.txt"));
}

TEST(ReadInitialCarbonFile, PoolSharesAreMadeToSumTo100) {
  struct Case {
    const char* shares;
    double expect[6];
  };
  const Case cases[] = {
      {"0 0 0 0 0", {0, 0, 0, 0, 0, 100}},              // nothing given: all inert
      {"0.02 0 0 0 0.03", {0, 0.02, 0, 0, 0, 100}},     // |sum| < 0.1: IOM 100, no scaling
      {"5 10 2.5 30 2.5", {0, 10, 20, 5, 60, 5}},        // sum 50: doubled
      {"10 20 5 60 5.0005", {0, 10, 20, 5, 60, 5.0005}}, // within 0.001 of 100: kept
      {"20 40 10 120 10", {0, 10, 20, 5, 60, 5}},        // sum 200: halved
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ShellState s(dir.path());
    set_profile(*s.DATAINIT);
    write_text(dir / "c.txt", initial_file(c.shares));
    READDATAC(s, "c.txt");
    for (int p = 1; p <= 5; ++p)
      EXPECT_NEAR(s.DATAINIT->ROTHCGEN.GENPOOLPERCS[p], c.expect[p], 1e-12) << c.shares << " p=" << p;
  }
}

TEST(ReadInitialCarbonFile, RootingDepthBelowProfileIsCutAndReported) {
  ScratchDir dir;
  ShellState s(dir.path());
  set_profile(*s.DATAINIT);
  write_text(dir / "c.txt", initial_file("10 20 5 60 5", 100, 400));

  READDATAC(s, "c.txt");

  EXPECT_TRUE(s.READCARBONOK);
  EXPECT_EQ(s.DATAINIT->ROTHCGEN.GENDECIRDEPTH, 150);  // 3 x 50 mm
  EXPECT_EQ(s.DATAINIT->ROTHCGEN.GENGRASRDEPTH, 100);
  EXPECT_EQ(slurp(dir / "Messages.txt"),
            "When reading initial inputs: Non-fatal input error after reading C-turnoverfile: \n"
            "Max rooting depth <deciduouswood> cannot exceed profile depth.\n"
            "Change Max rooting depth (C-turnover file) or change profile depth (soil data file)!\n"
            "If you do nothing then Kovalin sets Max rooting depth to profile depth.\n"
            "***\n");
}

TEST(ReadInitialCarbonFile, MissingSectionsStopWithFileIncomplete) {
  const char* fixtures[] = {"carbon_no_profile_data.txt", "carbon_missing_coniferouswood.txt"};
  for (const char* f : fixtures) {
    ScratchDir dir;
    ShellState s(dir.path());
    set_profile(*s.DATAINIT);
    s.READCARBONOK = true;  // from an earlier file: a failed read must clear it
    std::filesystem::copy_file(test_data("carbon_weathering") / f, dir / f);
    try {
      READDATAC(s, f);
      ADD_FAILURE() << f << " was accepted";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.message(), "File incomplete") << f;
      EXPECT_EQ(e.file(), f);
      // The search ends on the file's last line.
      EXPECT_EQ(e.line(), static_cast<int>(split_lines(slurp(dir / f)).size())) << f;
    }
    EXPECT_FALSE(s.READCARBONOK) << f;
  }
}

// A DATAYEARIN with a deciduous-wood year and distinct values everywhere.
void set_year(DATAREC& d) {
  set_profile(d);
  d.UNFROZEN = 1000;
  ROTHCREC& rc = d.ROTHC;
  rc.VEGETATIE = "deciduouswood";
  rc.PLANTRESSUM = 5;
  rc.MANURESUM = 0.25;
  for (int m = 1; m <= 12; ++m) {
    d.ROTHCGEN.GENDECIPLANT[m] = 12.5;
    d.ROTHCGEN.GENDECIMAN[m] = 0.5 * m;
    d.ROTHCGEN.GENAGRIPLANT[m] = 99;
  }
  d.ROTHCGEN.GENDECIRDEPTH = 100;
  d.ROTHCGEN.GENAGRIRDEPTH = 10;
  rc.ECTODPMPOOL = 1.5;
  rc.ECTOCO2POOL = -0.125;
  for (int j = 1; j <= 3; ++j) {
    rc.DPMPOOL[j] = 0.1 * j;
    rc.IOMPOOL[j] = 2.0 / 3.0 * j;
    rc.ACCTSMD[j] = -7.25 * j;
  }
  for (int c = 1; c <= NCHEM; ++c)
    for (int j = 0; j <= 3; ++j) {
      d.CHEMDPMPOOL[c][j] = c + 0.01 * j;
      d.CHEMCO2POOL[c][j] = -c - 0.001 * j;
    }
}

TEST(WriteYearCarbonFile, LayoutHoldsEveryValueWhereTheReaderLooks) {
  ScratchDir dir;
  ShellState s(dir.path());
  set_year(*s.DATAYEARIN);

  WRITEDATAC(s, "RC000001");

  EXPECT_EQ(s.log.last_trace(), "Leaving WriteDataC");
  const auto lines = split_lines(slurp(dir / "RC000001"));
  ASSERT_EQ(lines.size(), 5u + 1 + 3 + 2 + 12);
  EXPECT_EQ(lines[0], "[general data]  : vegetation, annual PlantResidue + Manure input (ton C/ha)");
  EXPECT_EQ(lines[1], "deciduouswood");
  EXPECT_EQ(lines[2], " 5.0000000000000000E+000  2.5000000000000000E-001 (LitterInput cq manureInput this year)");
  EXPECT_EQ(lines[3], "[profile data]  : initial size of C-pools (ton C/ha) and accumulated moisture deficit (mm)]");
  EXPECT_EQ(lines[4], "[layer  DPMpool  RPMpool  BIOpool  HUMpool  IOMpool  CO2pool  accTSMD]");
  EXPECT_EQ(lines[5].substr(0, 8 + 25), "  0      1.5000000000000000E+000 ");
  EXPECT_EQ(lines[6].substr(0, 8), "  1     ");
  EXPECT_EQ(lines[9].substr(0, 16), "[monthly inputs]");
  EXPECT_EQ(lines[10], "[month PlantResiduesIN ManureIN for deciduouswood]");
  EXPECT_EQ(lines[11], "  1     1.2500000000000000E+001         5.0000000000000000E-001");

  // Litter row: label, six pools, the zero deficit, 96 chemical pools.
  auto t = tokens(lines[5]);
  ASSERT_EQ(t.size(), 1u + 6 + 1 + 96);
  EXPECT_EQ(num(t[6]), -0.125);
  EXPECT_EQ(num(t[7]), 0);
  // Compartment rows: label, six pools and the deficit, then species c
  // outer and pool (DPM RPM BIO HUM IOM CO2) inner; full precision.
  for (int j = 1; j <= 3; ++j) {
    t = tokens(lines[5 + j]);
    ASSERT_EQ(t.size(), 1u + 7 + 96);
    EXPECT_EQ(num(t[0]), j);
    EXPECT_EQ(num(t[1]), 0.1 * j);
    EXPECT_EQ(num(t[5]), 2.0 / 3.0 * j);
    EXPECT_EQ(num(t[7]), -7.25 * j);
    for (int c = 1; c <= NCHEM; ++c) {
      EXPECT_EQ(num(t[8 + (c - 1) * 6]), c + 0.01 * j);
      EXPECT_EQ(num(t[8 + (c - 1) * 6 + 5]), -c - 0.001 * j);
    }
  }
  // The year's distributions come from the vegetation's general data.
  const ROTHCREC& rc = s.DATAYEARIN->ROTHC;
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(rc.TOTALPLANTRESIDUESIN[m], 12.5);
    EXPECT_EQ(rc.TOTALMANUREIN[m], 0.5 * m);
    EXPECT_EQ(rc.RDEPTH[m], 100);
    t = tokens(lines[10 + m]);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(num(t[2]), 0.5 * m);
  }
}

TEST(WriteYearCarbonFile, RootDistributionFollowsRootingAndUnfrozenDepth) {
  struct Case {
    double unfrozen, rdepth;
    std::array<double, 5> weight;  // unnormalised, compartments 1..4
  };
  const double e1 = std::exp(-0.004 * 0.5 * 50), e2 = std::exp(-0.004 * 1.5 * 50),
               e3 = std::exp(-0.004 * 2.5 * 50), e4 = std::exp(-0.004 * 3.5 * 50);
  const Case cases[] = {
      {1000, 100, {0, e1, e2, e3, 0}},   // trunc(100/50)+1 = 3 compartments
      {1000, 99, {0, e1, e2, 0, 0}},     // trunc(1.98)+1 = 2
      {40, 100, {0, e1, 0, 0, 0}},       // unfrozen depth 40 mm: top only
      {1000, 5000, {0, e1, e2, e3, e4}}, // deeper than the profile
      {-500, 100, {0, 0, 0, 0, 0}},      // no rooting depth at all: no roots, no NaN
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ShellState s(dir.path());
    DATAREC& d = *s.DATAYEARIN;
    set_year(d);
    d.NOLAYERS = 4;
    d.UNFROZEN = c.unfrozen;
    d.ROTHCGEN.GENDECIRDEPTH = c.rdepth;
    d.RDF[5] = 0.5;  // beyond the profile: untouched
    WRITEDATAC(s, "RC000002");
    double total = 0;
    for (int j = 1; j <= 4; ++j) total += c.weight[j];
    for (int j = 1; j <= 4; ++j)
      EXPECT_NEAR(d.RDF[j], total > 0 ? c.weight[j] / total : 0.0, 1e-15)
          << c.unfrozen << " " << c.rdepth << " j=" << j;
    EXPECT_EQ(d.RDF[5], 0.5);
  }
}

TEST(WriteYearCarbonFile, UnknownVegetationKeepsTheYearsDistributions) {
  ScratchDir dir;
  ShellState s(dir.path());
  set_year(*s.DATAYEARIN);
  ROTHCREC& rc = s.DATAYEARIN->ROTHC;
  rc.VEGETATIE = "tundra";
  rc.TOTALPLANTRESIDUESIN.fill(3);
  rc.RDEPTH.fill(50);
  WRITEDATAC(s, "RC000003");
  EXPECT_EQ(rc.TOTALPLANTRESIDUESIN[7], 3);
  EXPECT_EQ(rc.RDEPTH[1], 50);
}

// A result file as the process model writes it: node label k-1 in 3, three
// blanks, six pools F(15.12) + blank, deficit F(7.2), blank, pCO2 F(15.12),
// then per species the six chemical pools as blank + F(15.5), a final blank.
std::string result_row(int label, const double pools[6], double deficit, double pco2,
                       double chem_base) {
  std::string line = fmt_i(label, 3) + "   ";
  for (int p = 0; p < 6; ++p) line += fmt_f(pools[p], 15, 12) + " ";
  line += fmt_f(deficit, 7, 2) + " " + fmt_f(pco2, 15, 12);
  for (int c = 1; c <= NCHEM; ++c)
    for (int p = 0; p < 6; ++p) line += " " + fmt_f(chem_base + c + 0.125 * p, 15, 5);
  return line + " \n";
}

TEST(ReadCarbonResultFile, FillsPoolsDeficitsPco2AndChemicalPools) {
  ScratchDir dir;
  ShellState s(dir.path());
  DATAREC& d = *s.DATAYEAROUT;
  set_profile(d);
  d.APCO2[4] = 0.5;
  std::string text = "[profile data]\n[layer ...]        Chemical pools ...\n";
  const double litter[6] = {0.5, 1.25, 0.0625, 3.5, 0.75, 0.015625};
  text += result_row(0, litter, -3.25, 0.00035, 100);
  for (int j = 1; j <= 3; ++j) {
    const double pools[6] = {0.25 * j, 0.5 * j, 0.125 * j, 4.0 * j, 2.0 * j, 0.0078125 * j};
    text += result_row(j, pools, -12.5 * j, 0.001 * j, 1000.0 * j);
  }
  write_text(dir / "RC000001.out", text);

  READOUTC(s, "RC000001.out");

  EXPECT_EQ(s.log.last_trace(), "Leaving ReadOutC");
  const ROTHCREC& rc = d.ROTHC;
  EXPECT_EQ(rc.ECTODPMPOOL, 0.5);
  EXPECT_EQ(rc.ECTORPMPOOL, 1.25);
  EXPECT_EQ(rc.ECTOHUMPOOL, 3.5);
  EXPECT_EQ(rc.ECTOCO2POOL, 0.015625);
  EXPECT_EQ(d.CHEMDPMPOOL[1][0], 101);
  EXPECT_EQ(d.CHEMCO2POOL[16][0], 116.625);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(rc.DPMPOOL[j], 0.25 * j);
    EXPECT_EQ(rc.HUMPOOL[j], 4.0 * j);
    EXPECT_EQ(rc.CO2POOL[j], 0.0078125 * j);
    EXPECT_EQ(rc.ACCTSMD[j], -12.5 * j);
    EXPECT_NEAR(d.APCO2[j], 0.001 * j, 1e-15);
    EXPECT_EQ(d.CHEMRPMPOOL[5][j], 1000.0 * j + 5 + 0.125);
    EXPECT_EQ(d.CHEMIOMPOOL[12][j], 1000.0 * j + 12 + 0.5);
  }
  EXPECT_EQ(d.APCO2[4], 0.5);  // below the profile: untouched
}

TEST(ReadCarbonResultFile, MissingOrTruncatedFileIsAnInputOutputError) {
  ScratchDir dir;
  ShellState s(dir.path());
  set_profile(*s.DATAYEAROUT);
  EXPECT_THROW(READOUTC(s, "RC000009.out"), InOutError);
  const double pools[6] = {1, 2, 3, 4, 5, 6};
  write_text(dir / "RC000009.out", "[profile data]\n[layer]\n" + result_row(0, pools, 0, 0, 0) +
                                       result_row(1, pools, 0, 0, 0));
  EXPECT_THROW(READOUTC(s, "RC000009.out"), InOutError);
}

}  // namespace
}  // namespace kovalin
