// The readers of the continuation set on any bytes: the two text files of
// the driver state (measured van Genuchten parameters, particle counts of
// physical weathering) and the record image (".rec"). Each reads its input
// or raises an input error; what a reader accepts is written back and must
// read again to the same state.
//
// The bytes are read as each of the two text files. As a record image they
// are the image itself when they have its size; otherwise they are patches
// over the image of the example's start record, each patch a 4-byte
// little-endian offset, a length byte and that many bytes (an offset beyond
// the end grows the image, which the reader must then refuse).
#include <cstring>
#include <memory>
#include <string>

#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/run/carried_state.h"
#include "shell/run/continuation.h"
#include "shell/run/record_image.h"

namespace {

using namespace kovalin;

const std::string& base_image() {
  static const std::string image = encode_record_image(*fuzz::state_with_profile().DATAINIT);
  return image;
}

std::string patched_image(const uint8_t* data, size_t size) {
  std::string image = base_image();
  size_t k = 0;
  while (k + 5 <= size) {
    uint32_t offset = 0;
    std::memcpy(&offset, data + k, 4);
    const size_t n = data[k + 4];
    k += 5;
    if (k + n > size) break;
    const size_t at = offset % (image.size() + 16);
    if (at + n > image.size()) image.resize(at + n, '\0');
    image.replace(at, n, reinterpret_cast<const char*>(data + k), n);
    k += n;
  }
  return image;
}

template <class State, class Read, class Write>
void text_round_trip(const uint8_t* data, size_t size, Read read, Write write) {
  fuzz::put("fuzz.txt", data, size);
  auto first = std::make_unique<State>();
  try {
    read(fuzz::scratch() / "fuzz.txt", *first);
  } catch (const RunError&) {
    return;
  }
  write(fuzz::scratch() / "written.txt", *first, FileSync::Flush);
  auto again = std::make_unique<State>();
  try {
    read(fuzz::scratch() / "written.txt", *again);
  } catch (const RunError&) {
    __builtin_trap();  // the writer wrote what its own reader refuses
  }
  if (!(*first == *again)) __builtin_trap();  // the state changed on the way
}

void image_round_trip(const std::string& image) {
  auto d = std::make_unique<DATAREC>();
  try {
    decode_record_image(image, *d, "fuzz.rec");
  } catch (const RunError&) {
    return;
  }
  const std::string written = encode_record_image(*d);
  auto again = std::make_unique<DATAREC>();
  try {
    decode_record_image(written, *again, "written.rec");
  } catch (const RunError&) {
    __builtin_trap();
  }
  if (encode_record_image(*again) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  text_round_trip<MeasuredVanGenuchten>(data, size, read_van_genuchten_file,
                                        write_van_genuchten_file);
  text_round_trip<PhysicalWeatheringCounts>(data, size, read_physical_weathering_file,
                                            write_physical_weathering_file);
  if (size == DATARECGROOTTE)
    image_round_trip(std::string(reinterpret_cast<const char*>(data), size));
  else
    image_round_trip(patched_image(data, size));
  return 0;
}
