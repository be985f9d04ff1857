// The soil & water reader on any bytes: it reads the file or raises an
// input error. A file it accepts is written back and must read again.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/inputs/soil_water_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("fuzz.txt", data, size);
  ShellState& st = fuzz::state();
  const ReadOutcome r = open_soil_water_file(st, "fuzz.txt");
  if (!r.ok) return 0;
  WRITEDATA(*st.DATAINIT, st.dir / "written.txt");
  try {
    READDATA(st, "written.txt");
  } catch (const RunError&) {
    // The writer wrote what its own reader refuses.
    __builtin_trap();
  }
  return 0;
}
