// The continuation set: its text files, the kept settings, and a folder that
// is never left half written.
#include "shell/run/continuation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/run/record_image.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;

TEST(ContinuationFiles, DriverStateTextFilesRoundTripWithTheirLayout) {
  ScratchDir dir;
  MeasuredVanGenuchten v;
  auto pw = std::make_unique<PhysicalWeatheringCounts>();
  for (int i = 1; i <= MAXLAYERS; ++i) {
    v.VGNTS[i] = 0.4 + i * 1e-3;
    v.VGNEM[i] = -1.0 / 3.0;
    v.VGNKS[i] = 1e-20 * i;
  }
  pw->PW_E = 7.0 / 0.3;
  pw->PW_P = 0.3;
  for (int c = 1; c <= PW_CLASSES; ++c) {
    pw->PW_X[c] = 1536 >> (c - 1);
    pw->PW_PARDEN[c] = 2.65;
    for (int j = 1; j <= MAXLAYERS; ++j) {
      pw->PW_K[c][j] = 123456789012345LL * c + j;
      pw->PW_S[c][j] = j;
      pw->PW_G[c][j] = 0.2 / c;
      pw->MASS[c][j] = j * 0.5;
    }
  }
  write_van_genuchten_file(dir / "v.txt", v);
  write_physical_weathering_file(dir / "p.txt", *pw);

  const auto vl = split_lines(slurp(dir / "v.txt"));
  ASSERT_EQ(vl.size(), 202u);  // every position, whatever the profile
  EXPECT_EQ(vl[0].size(), 7u * 24 + 6 * 2);
  const auto pl = split_lines(slurp(dir / "p.txt"));
  ASSERT_EQ(pl.size(), 3u + 202u);
  EXPECT_EQ(pl[1].substr(0, 11), "1536  768  ");
  EXPECT_EQ(pl[3].size(), 11u * (20 + 2 + 20 + 2 + 24 + 2 + 24));

  MeasuredVanGenuchten v2;
  auto pw2 = std::make_unique<PhysicalWeatheringCounts>();
  read_van_genuchten_file(dir / "v.txt", v2);
  read_physical_weathering_file(dir / "p.txt", *pw2);
  EXPECT_TRUE(v2 == v);
  EXPECT_TRUE(*pw2 == *pw);

  // A short file is an input/output error and changes nothing.
  test::write_text(dir / "short.txt", vl[0] + "\n");
  MeasuredVanGenuchten v3 = v;
  EXPECT_THROW(read_van_genuchten_file(dir / "short.txt", v3), InOutError);
  EXPECT_TRUE(v3 == v);

  // A negative size, split or particle count (a hand-edited file) is an
  // error that names the line and the value, and changes nothing.
  struct Bad {
    long long* value;
    const char* says;
  };
  auto edited = std::make_unique<PhysicalWeatheringCounts>(*pw);
  const Bad bad[] = {{&edited->PW_X[3], "p.txt:2: particle size of class 3 = -5 is negative"},
                     {&edited->PW_S[2][7], "p.txt:10: split count of class 2, compartment 7"},
                     {&edited->PW_K[11][200], "p.txt:203: particle count of class 11, compartment 200"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.says);
    const long long kept = *b.value;
    *b.value = -5;
    write_physical_weathering_file(dir / "p.txt", *edited);
    *b.value = kept;
    auto into = std::make_unique<PhysicalWeatheringCounts>(*pw);
    try {
      read_physical_weathering_file(dir / "p.txt", *into);
      ADD_FAILURE() << "no error";
    } catch (const InOutError& e) {
      EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(*into == *pw);
  }
}

TEST(ContinuationFiles, CopyNamesDropTheFolder) {
  EXPECT_EQ(original_copy_name("C:\\data\\run 1\\soil.txt"), "original soil.txt");
  EXPECT_EQ(original_copy_name("/home/u/soil.txt"), "original soil.txt");
  EXPECT_EQ(original_copy_name("soil.txt"), "original soil.txt");
}

// The kept settings replace those of the saved records; counts beyond the
// arrays are not followed.
TEST(KeptSettings, OverrideEveryRecordWithinTheArrayBounds) {
  ShellState st;
  st.DATAINIT->NCROP = 2;
  st.DATAINIT->PDAY = {0, 101, 102, 103, 104, 105};
  st.DATAINIT->ICULT = 1;
  st.DATAINIT->CULTDEP[1] = 250;
  st.DATAINIT->ROTHCGEN.GENAGRIMAN[7] = 12.5;
  st.DATAINIT->ROTHCGEN.GENPOOLPERCS[5] = 3;
  KEEPSELECTEDDATA(st);
  EXPECT_TRUE(st.KEEPFILLED);
  for (DATAREC* d : {st.DATAYEARIN.get(), st.DATAYEAROUT.get(), st.ONDISPLAY.get()}) {
    d->NCROP = 5;
    d->PDAY = {0, 1, 1, 1, 1, 1};
    d->CULTDEP[1] = 0;
  }
  OVERRIDESELECTEDDATA(st);
  for (DATAREC* d : {st.DATAYEARIN.get(), st.DATAYEAROUT.get(), st.ONDISPLAY.get()}) {
    EXPECT_EQ(d->NCROP, 2);
    EXPECT_EQ(d->PDAY[2], 102);
    EXPECT_EQ(d->PDAY[3], 1);  // beyond the kept crops: left as saved
    EXPECT_EQ(d->CULTDEP[1], 250);
    EXPECT_EQ(d->ROTHCGEN.GENAGRIMAN[7], 12.5);
    EXPECT_EQ(d->ROTHCGEN.GENPOOLPERCS[5], 3);
  }
  st.KEEP.NCROP = 99;
  st.KEEP.ICULT = -4;
  OVERRIDESELECTEDDATA(st);  // no access beyond the arrays
  EXPECT_EQ(st.DATAYEARIN->NCROP, 99);
}

// A writer killed at any moment leaves either a complete set from one
// writing (all files of the same version) or, only while the two sets are
// swapped, none beside a complete previous set.
TEST(ContinuationFolder, KilledWriterNeverLeavesATornSet) {
  ScratchDir dir;
  ShellState st(dir.path());
  auto mark = [&](int version) {
    for (DATAREC* d : {st.DATAINIT.get(), st.DATAYEARIN.get(), st.DATAYEAROUT.get()})
      d->NOLAYERS = version;
    st.driver.VGN.VGNTS[1] = version;
    st.driver.PW.PW_X[1] = version;
    st.driver.PW.PW_PARDEN[1] = 2.65;
  };
  mark(1);
  PREPARE_CONTINUATION(st);
  auto version_of = [&](const fs::path& folder) {
    int v = -1;
    for (const char* rec : {"continue.rec", "continue2.rec", "continue3.rec"}) {
      DATAREC d;
      read_record_file(folder / rec, d);
      if (v < 0) v = d.NOLAYERS;
      EXPECT_EQ(d.NOLAYERS, v) << rec;
    }
    MeasuredVanGenuchten vg;
    read_van_genuchten_file(folder / "continueVanGenuchtenMeasured.txt", vg);
    EXPECT_EQ(vg.VGNTS[1], v);
    auto pw = std::make_unique<PhysicalWeatheringCounts>();
    read_physical_weathering_file(folder / "continuePhysicalWeathering.txt", *pw);
    EXPECT_EQ(pw->PW_X[1], v);
    EXPECT_EQ(split_lines(slurp(folder / "KovalinBatch.txt")).size(), 9u);
    return v;
  };
  for (int delay_ms : {3, 11, 23, 41, 67, 97}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int v = 2;; v = v % 50 + 2) {
        mark(v);
        PREPARE_CONTINUATION(st);
      }
    }
    usleep(delay_ms * 1000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const fs::path set = dir / "continuation";
    if (fs::exists(set)) {
      EXPECT_GE(version_of(set), 1) << "after " << delay_ms << " ms";
    } else {
      ASSERT_TRUE(fs::exists(dir / "continuation.old")) << "no set at all after " << delay_ms;
      EXPECT_GE(version_of(dir / "continuation.old"), 1);
    }
    // The next writing starts cleanly whatever was left.
    mark(1);
    PREPARE_CONTINUATION(st);
    EXPECT_EQ(version_of(set), 1);
    EXPECT_FALSE(fs::exists(dir / "continuation.partial"));
    EXPECT_FALSE(fs::exists(dir / "continuation.old"));
  }
}

// A copy that cannot be made stops the writing: the previous set stays in
// place and nothing half written is left.
TEST(ContinuationFolder, FailedCopyKeepsThePreviousSet) {
  ScratchDir dir;
  ShellState st(dir.path());
  st.driver.PW.PW_PARDEN[1] = 2.65;
  st.DATAINIT->NOLAYERS = st.DATAYEARIN->NOLAYERS = st.DATAYEAROUT->NOLAYERS = 1;
  test::write_text(dir / "soil.txt", "soil\n");
  st.FIRSTSOILFILENAME = "soil.txt";
  PREPARE_CONTINUATION(st);
  ASSERT_EQ(slurp(dir / "continuation" / "original soil.txt"), "soil\n");

  // "original " and a name of 250 characters exceed what a file name may hold.
  const std::string long_name = std::string(242, 's') + "soil.txt";
  test::write_text(dir / long_name, "other soil\n");
  st.FIRSTSOILFILENAME = long_name;
  st.DATAINIT->NOLAYERS = st.DATAYEARIN->NOLAYERS = st.DATAYEAROUT->NOLAYERS = 2;
  try {
    PREPARE_CONTINUATION(st);
    ADD_FAILURE() << "no error";
  } catch (const InOutError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot copy " + (dir / long_name).string()),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(slurp(dir / "continuation" / "original soil.txt"), "soil\n");
  DATAREC d;
  read_record_file(dir / "continuation" / "continue.rec", d);
  EXPECT_EQ(d.NOLAYERS, 1);
  EXPECT_FALSE(fs::exists(dir / "continuation.partial"));
}

}  // namespace
}  // namespace kovalin
