// What the annual cycle asks of its host (the main window, the headless
// runner or a test). Every operation has a harmless default, so a host
// implements only what it shows.
#pragma once

#include <string>

#include "core/messages.h"
#include "shell/run/run_settings.h"

namespace kovalin {

class RunHost : public ModelHost {
 public:
  // Current values of the run settings. The driver reads them at the start
  // of the run; daily_tdd is read again at the start of every year.
  virtual RunSettings settings() const = 0;

  // Disables the input controls for the run (true) or restores the window's
  // close button and hides the abort box at the end (false).
  virtual void lock_inputs(bool /*locked*/) {}

  // Progress of the years: 0..max, set to the year number after each year.
  virtual void years_progress_max(int /*years*/) {}
  virtual void years_progress(int /*year*/) {}
  // Shows or hides the progress of the current year (hidden when the
  // process model is not run).
  virtual void year_progress_visible(bool /*visible*/) {}
  // "Progress (ready: year 1-..)." / "Multiple years simulation ready."
  virtual void progress_text(const std::string& /*text*/) {}
  // Remaining run time in hours.
  virtual void remaining_hours(double /*hours*/) {}

  // Window caption, and the status line of the year above the screen output.
  virtual void caption(const std::string& /*text*/) {}
  virtual void screen_status(const std::string& /*text*/) {}

  // True when the user asked to stop after the current year.
  virtual bool abort_requested() { return false; }

  // A line appended to "Messages.txt" (DSHOWMESSAGE / DEBUGLOG).
  virtual void message(const std::string& /*text*/) {}
  // A trace text of the run (the last one is kept for the crash dump).
  virtual void trace(const std::string& /*text*/) {}

  // Screen output: switch to the runtime page and draw the empty plots at
  // run start; draw the plots after year `year`.
  virtual void SCREENOUTPUT0() {}
  virtual void SCREENOUTPUT1(int /*year*/) {}
};

}  // namespace kovalin
