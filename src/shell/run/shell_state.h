// State of the shell (the annual driver and the input readers): the
// DATAREC instances, the soft constants, the user-defined mineral
// compositions and the flags of the reading chain. One instance per run.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "model/datarec.h"
#include "core/messages.h"
#include "model/process_model.h"
#include "model/soft_constants.h"
#include "shell/run/driver_state.h"

namespace kovalin {

struct ShellState {
  explicit ShellState(std::filesystem::path dir = ".");
  // The process model keeps pointers into this state (records, laboratory
  // pH, soft constants, log, driver counts): it stays where it was made.
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;
  ShellState(ShellState&&) = delete;
  ShellState& operator=(ShellState&&) = delete;

  std::filesystem::path dir;  // working folder

  // Records. Held on the heap: each is large.
  std::unique_ptr<DATAREC> DATAINIT, DATAYEARIN, DATAYEAROUT, ONDISPLAY;
  SUPERSEDE KEEP;
  bool KEEPFILLED = false;  // KEEP holds the settings of the input files read

  // Laboratory pH (pH-H2O) by compartment at the end of the last year.
  PROFILE PHLAB{};

  SoftConstants soft;
  bool SOFTCONSTANTSFROMFILE = false;
  std::string RESULTTXT;  // status text of the soft constants

  // Reading chain.
  bool READSOILOK = false, READEQOK = false, READCARBONOK = false, READWEATHEROK = false;
  std::string FIRSTSOILFILENAME, FIRSTEQFILENAME, FIRSTCARBONFILENAME, FIRSTWEATHERFILENAME;
  bool WARNINGSISSUED = false;
  // Reference climate of the soil & water file, built by its reader: total
  // rain (mm) and pan evaporation (mm), and their monthly totals and the
  // monthly mean air temperature (1..12).
  double DEFAULTP = 0, DEFAULTPE = 0;
  MONTHLY DEFAULTPTOTMONTHLY{}, DEFAULTPETOTMONTHLY{}, DEFAULTAVTEMPMONTHLY{};
  // Prefix of the messages: "Simulation year " + I during a run.
  std::string CURRENTYEAR = "When reading initial inputs";

  MessageLog log;

  // The annual cycle between years (counters, series, factors of the year).
  DriverState driver;

  // The process model of this run (large; reused every year).
  std::unique_ptr<ProcessModel> pm;
};

}  // namespace kovalin
