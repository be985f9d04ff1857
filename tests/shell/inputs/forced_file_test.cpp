// The carbon rate modifiers file: four numbers in pool order, a missing or
// short file is an input/output error.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "shell/inputs/forced_file.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

TEST(ForcedFile, ReadsTheFourModifiersInPoolOrder) {
  test::ScratchDir dir("forced");
  test::write_text(dir / "FORCED.txt", "1.5\n0.25 ignored\n2\n0.8\n");
  const CarbonRateModifiers m = read_forced_file(dir.path());
  EXPECT_EQ(m.DPM, 1.5);
  EXPECT_EQ(m.RPM, 0.25);
  EXPECT_EQ(m.BIO, 2.0);
  EXPECT_EQ(m.HUM, 0.8);
}

TEST(ForcedFile, MissingOrShortFileIsAnInputError) {
  test::ScratchDir dir("forced-bad");
  EXPECT_THROW(read_forced_file(dir.path()), InOutError);
  for (const char* text : {"1\n2\n", "1\n2\nx\n4\n"}) {
    SCOPED_TRACE(text);
    test::write_text(dir / "FORCED.txt", text);
    EXPECT_THROW(read_forced_file(dir.path()), InOutError);
  }
}

}  // namespace
}  // namespace kovalin
