// The equilibrium-constants reader on any bytes.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/inputs/equil_constants_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("fuzz.txt", data, size);
  ShellState& st = fuzz::state();
  try {
    READDATAEQ(st, "fuzz.txt");
  } catch (const RunError&) {
  }
  return 0;
}
