// Regression guard: one short year of the example, with every file it
// writes compared against digests stored in the repository. A change that is
// meant to change results refreshes them with scripts/refresh-guard and says
// so in its commit; any other change must leave every byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>

#include "model/frame/load_year.h"
#include "model/frame/percol.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/run/shell_state.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/between_years/climate_of_year.h"
#include "shell/between_years/slope_effects.h"
#include "shell/between_years/vegetation_of_year.h"
#include "shell/inputs/weathering_files.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;

const char* const kDigestFile = "tests/integration/guard_digests.txt";

// 64-bit FNV-1a over the bytes of a file.
std::string digest(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Runs one year of the example on its top 16 compartments in `dir` and
// returns every file the year wrote, by name, with its bytes. threads and
// simd: of the chemistry (0 and Auto: every core, the best instruction set).
// sloping: the site on a 15-degree slope facing south-south-east, the rain
// wind blowing up it, under grass, with rain, evaporation and runoff set
// from the slope as a run with a climate series sets them.
std::map<std::string, std::string> run_guard_year(const fs::path& dir, int threads = 0,
                                                  SimdLevel simd = SimdLevel::Auto,
                                                  bool sloping = false) {
  fs::copy(test::example_dir(), dir,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::set<std::string> before;
  for (const auto& e : fs::directory_iterator(dir)) before.insert(e.path().filename().string());

  auto st = std::make_unique<ShellState>(dir);
  CHECKSOFTCONSTANTS(*st);
  READDATA(*st, "LoessSoilWater.txt");
  READDATAEQ(*st, "EquilibriumConstants.txt");
  READDATAC(*st, "LoessCarbon.txt");
  READDATAWE(*st, "LoessMineralogy.txt");
  *st->DATAYEARIN = *st->DATAINIT;
  DATAREC& d = *st->DATAYEARIN;
  d.FIRSTYEAR = true;
  d.WATERTABLEDEPTH = 202 * d.DLZ;
  if (sloping) {
    DATAREC& init = *st->DATAINIT;
    init.SLOPE = 15;
    init.UPSLOPEBEARING = 340;
    init.DOWNWINDBEARING = 20;
    init.LATITUDE = 50.8;
    const SlopeFactors f = CALCSLOPEEFFECTS(init);
    st->driver.SLOPEWINDFACP = f.SLOPEWINDFACP;
    st->driver.SLOPEWINDFACPE = f.SLOPEWINDFACPE;
    EXPECT_GT(std::fabs(f.SLOPEWINDFACP - 1), 1e-3);
    EXPECT_GT(std::fabs(f.SLOPEWINDFACPE - 1), 1e-3);
    d.ROSLOPE = runoff_slope(init.SLOPE);  // 26.8 %: runoff on
    const double jan = (init.AVETEM[1] + init.AVETEM[2] + init.AVETEM[3] + init.AVETEM[4]) / 4;
    const double jul = (init.AVETEM[27] + init.AVETEM[28] + init.AVETEM[29] + init.AVETEM[30]) / 4;
    ClimateYear c;
    c.YEAR = 1;
    c.PTOT = st->DEFAULTP;
    c.PETOT = st->DEFAULTPE;
    c.JANT = jan;
    c.JULT = jul;
    c.PLANTRESSUM = 6;
    c.text = " grassscrub";
    climate_of_year(*st, c, 1, 1, nullptr);
  } else {
    set_default_vegetation(*st);
  }
  set_crop_of_vegetation(d, *st->DATAINIT);
  d.NOLAYERS = 16;
  d.PDEPTH = 16 * d.DLZ;

  WRITEDATAC(*st, "RC000001");
  WRITEDATAWE(*st, "WE000001");
  WRITEDATA(*st, "LC000001");
  ProcessModel& pm = *st->pm;
  pm.link.FILE0 = "LC000001";
  pm.link.FILEWE = "WE000001";
  pm.link.PCO2ATM = 0.00028;
  pm.link.THREADS = threads;
  pm.link.SIMD = simd;
  PERCOL(pm);
  st.reset();

  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (before.count(name) || !e.is_regular_file()) continue;
    files[name] = test::slurp(e.path());
  }
  return files;
}

std::map<std::string, std::string> stored_digests() {
  std::map<std::string, std::string> m;
  std::ifstream in(test::source_dir() / kDigestFile);
  std::string name, hex;
  while (in >> name >> hex) m[name] = hex;
  return m;
}

void expect_stored_digests(const std::map<std::string, std::string>& files) {
  const auto stored = stored_digests();
  ASSERT_FALSE(stored.empty()) << kDigestFile << " is missing; run scripts/refresh-guard";
  std::ostringstream names;
  for (const auto& [name, bytes] : files) names << name << ' ';
  for (const auto& [name, hex] : stored) {
    auto it = files.find(name);
    if (it == files.end()) {
      ADD_FAILURE() << name << " was not written (written: " << names.str() << ")";
      continue;
    }
    EXPECT_EQ(digest(it->second), hex) << name << " changed";
  }
  for (const auto& [name, bytes] : files)
    EXPECT_TRUE(stored.count(name)) << name << " is written but has no stored digest";
}

TEST(RegressionGuard, ExampleYearMatchesTheStoredDigests) {
  test::ScratchDir dir{"kovalin-guard"};
  const auto files = run_guard_year(dir.path());
  ASSERT_GE(files.size(), 6u) << "the year wrote too few files";

  if (std::getenv("KOVALIN_REFRESH_GUARD")) {
    std::ofstream out(test::source_dir() / kDigestFile);
    for (const auto& [name, bytes] : files) out << name << ' ' << digest(bytes) << '\n';
    ASSERT_TRUE(out.good());
    GTEST_SKIP() << "digests refreshed in " << kDigestFile;
  }
  expect_stored_digests(files);
}

TEST(RegressionGuard, EveryInstructionSetAndThreadCountGivesTheStoredBytes) {
  // The default above runs on every core with the best instruction set;
  // the other sets this processor has, on one thread and on three, must
  // write the same bytes.
  struct Case {
    int threads;
    SimdLevel simd;
  };
  const Case cases[] = {
      {1, SimdLevel::Sse2}, {3, SimdLevel::Portable}, {1, SimdLevel::Avx2}, {1, SimdLevel::Avx512}};
  for (const Case& c : cases) {
    if (!simd_supported(c.simd) || resolve_simd(SimdLevel::Auto) == c.simd) continue;
    SCOPED_TRACE(std::string(simd_name(c.simd)) + " on " + std::to_string(c.threads));
    test::ScratchDir dir{"kovalin-guard-set"};
    expect_stored_digests(run_guard_year(dir.path(), c.threads, c.simd));
  }
}

// The C library chooses its exp, log, pow, sin, cos, tan, atan and asin by
// the processor's features (with or without multiply-add); the model and the
// driver use their own, so a run that forces the library's plain variants
// writes the same bytes: the example year against the stored digests, and a
// year on a slope (which also goes through the slope's trigonometry) against
// the same year run here.
const char* const kPlainLibm =
    "glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-AVX512F,-AVX2_Usable,-FMA_Usable,-AVX_Usable";

// Digest of the C library's exp and pow over fixed arguments.
std::string libm_digest() {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    const double x = -30.0 + i * 0.0031, v[2] = {std::exp(x), std::pow(1.0 + i * 1e-3, x)};
    bytes.append(reinterpret_cast<const char*>(v), sizeof v);
  }
  return digest(bytes);
}

// Helper of the test below: run in a child process, writes the library's
// digest to the file KOVALIN_LIBM_DIGEST names.
TEST(LibmVariant, WriteDigest) {
  const char* out = std::getenv("KOVALIN_LIBM_DIGEST");
  if (!out) GTEST_SKIP() << "only run by SameBytesWithThePlainLibmVariants";
  std::ofstream(out) << libm_digest();
}

// Helper of the test below: run in a child process, writes the digests of
// the sloping year to the file KOVALIN_SLOPE_DIGESTS names.
TEST(LibmVariant, WriteSlopingYear) {
  const char* out = std::getenv("KOVALIN_SLOPE_DIGESTS");
  if (!out) GTEST_SKIP() << "only run by SameBytesWithThePlainLibmVariants";
  test::ScratchDir dir{"kovalin-slope-child"};
  std::ofstream f(out);
  for (const auto& [name, bytes] : run_guard_year(dir.path(), 0, SimdLevel::Auto, true))
    f << name << ' ' << digest(bytes) << '\n';
}

TEST(RegressionGuard, SameBytesWithThePlainLibmVariants) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  test::ScratchDir dir{"kovalin-libm"};
  const fs::path probe = dir.path() / "libm.txt", slope = dir.path() / "slope.txt";
  auto child = [&](const std::string& filter) {
    const std::string cmd = std::string("GLIBC_TUNABLES=") + kPlainLibm +
                            " KOVALIN_LIBM_DIGEST='" + probe.string() + "' KOVALIN_SLOPE_DIGESTS='" +
                            slope.string() + "' '" + self.string() +
                            "' --gtest_filter=" + filter + " > '" +
                            (dir.path() / "out.txt").string() + "' 2>&1";
    return std::system(cmd.c_str());
  };
  ASSERT_EQ(child("LibmVariant.WriteDigest"), 0);
  // Where the processor has multiply-add, the forced library computes
  // other bits, so the year below really runs on other libm code.
  if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) {
    EXPECT_NE(test::slurp(probe), libm_digest()) << "the forced variants were not taken";
  }
  EXPECT_EQ(child("RegressionGuard.ExampleYearMatchesTheStoredDigests"), 0)
      << test::slurp(dir.path() / "out.txt");

  ASSERT_EQ(child("LibmVariant.WriteSlopingYear"), 0) << test::slurp(dir.path() / "out.txt");
  test::ScratchDir here{"kovalin-slope"};
  std::map<std::string, std::string> want;
  for (const auto& [name, bytes] : run_guard_year(here.path(), 0, SimdLevel::Auto, true))
    want[name] = digest(bytes);
  std::map<std::string, std::string> got;
  std::ifstream in(slope);
  std::string name, hex;
  while (in >> name >> hex) got[name] = hex;
  EXPECT_GE(want.size(), 6u);
  EXPECT_EQ(got, want) << "the sloping year differs with the plain variants";
}

}  // namespace
}  // namespace kovalin
