// Equilibrium-constants file and the temperature lookup of the process model.
#include <gtest/gtest.h>

#include <cmath>

#include "model/chemistry/equil_constants.h"
#include "core/errors.h"
#include "core/textio.h"
#include "shell/inputs/equil_constants_file.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::test_data;
using test::write_text;

class EquilibriumFile : public ::testing::Test {
 protected:
  ScratchDir dir{"equil"};
  ShellState s{dir.path()};
  void SetUp() override { set_equilibrium_labels(*s.DATAINIT); }
  void put(const std::string& text) { write_text(dir / "eq.txt", text); }
  const DATAREC& d() const { return *s.DATAINIT; }
};

TEST_F(EquilibriumFile, ReadsEveryConstantByItsLabel) {
  put(slurp(test_data("input_files/equilibrium.txt")));
  READDATAEQ(s, "eq.txt");
  EXPECT_TRUE(s.READEQOK);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KW][1], 1.0e-14);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KW][2], 55.84);
  // KD10's line comes first in the file; KD1 takes its own line.
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KD1][1], 5.9704e-4);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KD10][1], 8.4e-3);
  // The first line naming a constant counts.
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KH][1], 3.4041e-2);
  // The label with a trailing blank matches when text follows it.
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KAL4][1], 1.0e-23);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KCAF][2], 11.5);
  // At 25 °C the table holds the value itself; with no enthalpy every
  // temperature does.
  for (int b = 1; b <= MAXK; ++b) EXPECT_DOUBLE_EQ(d().KVALUETABLE[b][35], d().KVALUES[b][1]) << b;
  for (int T = -10; T <= 40; ++T) EXPECT_DOUBLE_EQ(d().KVALUETABLE[EQ_KD3][T + 10], 5.0119e-2);
}

TEST_F(EquilibriumFile, TableFollowsVantHoff) {
  put(slurp(test_data("input_files/equilibrium.txt")));
  READDATAEQ(s, "eq.txt");
  // ln K(T)/K(25) = -dH/R (1/T - 1/298.15), dH in J/mol.
  for (int T : {-10, 0, 10, 24, 26, 40}) {
    const double expected = 1.0e-14 * std::exp(-55840.0 / 8.314 * (1.0 / (T + 273.15) - 1.0 / 298.15));
    EXPECT_NEAR(d().KVALUETABLE[EQ_KW][T + 10] / expected, 1.0, 1e-12) << T;
  }
  // Measured ionisation of water: pKw 14.94 at 0 °C and 13.53 at 40 °C; a
  // constant enthalpy reproduces both within 0.06.
  EXPECT_NEAR(-std::log10(d().KVALUETABLE[EQ_KW][10]), 14.94, 0.06);
  EXPECT_NEAR(-std::log10(d().KVALUETABLE[EQ_KW][50]), 13.53, 0.06);
  // An exothermic dissolution (calcite) is less soluble when warmer.
  EXPECT_GT(d().KVALUETABLE[EQ_SP2][0], d().KVALUETABLE[EQ_SP2][50]);
}

TEST_F(EquilibriumFile, MissingLabelLeavesTheFileIncomplete) {
  // Without the KSP line: the constants before it are read, the flag stays
  // unset.
  std::string text;
  for (const auto& line : split_lines(slurp(test_data("input_files/equilibrium.txt"))))
    if (line.find("KSP Solubility") == std::string::npos) text += line + "\n";
  put(text);
  s.READEQOK = true;
  try {
    READDATAEQ(s, "eq.txt");
    FAIL() << "no error";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.message(), "File incomplete");
    EXPECT_EQ(e.file(), "eq.txt");
  }
  EXPECT_FALSE(s.READEQOK);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_SP2][1], 3.3113e-9);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KAL1][1], 0.0);
}

TEST_F(EquilibriumFile, LabelWithoutItsTrailingBlankIsNotFound) {
  std::string text;
  for (const auto& line : split_lines(slurp(test_data("input_files/equilibrium.txt"))))
    text += (line.find("KAl4") != std::string::npos ? " 1.0E-23 180.0 KAl4 Stability constant AlOH4_m" : line) + "\n";
  put(text);
  EXPECT_THROW(READDATAEQ(s, "eq.txt"), InOutError);
  EXPECT_FALSE(s.READEQOK);
}

TEST_F(EquilibriumFile, MalformedNumberNamesFileAndLine) {
  struct Case {
    std::string line;
    const char* needle;
  };
  const Case cases[] = {{"x1.0E-14 55.84 KW  Stability constant of water", "\"x1.0E-14\""},
                        {"1.0E-14 fifty KW  Stability constant of water", "\"fifty\""},
                        {"1.0E-14 KW  Stability constant of water", "missing"},
                        {"1.0E-14 55.84", "File incomplete"}};
  for (const auto& c : cases) {
    put(" 3.4041E-02  -19.98  KH  Henrys law constant for CO2\n\n" + c.line + "\n");
    try {
      READDATAEQ(s, "eq.txt");
      ADD_FAILURE() << c.line << ": no error";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.file(), "eq.txt");
      if (std::string(c.needle) != "File incomplete") {
        EXPECT_EQ(e.line(), 3);
      }
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
    }
  }
}

TEST_F(EquilibriumFile, TitleAndCommentLinesArePassedOver) {
  // Lines that name no constant may hold any text, numbers included; the
  // constants are read as from the bare file.
  const std::string bare = slurp(test_data("input_files/equilibrium.txt"));
  put("Equilibrium constants at 25 C and reaction enthalpies (kJ/mol)\n"
      "value   dH   constant\n"
      "# from standard aqueous-geochemistry tables\n"
      "12 % of the labels below are Al complexes\n"
      "0.5\n\n" +
      bare + "\nend of file\n");
  READDATAEQ(s, "eq.txt");
  EXPECT_TRUE(s.READEQOK);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KW][1], 1.0e-14);
  EXPECT_DOUBLE_EQ(d().KVALUES[EQ_KCAF][2], 11.5);
}

TEST(AdaptConst, PicksTheTableEntryOfTheRoundedTemperature) {
  DATAREC rec;
  for (int b = 1; b <= MAXK; ++b)
    for (int T = -10; T <= 40; ++T) rec.KVALUETABLE[b][T + 10] = 1000.0 * b + T;  // recognisable
  ProcessModel pm;
  load_equilibrium_constants(pm, rec);
  struct Case {
    double T;
    int entry;
  };
  const Case cases[] = {{25, 25},   {24.4, 24},  {10.5, 10}, {11.5, 12},  {-0.5, 0}, {-9.6, -10},
                        {-10.5, -10}, {-30, -10}, {39.5, 40}, {40.49, 40}, {55, 40},  {NAN, -10}};
  for (const auto& c : cases) {
    ADAPTCONST(pm, c.T);
    EXPECT_DOUBLE_EQ(pm.eqc.KVALUE[EQ_KH], 1000.0 + c.entry) << c.T;
    EXPECT_DOUBLE_EQ(pm.eqc.KVALUE[EQ_KCAF], 33000.0 + c.entry) << c.T;
    EXPECT_DOUBLE_EQ(pm.chem.KSP, 1000.0 * static_cast<int>(EQ_KSP) + c.entry) << c.T;
    EXPECT_EQ(pm.eqc.TCURRENT, c.entry);
  }
}

TEST(AdaptConst, TakesTheTableFromTheYearRecordAfterAReset) {
  DATAREC rec;
  for (int b = 1; b <= MAXK; ++b) rec.KVALUETABLE[b].fill(b * 0.5);
  ProcessModel pm;
  pm.link.DATAYEARIN = &rec;
  reset_module_state(pm);
  ADAPTCONST(pm, 25);
  EXPECT_TRUE(pm.eqc.TABLELOADED);
  EXPECT_DOUBLE_EQ(pm.eqc.KVALUE[EQ_SP1], static_cast<int>(EQ_SP1) * 0.5);
}

TEST_F(EquilibriumFile, ReadConstantsReachTheProcessModel) {
  put(slurp(test_data("input_files/equilibrium.txt")));
  READDATAEQ(s, "eq.txt");
  ProcessModel& pm = *s.pm;
  load_equilibrium_constants(pm, *s.DATAINIT);
  ADAPTCONST(pm, 25);
  EXPECT_DOUBLE_EQ(pm.eqc.KVALUE[EQ_KA2], 4.6881e-11);
  EXPECT_DOUBLE_EQ(pm.chem.KSP, 8.7096e+07);
}

}  // namespace
}  // namespace kovalin
