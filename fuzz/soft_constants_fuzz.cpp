// The soft-constants reader ("SoftConstants.txt") on any bytes.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/inputs/soft_constants_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("SoftConstants.txt", data, size);
  ShellState& st = fuzz::state();
  try {
    CHECKSOFTCONSTANTS(st);
  } catch (const RunError&) {
  }
  return 0;
}
