#include "shell/run/shell_state.h"

namespace kovalin {

ShellState::ShellState(std::filesystem::path d)
    : dir(std::move(d)),
      DATAINIT(std::make_unique<DATAREC>()),
      DATAYEARIN(std::make_unique<DATAREC>()),
      DATAYEAROUT(std::make_unique<DATAREC>()),
      ONDISPLAY(std::make_unique<DATAREC>()),
      log(dir),
      pm(std::make_unique<ProcessModel>()) {
  pm->link.dir = dir;
  pm->link.DATAYEARIN = DATAYEARIN.get();
  pm->link.DATAYEAROUT = DATAYEAROUT.get();
  pm->link.PHLAB = &PHLAB;
  pm->link.soft = &soft;
  pm->link.log = &log;
  pm->link.MINDISPAR_IN_USE = mindispar_in_use(soft.MINDISPAR_GIVEN);
}

}  // namespace kovalin
