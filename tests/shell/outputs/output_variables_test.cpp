// The table of output variables: names, units texts and file names as the
// user sees them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/outputs/output_variables.h"

namespace kovalin {
namespace {

TEST(OutputVariables, EightyEightDistinctNamesAndFileNames) {
  std::set<std::string> names, files;
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
    const std::string name(output_variables()[k].name);
    ASSERT_FALSE(name.empty()) << k;
    names.insert(name);
    const std::string file = time_depth_file_name(k);
    EXPECT_EQ(file.find(' '), std::string::npos) << file;
    EXPECT_EQ(file.find('/'), std::string::npos) << file;
    files.insert(file);
    // Every name carries its units in brackets.
    EXPECT_EQ(units_text(k).front(), '(') << name;
  }
  EXPECT_EQ(names.size(), 88u);
  EXPECT_EQ(files.size(), 88u);
}

TEST(OutputVariables, UnitsTextsAndFileNamesOfKnownVariables) {
  const struct {
    int k;
    const char* units;
    const char* file;
  } cases[] = {
      {1, "(mmol- per l)", "Alkalinity(mmol-perl).tdd"},
      {8, "(mmol+ per l)", "Diss.Ca+Mg+Na+K(mmol+perl).tdd"},
      {22, "(-log mol per l)", "pH(-logmolperl).tdd"},
      {46, "(ppt)", "delta14C(ppt).tdd"},
      {59, "(-)", "PlantAvailableWater(-).tdd"},
      // The units of variable 72 keep the name's closing blank.
      {72, "(kg Mg5Al2Si3O10 (OH)8 per m2) ", "ChloriteAsClinochlore(kgMg5Al2Si3O10(OH)8perm2).tdd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(units_text(c.k), c.units) << c.k;
    EXPECT_EQ(time_depth_file_name(c.k), c.file) << c.k;
  }
}

TEST(OutputVariables, FormatsOfTheAnnualFiles) {
  const struct {
    int k;
    double v;
    const char* text;
  } cases[] = {
      {1, 2.5, "     2.50000000"},          // 15/8
      {47, -999, " -999.0"},                // 7/1: an absent age
      {48, 53.25, "53.250"},                // 6/3
      {49, 0.5, "0.50000"},                 // 6/5
      {53, 1.0, "   1.0000"},               // 9/4
      {59, 0.125, "0.12500"},               // 7/5
      {60, 1.5, " 1.5000000000000000E+000"},  // default real form
      // Absent values keep the width of their column.
      {48, -999, "  -999"},
      {59, -999, "   -999"},
      {53, -999, "-999.0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_value(c.k, c.v), c.text) << c.k;
}

TEST(OutputVariables, FoundByShownOrBlankFreeName) {
  EXPECT_EQ(find_output_variable("pH    (-log mol per l)"), 22);
  EXPECT_EQ(find_output_variable("pH(-logmolperl)"), 22);
  EXPECT_EQ(find_output_variable("Clay (volume%)"), 34);
  EXPECT_FALSE(find_output_variable("pH"));
  EXPECT_FALSE(find_output_variable(""));
}

}  // namespace
}  // namespace kovalin
