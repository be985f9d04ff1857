// The readers of the year's carbon and weathering result files (".out"),
// which the run reads back after every year, on any bytes.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/weathering_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("fuzz.out", data, size);
  ShellState& st = fuzz::state_with_profile();
  try {
    READOUTC(st, "fuzz.out");
  } catch (const RunError&) {
  }
  try {
    READOUTWE(st, "fuzz.out");
  } catch (const RunError&) {
  }
  return 0;
}
