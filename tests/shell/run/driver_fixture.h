// The example scenario in a scratch folder, with short simulated years so
// that whole runs stay quick in tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/run/batch_file.h"
#include "shell/run/shell_state.h"
#include "shell/inputs/soil_water_file.h"
#include "support/test_support.h"

namespace kovalin::test {

// Copies an example (default "loess") into `dir` and rewrites its soil and water file
// (through the reader and the writer) so that every simulated year covers
// `days` days. False when the example is not there.
inline bool copy_example_with_short_years(const std::filesystem::path& dir, int days,
                                          const std::string& example = "loess") {
  namespace fs = std::filesystem;
  const fs::path ex = example_dir(example);
  if (!fs::exists(ex / "KovalinBatch.txt")) return false;
  fs::copy(ex, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const BatchFile b = read_batch_file(dir / "KovalinBatch.txt");
  ShellState st(dir);
  READDATA(st, b.soil_water);
  st.DATAINIT->CUMT1 = days;
  WRITEDATA(*st.DATAINIT, dir / b.soil_water);
  return true;
}

// A test on the example with short years: SetUp copies it into the scratch
// folder `dir` with 10-day years and starts the shell state `st` on it in
// batch mode with the settings of `host` (a RunHost with a RunSettings `set`).
template <class Host>
class ShortExampleRun : public ::testing::Test {
 protected:
  explicit ShortExampleRun(const std::string& scratch_tag) : dir(scratch_tag) {}
  void SetUp() override { start(10); }
  // Copies the example again with years of `days` days and starts a new
  // shell state on it (call through ASSERT_NO_FATAL_FAILURE).
  void start(int days) {
    ASSERT_TRUE(copy_example_with_short_years(dir.path(), days)) << "example missing";
    st = std::make_unique<ShellState>(dir.path());
    start_up(*st);
    BATCHMODE(*st, host.set);
    ASSERT_TRUE(run_enabled(*st));
  }

  ScratchDir dir;
  std::unique_ptr<ShellState> st;
  Host host;
};

}  // namespace kovalin::test
