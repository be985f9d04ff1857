// The year's carbon-turnover files, reader and writer of each together:
// the "RC" year file, written by the driver from DATAYEARIN and read by the
// process model at the start of its year, and the ".out" result, written by
// the process model at the end of its year and read back by the driver into
// DATAYEAROUT. In both files row 0 is the litter layer and row j compartment
// j; the process model holds row j at node j + 1.
#pragma once

#include <filesystem>

#include "model/datarec.h"
#include "model/process_model.h"

namespace kovalin {

// Writes the "RC" year file from d: vegetation and annual inputs, the pools
// of the litter layer and of compartments 1..NOLAYERS with their moisture
// deficits and chemical pools, and the monthly input distributions
// (TOTALPLANTRESIDUESIN, TOTALMANUREIN).
void write_carbon_year_file(const std::filesystem::path& path, const DATAREC& d);

// Reads the "RC" year file into the process model: VEGETATIE, PLANTRESSUM,
// MANURESUM, the six pools, ACCTSMD and the chemical pools of nodes
// 1..KK-1, TOTALPLANTRESIDUESIN and TOTALMANUREIN. Every section is
// searched from the top of the file; rows may carry extra numbers.
void read_carbon_year_file(const std::filesystem::path& path, ProcessModel& pm);

// Writes the ".out" result of nodes 1..KK-1: the six pools, ACCTSMD, the
// soil pCO2 of the last day and the chemical pools.
void write_carbon_result_file(const std::filesystem::path& path, const ProcessModel& pm);

// Reads the ".out" result into d: litter-layer and compartment pools,
// moisture deficits, soil pCO2 (APCO2) and the chemical pools; the litter
// row's moisture deficit and pCO2 are not kept.
void read_carbon_result_file(const std::filesystem::path& path, DATAREC& d);

}  // namespace kovalin
