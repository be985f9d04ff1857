// The batch-file reader ("KovalinBatch.txt") on any bytes.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/run/batch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("fuzz.txt", data, size);
  try {
    read_batch_file(fuzz::scratch() / "fuzz.txt");
  } catch (const RunError&) {
  }
  return 0;
}
