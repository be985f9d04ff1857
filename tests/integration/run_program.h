// Runs the built kovalin-run as a user would, from a shell, and collects its
// exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

#ifndef KOVALIN_RUN_EXE
#error "KOVALIN_RUN_EXE must name the built kovalin-run"
#endif

namespace kovalin::test {

struct RunResult {
  int status = -1;  // exit status; -1 when ended by a signal
  std::string out, err;
};

// Runs kovalin-run with the arguments (each quoted); the output goes through
// files in `logs`. `prefix` is shell text put before the program (a time or
// resource limit); with a prefix the command runs under bash.
inline RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& logs,
                             const std::string& prefix = "") {
  std::string cmd = prefix + "'" + std::string(KOVALIN_RUN_EXE) + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  const std::filesystem::path out = logs / "stdout.log", err = logs / "stderr.log";
  cmd += " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
  if (!prefix.empty()) cmd = "/bin/bash -c \"" + cmd + "\"";
  RunResult r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = std::filesystem::exists(out) ? slurp(out) : "";
  r.err = std::filesystem::exists(err) ? slurp(err) : "";
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

}  // namespace kovalin::test
