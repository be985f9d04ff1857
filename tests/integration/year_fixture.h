// One process-model year from a state read from the example scenario, in a
// scratch folder of its own; the test reshapes DATAYEARIN before the run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "model/frame/percol.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/inputs/weathering_files.h"
#include "shell/between_years/vegetation_of_year.h"
#include "shell/run/shell_state.h"
#include "support/test_support.h"

namespace kovalin::test {

struct ExampleYear {
  ExampleYear() {
    std::filesystem::copy(example_dir(), dir.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    st = std::make_unique<ShellState>(dir.path());
    CHECKSOFTCONSTANTS(*st);
    READDATA(*st, "LoessSoilWater.txt");
    READDATAEQ(*st, "EquilibriumConstants.txt");
    READDATAC(*st, "LoessCarbon.txt");
    READDATAWE(*st, "LoessMineralogy.txt");
    *st->DATAYEARIN = *st->DATAINIT;
    st->DATAYEARIN->FIRSTYEAR = true;
    // No water table unless an event sets one (as the annual cycle does).
    st->DATAYEARIN->WATERTABLEDEPTH = 202 * st->DATAYEARIN->DLZ;
    set_default_vegetation(*st);
    set_crop_of_vegetation(*st->DATAYEARIN, *st->DATAINIT);
  }

  // Keeps the top `n` compartments only: a shorter profile keeps the test fast.
  void shorten(int n) {
    DATAREC& d = *st->DATAYEARIN;
    d.NOLAYERS = n;
    d.PDEPTH = n * d.DLZ;
  }

  // Writes the year's files as the driver does and runs the year.
  void run_year() {
    WRITEDATAC(*st, "RC000001");
    WRITEDATAWE(*st, "WE000001");
    WRITEDATA(*st, "LC000001");
    ProcessModel& pm = *st->pm;
    pm.link.FILE0 = "LC000001";
    pm.link.FILEWE = "WE000001";
    pm.link.PCO2ATM = 0.00028;
    PERCOL(pm);
  }

  ScratchDir dir{"kovalin-year"};
  std::unique_ptr<ShellState> st;
};

}  // namespace kovalin::test
