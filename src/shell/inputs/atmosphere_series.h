// Imports of the atmospheric series: the radiocarbon level (delta-14C, per
// mil) and the CO2 partial pressure (bar), each a two-column text file
// (header, then years before present and a value per line). Years without a
// value are filled on the straight line between their neighbours and the
// ends repeat the first and last value. Each import writes the filled
// series to a file of its own ("d14Ctemp.txt", "CO2temp.txt").
#pragma once

#include <filesystem>
#include <string>

#include "shell/run/driver_state.h"

namespace kovalin {

// What an import read.
struct AtmosphereImport {
  std::string header;        // first line of the file
  int lines = 0;             // data lines taken
  long long oldest = 0;      // largest years before present with a value
  long long youngest = 0;    // smallest years before present with a value
};

// Radiocarbon: years -35000..34999 are taken (years from 35000 on lie beyond
// the series and are skipped; years below -35000 are an input error), a
// value becomes the ratio 1 + delta/1000 and cannot lie below -1000 per mil.
// A file without any year in range is an input error.
AtmosphereImport import_d14c(const std::filesystem::path& file, DriverState& dv);

// CO2: years 1..34999 are taken, others skipped; a value must be a partial
// pressure in bar, above 0 and at most 1. A file without any year in range
// is an input error.
AtmosphereImport import_co2(const std::filesystem::path& file, DriverState& dv);

// The filled series, one line per year from the oldest down: the year and
// the value with 8 decimals in a field of 10, after the header line.
void write_d14c_temp(const std::filesystem::path& out, const std::string& header,
                     const DriverState& dv);
void write_co2_temp(const std::filesystem::path& out, const std::string& header,
                    const DriverState& dv);

}  // namespace kovalin
