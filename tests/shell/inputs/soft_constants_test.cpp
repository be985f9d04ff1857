// "SoftConstants.txt": defaults, reading, normalising and saving.
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/inputs/soft_constants_file.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::write_text;

class SoftConstantsFile : public ::testing::Test {
 protected:
  ScratchDir dir{"soft"};
  ShellState s{dir.path()};
  void put(const std::string& text) { write_text(dir / "SoftConstants.txt", text); }
};

TEST(Getal, TakesTheTextBeforeTheFirstBlank) {
  EXPECT_DOUBLE_EQ(GETAL("5 rate for decomposable plant material pool"), 5.0);
  EXPECT_DOUBLE_EQ(GETAL("   -1.83200E+001   h-theta(macro)  "), -18.32);
  EXPECT_DOUBLE_EQ(GETAL(" 6.7000000000000004E-001 grassscrub"), 0.67);
  EXPECT_DOUBLE_EQ(GETAL("42"), 42.0);
  EXPECT_THROW(GETAL("five rate"), ConversionError);
  EXPECT_THROW(GETAL(""), ConversionError);
}

TEST_F(SoftConstantsFile, WithoutFileEveryConstantHasItsDefault) {
  s.soft.K_DPM = 99;
  CHECKSOFTCONSTANTS(s);
  EXPECT_FALSE(s.SOFTCONSTANTSFROMFILE);
  EXPECT_EQ(s.RESULTTXT, "Soft constants (default values; no file SoftConstants.txt found)");
  EXPECT_DOUBLE_EQ(s.soft.K_DPM, 10.0);
  EXPECT_DOUBLE_EQ(s.soft.CLAY_HTHETAMACRO, -18.32);
  EXPECT_NEAR(s.soft.FRECTOLITTER_DECIDUOUSWOOD + s.soft.FRENDOLITTER_DECIDUOUSWOOD, 1.0, 1e-15);
  // Mineral parameters in use, in both copies: 10^log10 k, 0 for an absent
  // mechanism, the others as given.
  for (const auto* m : {&s.DATAINIT->WEGEN.MINDISPAR, &s.pm->link.MINDISPAR_IN_USE}) {
    EXPECT_NEAR((*m)[1][MIN_ALBITE], 1.9952623149688828e-10, 1e-24);  // 10^-9.7
    EXPECT_DOUBLE_EQ((*m)[2][MIN_ALBITE], 66.944);
    EXPECT_DOUBLE_EQ((*m)[1][MIN_QUARTZ], 0.0);
    EXPECT_NEAR((*m)[4][MIN_QUARTZ], 1e-11, 1e-25);
    EXPECT_DOUBLE_EQ((*m)[4][MIN_BIOTITE], 0.0);
  }
}

TEST_F(SoftConstantsFile, FileChangesOnlyTheConstantsItNames) {
  put("[C-cycle parameters]\n"
      "5 rate for decomposable plant material pool and further words\n"
      "0.7 rate for decomposable plant material pool (a later line is not used)\n"
      "\n"
      "   -20.5 h-theta(macro): pressure head (hPa) at which macropores empty\n"
      "-8.5  Albite: log10 kH25 (mol/m2/s)\n"
      "-999  Otherite: reaction order m\n"
      "-11  Biotite: log10 kOH25 (mol/m2/s)\n");
  CHECKSOFTCONSTANTS(s);
  EXPECT_TRUE(s.SOFTCONSTANTSFROMFILE);
  EXPECT_EQ(s.RESULTTXT, "Soft constants (values read from SoftConstants.txt)");
  EXPECT_DOUBLE_EQ(s.soft.K_DPM, 5.0);
  EXPECT_DOUBLE_EQ(s.soft.CLAY_HTHETAMACRO, -20.5);
  EXPECT_DOUBLE_EQ(s.soft.K_RPM, 0.3);
  EXPECT_DOUBLE_EQ(s.soft.RELK_AGRICULTURE, 0.759);
  const auto& m = s.DATAINIT->WEGEN.MINDISPAR;
  EXPECT_NEAR(m[1][MIN_ALBITE], std::pow(10.0, -8.5), 1e-22);
  EXPECT_DOUBLE_EQ(m[6][MIN_OTHERITE], 0.0);
  EXPECT_NEAR(m[4][MIN_BIOTITE], 1e-11, 1e-25);  // mechanism switched on
  EXPECT_NEAR(m[1][MIN_KFELDSPAR], std::pow(10.0, -9.9), 1e-22);
  EXPECT_EQ(s.pm->link.MINDISPAR_IN_USE, m);
}

TEST_F(SoftConstantsFile, LitterFractionsAreScaledToSumOne) {
  put("0.6 coniferouswood fraction of litter that is ecto-organic\n"
      "0.6 coniferouswood fraction of litter that is endo-organic\n"
      "0.3 agriculture fraction of litter that is ecto-organic\n"
      "0.1 agriculture fraction of litter that is endo-organic\n");
  CHECKSOFTCONSTANTS(s);
  EXPECT_DOUBLE_EQ(s.soft.FRECTOLITTER_CONIFEROUSWOOD, 0.5);
  EXPECT_DOUBLE_EQ(s.soft.FRENDOLITTER_CONIFEROUSWOOD, 0.5);
  EXPECT_DOUBLE_EQ(s.soft.FRECTOLITTER_AGRICULTURE, 0.75);
  EXPECT_DOUBLE_EQ(s.soft.FRENDOLITTER_AGRICULTURE, 0.25);
}

TEST_F(SoftConstantsFile, NonNumericValueNamesFileAndLine) {
  put("[C-cycle parameters]\nfast rate for humus pool\n");
  try {
    CHECKSOFTCONSTANTS(s);
    FAIL() << "no error";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.file(), "SoftConstants.txt");
    EXPECT_EQ(e.line(), 2);
  }
}

TEST_F(SoftConstantsFile, SavedFileHasItsLayoutAndReadsBack) {
  CHECKSOFTCONSTANTS(s);
  SoftConstantFields f = soft_constant_fields(s.soft);
  f.scalars[16] = "7.5";                  // K_DPM
  f.minerals[MIN_ILLITE][1] = "-11.000";  // log10 kH25
  f.minerals[MIN_QUARTZ][1] = "-999";
  const SoftConstantSaveResult r = SAVESOFTCONSTANTS(s, f);
  ASSERT_TRUE(r.saved);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "New version of SoftConstants.txt created.\nOld version renamed to OldSoftConstants.txt");
  EXPECT_FALSE(std::filesystem::exists(dir / "OldSoftConstants.txt"));
  EXPECT_DOUBLE_EQ(s.soft.K_DPM, 7.5);
  EXPECT_NEAR(s.DATAINIT->WEGEN.MINDISPAR[1][MIN_ILLITE], 1e-11, 1e-25);

  const auto lines = split_lines(slurp(dir / "SoftConstants.txt"));
  ASSERT_EQ(lines.size(), 1u + 1 + 22 + 1 + 10 + 1 + 2 + 1 + 20 + 1 + 96);
  EXPECT_EQ(lines[0], "[Only change numbers, not text. Line order not critical.]");
  EXPECT_EQ(lines[1], "[C-cycle parameters]");
  EXPECT_EQ(lines[2], " 6.7000000000000004E-001 grassscrub decomposable / resistant plant material ratio");
  EXPECT_EQ(lines[18], " 7.5000000000000000E+000 rate for decomposable plant material pool");
  EXPECT_EQ(lines[24], "[clay migration parameters]");
  EXPECT_EQ(lines[32], " 2.0000000000000000E+001  thickness (mm) of ectorganic layer at which no more splash occurs");
  EXPECT_EQ(lines[35], "[parameters of physical weathering]");
  EXPECT_EQ(lines[38], "[Cation uptake forcing function (target concentrations)]");
  EXPECT_EQ(lines[39], " 2.1000000000000001E-002 Relative Al contribution Agriculture");
  EXPECT_EQ(lines[58], " 5.6000000000000005E-001 Relative K contribution Grassscrub");
  EXPECT_EQ(lines[59], "[Mineral dissolution parameters]");
  EXPECT_EQ(lines[60], "-9.6999999999999993E+000  Albite: log10 kH25 (mol/m2/s)");
  EXPECT_EQ(lines[61], " 6.6944000000000003E+001  Albite: kEaH (KJ/mol/K)");

  // Reading the saved file gives the same constants.
  const SoftConstants saved = s.soft;
  s.soft = SoftConstants{};
  CHECKSOFTCONSTANTS(s);
  for (const auto& k : SOFT_CONSTANT_KEYS) EXPECT_EQ(s.soft.*k.member, saved.*k.member) << k.key;
  EXPECT_EQ(s.soft.MINDISPAR_GIVEN, saved.MINDISPAR_GIVEN);
  EXPECT_DOUBLE_EQ(s.pm->link.MINDISPAR_IN_USE[1][MIN_QUARTZ], 0.0);

  // Saving again keeps the previous version.
  const std::string before = slurp(dir / "SoftConstants.txt");
  f = soft_constant_fields(s.soft);
  f.scalars[17] = "0.25";
  ASSERT_TRUE(SAVESOFTCONSTANTS(s, f).saved);
  EXPECT_EQ(slurp(dir / "OldSoftConstants.txt"), before);
}

TEST_F(SoftConstantsFile, NonNumericFieldWritesNothing) {
  put("12 rate for decomposable plant material pool\n");
  CHECKSOFTCONSTANTS(s);
  const std::string before = slurp(dir / "SoftConstants.txt");
  SoftConstantFields f = soft_constant_fields(s.soft);
  f.scalars[17] = "0.4";
  f.scalars[20] = "1,67";
  f.minerals[MIN_AUGITE][3] = "";
  const SoftConstantSaveResult r = SAVESOFTCONSTANTS(s, f);
  EXPECT_FALSE(r.saved);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "Only numbers allowed!\nRe-enter values or press other button.");
  EXPECT_EQ(f.scalars[20], "number!");
  EXPECT_EQ(f.minerals[MIN_AUGITE][3], "number!");
  EXPECT_EQ(f.scalars[17], "0.4");
  EXPECT_EQ(slurp(dir / "SoftConstants.txt"), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "OldSoftConstants.txt"));
  EXPECT_DOUBLE_EQ(s.soft.K_DPM, 12.0);
  EXPECT_DOUBLE_EQ(s.soft.K_RPM, 0.3);
}

TEST_F(SoftConstantsFile, SavingRescalesLitterFractions) {
  CHECKSOFTCONSTANTS(s);
  SoftConstantFields f = soft_constant_fields(s.soft);
  f.scalars[1] = "0.6";  // grassscrub ecto
  f.scalars[2] = "0.6";  // grassscrub endo
  const SoftConstantSaveResult r = SAVESOFTCONSTANTS(s, f);
  ASSERT_TRUE(r.saved);
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0], "fractions ecto-organic and endo-organic litter were rescaled to sum to 1");
  EXPECT_DOUBLE_EQ(s.soft.FRECTOLITTER_GRASSSCRUB, 0.5);
  EXPECT_DOUBLE_EQ(s.soft.FRENDOLITTER_GRASSSCRUB, 0.5);
}

TEST(SoftConstantFieldsTest, MineralCellsShowLogRatesWithThreeDecimals) {
  const SoftConstantFields f = soft_constant_fields(SoftConstants{});
  EXPECT_EQ(f.minerals[MIN_ALBITE][1], " -9.700");
  EXPECT_EQ(f.minerals[MIN_ALBITE][2], " 66.944");
  EXPECT_EQ(f.minerals[MIN_QUARTZ][1], "-999");
  EXPECT_EQ(f.minerals[MIN_BIOTITE][5], "  0.000");
}

}  // namespace
}  // namespace kovalin
