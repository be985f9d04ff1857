// The carbon-turnover reader on any bytes, onto the example's profile.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/inputs/carbon_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("fuzz.txt", data, size);
  ShellState& st = fuzz::state_with_profile();
  try {
    READDATAC(st, "fuzz.txt");
  } catch (const RunError&) {
  }
  return 0;
}
