// Shared set-up of the fuzz harnesses: a scratch scenario folder holding the
// example's inputs, one shell state reused by every input (building it is
// the expensive part), and the input bytes written to a file of that folder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/run/batch_file.h"
#include "shell/run/shell_state.h"

#ifndef KOVALIN_SOURCE_DIR
#error "KOVALIN_SOURCE_DIR must name the source tree"
#endif

namespace kovalin::fuzz {

inline std::filesystem::path example() {
  return std::filesystem::path(KOVALIN_SOURCE_DIR) / "examples" / "loess";
}

// A fresh folder under the temp folder with the example's files in it.
inline const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "kovalin-fuzz-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    const std::filesystem::path d = templ;
    for (const auto& e : std::filesystem::directory_iterator(example()))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), d / e.path().filename());
    return d;
  }();
  return dir;
}

// Writes the input as `name` in the scratch folder.
inline void put(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream f(scratch() / name, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!f) std::abort();
}

// One shell state on the scratch folder that writes no message log.
inline ShellState& state() {
  static ShellState* st = [] {
    auto* s = new ShellState(scratch());
    s->log.set_file_output(false);
    start_up(*s, /*keep_messages=*/true);
    return s;
  }();
  return *st;
}

// The state with the example's soil & water and equilibrium files read: a
// profile onto which the carbon and mineralogy files are read. Its records
// are restored from a saved copy before every input.
inline ShellState& state_with_profile() {
  static std::unique_ptr<DATAREC> saved;
  ShellState& st = state();
  if (!saved) {
    if (!open_soil_water_file(st, "LoessSoilWater.txt").ok) std::abort();
    if (!open_equil_constants_file(st, "EquilibriumConstants.txt").ok) std::abort();
    saved = std::make_unique<DATAREC>(*st.DATAINIT);
  }
  *st.DATAINIT = *saved;
  *st.DATAYEARIN = *saved;
  *st.DATAYEAROUT = *saved;
  st.READSOILOK = st.READEQOK = true;
  return st;
}

}  // namespace kovalin::fuzz
