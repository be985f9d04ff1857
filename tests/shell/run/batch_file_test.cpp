// Batch start: the nine lines of "KovalinBatch.txt", INITCHEM and the
// start-up steps without a window.
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "shell/run/batch_file.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::write_text;

TEST(BatchFile, ReadsNineLinesWholeWithBlanksInNamesAndCrLf) {
  ScratchDir d("batch");
  write_text(d / "KovalinBatch.txt",
             "my soil file.txt\r\nequil.txt\r\ncarbon model.txt\r\nminerals.txt\r\n"
             "250\r\n12.5\r\n-33.5\r\n270\r\n52.25\r\n");
  const BatchFile b = read_batch_file(d / "KovalinBatch.txt");
  EXPECT_EQ(b.soil_water, "my soil file.txt");
  EXPECT_EQ(b.equil_constants, "equil.txt");
  EXPECT_EQ(b.carbon, "carbon model.txt");
  EXPECT_EQ(b.mineralogy, "minerals.txt");
  EXPECT_EQ(b.years, 250);
  EXPECT_DOUBLE_EQ(b.slope, 12.5);
  EXPECT_DOUBLE_EQ(b.upslope_bearing, -33.5);
  EXPECT_DOUBLE_EQ(b.wind_bearing, 270);
  EXPECT_DOUBLE_EQ(b.latitude, 52.25);
}

// Every malformed batch file is an input error that names the line.
TEST(BatchFile, MalformedFilesNameTheLine) {
  const std::string names = "s.txt\ne.txt\nc.txt\nm.txt\n";
  const struct {
    const char* what;
    std::string text;
    int line;
  } cases[] = {
      {"only eight lines", names + "10\n0\n0\n0\n", 9},
      {"empty file name", "s.txt\n\nc.txt\nm.txt\n10\n0\n0\n0\n0\n", 2},
      {"years not a number", names + "ten\n0\n0\n0\n0\n", 5},
      {"years with a fraction", names + "10.5\n0\n0\n0\n0\n", 5},
      {"zero years", names + "0\n0\n0\n0\n0\n", 5},
      {"too many years", names + "35001\n0\n0\n0\n0\n", 5},
      {"decimal comma", names + "10\n12,5\n0\n0\n0\n", 6},
      {"latitude missing", names + "10\n0\n0\n0\n\n", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d("batch");
    write_text(d / "KovalinBatch.txt", c.text);
    try {
      read_batch_file(d / "KovalinBatch.txt");
      ADD_FAILURE() << "accepted";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(e.file().find("KovalinBatch.txt"), std::string::npos);
    }
  }
}

TEST(BatchFile, MissingBatchFileIsAnInputError) {
  ScratchDir d("batch");
  EXPECT_THROW(read_batch_file(d / "KovalinBatch.txt"), InOutError);
}

TEST(InitChem, ResetsStartChemistryOfAllCompartments) {
  ScratchDir d("initchem");
  ShellState st(d.path());
  DATAREC& r = *st.DATAINIT;
  for (int i = 1; i <= MAXLAYERS; ++i) {
    r.ACEC[i] = 7;
    r.APCO2[i] = 1;
    r.CALCITEA[i] = 3;
    r.GYPA[i] = 4;
    r.SC9[i] = 2;
    r.SEA[12][i] = 5;
    r.AXSE[25][i] = 6;
  }
  st.driver.PCO2ATM = 0.00042;
  INITCHEM(st);
  for (int i : {1, 100, MAXLAYERS}) {
    EXPECT_EQ(r.ACEC[i], 0);
    EXPECT_EQ(r.APCO2[i], 0.00042);
    EXPECT_EQ(r.CALCITEA[i], 0);
    EXPECT_EQ(r.GYPA[i], 0);
    EXPECT_EQ(r.SC1[i], 0.5);
    EXPECT_EQ(r.SC9[i], 0.5);
    EXPECT_EQ(r.SC15[i], 0.5);
    EXPECT_EQ(r.SEA[12][i], 0);
    EXPECT_EQ(r.AXSE[25][i], 0);
  }
  EXPECT_EQ(st.log.last_trace(), "Leaving InitChem");
}

// The batch start walks all lines even when the files named cannot be
// read, keeps the exact site values and rounds them (halves to even) for
// the settings.
TEST(BatchMode, UnreadableFilesDoNotStopTheLinesAndSiteValuesAreRounded) {
  ScratchDir d("batchmode");
  for (const char* f : {"s.txt", "e.txt", "c.txt", "m.txt"}) write_text(d / f, "not an input file\n");
  write_text(d / "KovalinBatch.txt", "s.txt\ne.txt\nc.txt\nm.txt\n40\n12.5\n13.5\n-0.5\n-33.5\n");
  ShellState st(d.path());
  RunSettings set;
  const BatchStart b = BATCHMODE(st, set);
  EXPECT_TRUE(b.soil_water.attempted);
  EXPECT_FALSE(b.soil_water.ok);
  EXPECT_FALSE(b.soil_water.error.empty());
  EXPECT_TRUE(b.mineralogy.attempted);
  EXPECT_FALSE(run_enabled(st));
  EXPECT_TRUE(set.batch_mode);
  EXPECT_EQ(set.years, 40);
  EXPECT_DOUBLE_EQ(st.DATAINIT->SLOPE, 12.5);
  EXPECT_DOUBLE_EQ(st.DATAINIT->UPSLOPEBEARING, 13.5);
  EXPECT_DOUBLE_EQ(st.DATAINIT->DOWNWINDBEARING, -0.5);
  EXPECT_DOUBLE_EQ(st.DATAINIT->LATITUDE, -33.5);
  EXPECT_EQ(set.slope_angle, 12);
  EXPECT_EQ(set.slope_bearing, 14);
  EXPECT_EQ(set.wind_bearing, 0);
  EXPECT_EQ(set.latitude, -34);
  ASSERT_EQ(set.screen_variables.size(), 6u);
  EXPECT_EQ(set.screen_variables.front(), "Clay (mass% fine earth)");
  EXPECT_EQ(set.screen_variables.back(), "pH    (-log mol per l)");
  EXPECT_FALSE(b.continuation_found);
}

TEST(BatchMode, MissingInputFileStopsTheStartAtItsLine) {
  ScratchDir d("batchmode");
  write_text(d / "s.txt", "x\n");
  write_text(d / "KovalinBatch.txt", "s.txt\nmissing equil.txt\nc.txt\nm.txt\n40\n1\n2\n3\n4\n");
  ShellState st(d.path());
  RunSettings set;
  try {
    BATCHMODE(st, set);
    ADD_FAILURE() << "accepted";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(std::string(e.what()).find("missing equil.txt"), std::string::npos);
  }
  EXPECT_EQ(set.years, 1);  // line 5 was not reached
}

TEST(BatchMode, ContinuationFilesAreAnnounced) {
  ScratchDir d("batchmode");
  for (const char* f : {"s.txt", "e.txt", "c.txt", "m.txt", "continue.rec"}) write_text(d / f, "x\n");
  write_text(d / "KovalinBatch.txt", "s.txt\ne.txt\nc.txt\nm.txt\n5\n0\n0\n0\n0\n");
  ShellState st(d.path());
  RunSettings set;
  const BatchStart b = BATCHMODE(st, set);
  EXPECT_TRUE(b.continuation_found);
  EXPECT_EQ(b.continuation_message.rfind("Kovalin found continuation files.\r\n\r\n", 0), 0u);
  EXPECT_NE(b.continuation_message.find("\r\nand that the above files must reflect this !"),
            std::string::npos);
}

TEST(StartUp, MovesTheMessagesOfAnEarlierStartAside) {
  ScratchDir d("startup");
  write_text(d / "Messages.txt", "old line\n");
  ShellState st(d.path());
  st.CURRENTYEAR = "Simulation year 3";
  st.driver.MINERALFACTORHUM = 2;
  start_up(st);
  EXPECT_FALSE(std::filesystem::exists(d / "Messages.txt"));
  EXPECT_EQ(test::slurp(d / "MessagesOLD.txt"), "old line\n");
  EXPECT_EQ(st.CURRENTYEAR, "When reading initial inputs");
  EXPECT_EQ(st.driver.MINERALFACTORHUM, 1.0);
}

}  // namespace
}  // namespace kovalin
