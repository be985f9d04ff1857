// The year's weathering files, reader and writer of each together: the "WE"
// year file, written by the driver from DATAYEARIN and read by the process
// model at the start of its year, and the ".out" result, written by the
// process model at the end of its year and read back by the driver into
// DATAYEAROUT. Both list the mineral masses (kg) and then the gibbsite,
// locked-element and pedogenic pools (mol), one row per compartment.
#pragma once

#include <filesystem>

#include "model/datarec.h"
#include "model/process_model.h"

namespace kovalin {

// Writes the "WE" year file from d.WE, compartments 1..NOLAYERS.
void write_weathering_year_file(const std::filesystem::path& path, const DATAREC& d);

// Reads the "WE" year file into pm.weathering.WE, nodes 2..KK-1.
void read_weathering_year_file(const std::filesystem::path& path, ProcessModel& pm);

// Writes the ".out" result from pm.weathering.WE, nodes 2..KK-1 (rows labelled with
// the node number).
void write_weathering_result_file(const std::filesystem::path& path, const ProcessModel& pm);

// Reads the ".out" result into d.WE, compartments 1..NOLAYERS.
void read_weathering_result_file(const std::filesystem::path& path, DATAREC& d);

}  // namespace kovalin
