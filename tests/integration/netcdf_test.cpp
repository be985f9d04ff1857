// NetCDF files of the time-depth outputs: the header as ncdump shows it
// (dimensions, coordinate variables, units, long names, fill value) and
// every value against the time-depth files it was written from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "integration/netcdf_support.h"
#include "integration/sweep_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;

// Both tests start from a real run that leaves time-depth files in a scratch folder, then start
// external programs on that folder and judge them by exit status, output and files left behind.
// The first test takes the NetCDF file through three checks: fragments of its dumped header, its
// values read through the NetCDF library, and a full dump compared with that of the converter's
// file. The second spoils one time-depth file in several ways and expects the converter to refuse
// each.
constexpr const char* kNcdump = "/usr/bin/ncdump";

TEST(NetCDF, RunFileHasCfHeaderAndTheValuesOfTheTimeDepthFiles) {
  // The skip comes before the run because the header check and the comparison with the converter's
  // file both go through ncdump.
  if (!fs::exists(kNcdump)) GTEST_SKIP() << kNcdump << " missing (Debian package netcdf-bin)";
  ScratchDir base("ncbase"), work("ncwork");
  test::short_base(base.path());
  const fs::path nc = work / "run.nc";
  test::RunResult r = test::run_program({"--years", "3", "--quiet", "--netcdf", nc.string(),
                                         base.path().string()},
                                        work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = test::exec_program({kNcdump, "-h", nc.string()}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // This is an alias of r.out, not a copy: it holds the header only until r is assigned again for
  // the converter below.
  const std::string& h = r.out;
  // Each fragment must match ncdump's tabs and line ends exactly, and attributes joined in one
  // fragment must also follow each other in that order. The 3 years come from the --years
  // argument.
  for (const char* part : {
           "dimensions:\n\tyear = 3 ;\n\tdepth = 80 ;\n",
           "\tint year(year) ;\n\t\tyear:long_name = \"simulated year\" ;\n\t\tyear:units = \"1\" ;\n"
           "\t\tyear:axis = \"T\" ;\n",
           "\tdouble depth(depth) ;\n",
           "\t\tdepth:units = \"mm\" ;\n\t\tdepth:positive = \"down\" ;\n\t\tdepth:axis = \"Z\" ;\n",
           "\tint years_before_present(year) ;\n",
           "\tdouble Alkalinity_mmol_per_l(year, depth) ;\n"
           "\t\tAlkalinity_mmol_per_l:_FillValue = -999. ;\n"
           "\t\tAlkalinity_mmol_per_l:long_name = \"Alkalinity (mmol- per l)\" ;\n"
           "\t\tAlkalinity_mmol_per_l:units = \"mmol- per l\" ;\n"
           "\t\tAlkalinity_mmol_per_l:time_depth_file = \"Alkalinity(mmol-perl).tdd\" ;\n",
           "\t\tpH_log_mol_per_l:long_name = \"pH    (-log mol per l)\" ;\n"
           "\t\tpH_log_mol_per_l:units = \"-log mol per l\" ;\n",
           "\t\tCalcite_mass_fraction:units = \"mass fraction\" ;\n",
           "\t\tdelta14C_ppt:units = \"ppt\" ;\n",
           "\t\tChloriteAsClinochlore_kg_Mg5Al2Si3O10_OH_8_per_m2:long_name = "
           "\"ChloriteAsClinochlore (kg Mg5Al2Si3O10 (OH)8 per m2) \" ;\n"
           "\t\tChloriteAsClinochlore_kg_Mg5Al2Si3O10_OH_8_per_m2:units = \"kg Mg5Al2Si3O10 (OH)8 per m2\" ;\n",
           "\t\t:Conventions = \"CF-1.8\" ;\n",
           "\t\t:compartment_thickness_mm = 25. ;\n",
       })
    EXPECT_NE(h.find(part), std::string::npos) << part << "\nnot in:\n" << h;
  // Counting the two-dimensional declarations leaves out year, depth and years_before_present,
  // which have one dimension each.
  size_t fields = 0;
  for (size_t p = h.find("(year, depth) ;"); p != std::string::npos; p = h.find("(year, depth) ;", p + 1))
    ++fields;
  EXPECT_EQ(fields, 88u);
  // One run with one folder. The helper skips variables without a time_depth_file attribute and
  // returns early at a mismatch, so 88 also shows that no field was passed over.
  EXPECT_EQ(test::expect_netcdf_equals_time_depth_files(nc, {{base.path()}}), 88);

  // The converter writes the same file from the folder afterwards.
  const fs::path again = work / "again.nc";
  r = test::exec_program({KOVALIN_NETCDF_EXE, base.path().string(), again.string()}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // (The first line names the file.)
  const std::string a = test::exec_program({kNcdump, nc.string()}, work.path()).out;
  const std::string b = test::exec_program({kNcdump, again.string()}, work.path()).out;
  // Comparing from the first line end drops the name; a dump without any line end makes substr
  // throw, so two empty dumps cannot pass as equal.
  EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n')));
}

TEST(NetCDF, ConverterRefusesMalformedTimeDepthFiles) {
  ScratchDir base("ncbase"), work("ncwork");
  test::short_base(base.path());
  test::RunResult r = test::run_program({"--years", "1", "--quiet", base.path().string()}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path f = base / "Calcite(massfraction).tdd";
  const std::string good = slurp(f);
  const std::string header = good.substr(0, good.find('\n', good.find('\n', good.find('\n') + 1) + 1) + 1);
  // The first case pads "abc" with blanks to 160 characters, so its line holds one word, yet the
  // message expected is about the word and not the count. The second puts 2 values under a header
  // that announces 80.
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"value not a number", header + std::string(80 * 2, ' ').replace(0, 3, "abc") + "\n",
       "Calcite(massfraction).tdd:4: \"abc\" is not a number"},
      {"short line", header + "0.5 0.5\n", "Calcite(massfraction).tdd:4: 2 values on a line of 80"},
      {"no header", "0.5\n", "Calcite(massfraction).tdd:1: not the first header line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only this file is replaced, whole, in each round; the others stay as the run wrote them.
    test::write_text(f, c.text);
    r = test::exec_program({KOVALIN_NETCDF_EXE, base.path().string(), (work / "x.nc").string()}, work.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refusal must leave neither the finished file nor a partial one.
    EXPECT_FALSE(fs::exists(work / "x.nc"));
    EXPECT_FALSE(fs::exists(work / "x.nc.partial"));
  }
}

}  // namespace
}  // namespace kovalin
