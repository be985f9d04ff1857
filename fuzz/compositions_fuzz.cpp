// The readers of the user-defined mineral compositions ("Amorphite.txt",
// "Otherite.txt") on any bytes.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/inputs/weathering_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("Amorphite.txt", data, size);
  fuzz::put("Otherite.txt", data, size);
  ShellState& st = fuzz::state();
  try {
    READ_COMPOSITION_FILES(st);
  } catch (const RunError&) {
  }
  return 0;
}
