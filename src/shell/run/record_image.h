// The binary record image of a DATAREC (".rec" files of the continuation
// set): the fields in declaration order, little-endian, integers 32-bit,
// reals 64-bit IEEE, booleans one byte, strings as a length byte followed by
// their full capacity, each field starting at the next multiple of its
// alignment, the whole padded to a multiple of 8. Written and read field by
// field, never as a copy of the C++ object, so the file is the same on every
// machine and compiler.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/file_replace.h"
#include "model/datarec.h"

namespace kovalin {

// Size of one record image in bytes (the block size of the ".rec" files).
constexpr std::size_t DATARECGROOTTE = 872504;

// Capacities of the fixed-length strings of the image.
constexpr int KNAMES_CAPACITY = 42;
constexpr int TBLOCK_CAPACITY = 153;
constexpr int VEGETATIE_CAPACITY = 15;

// Byte offset of a named field in the image ("SLOPE", "CLAY", "KNAMES", ...;
// for an array, of its first element). Raises std::out_of_range for a name
// that is not a field of the image.
std::size_t record_image_offset(const std::string& field);

// The image of `d`. Strings longer than their capacity are cut to it.
std::string encode_record_image(const DATAREC& d);
// Reads an image back. Raises InOutError naming `source` when the image has
// the wrong size or holds impossible values (counts outside their bounds, a
// string length above its capacity, a boolean other than 0 or 1, a real
// that is NaN or infinite).
void decode_record_image(const std::string& image, DATAREC& d, const std::string& source);

// Writes `d` to `path` (replacing the file whole) and reads it back.
void write_record_file(const std::filesystem::path& path, const DATAREC& d,
                       FileSync sync = FileSync::Disk);
void read_record_file(const std::filesystem::path& path, DATAREC& d);

}  // namespace kovalin
