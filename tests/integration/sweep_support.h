// Helpers of the sweep tests: starting a program with an argument list (no
// shell), a short base scenario, single runs to compare a sweep with, and
// the comparison of end states and gathered tables.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "integration/run_program.h"
#include "shell/run/driver_fixture.h"
#include "shell/run/record_image.h"
#include "support/test_support.h"

#ifndef KOVALIN_SWEEP_EXE
#error "KOVALIN_SWEEP_EXE must name kovalin-sweep"
#endif

namespace kovalin::test {

// Runs `argv` (argv[0] a path) with its output in files of `logs`.
inline RunResult exec_program(const std::vector<std::string>& argv, const std::filesystem::path& logs) {
  const std::filesystem::path out = logs / "exec.out", err = logs / "exec.err";
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr) ||
        !std::freopen("/dev/null", "r", stdin))
      _exit(126);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

inline RunResult sweep(std::vector<std::string> args, const std::filesystem::path& logs) {
  args.insert(args.begin(), KOVALIN_SWEEP_EXE);
  return exec_program(args, logs);
}

// The example with 10-day years (a short run).
inline void short_base(const std::filesystem::path& dir) {
  ASSERT_TRUE(copy_example_with_short_years(dir, 10)) << "example missing";
}

// One row run on its own: a copy of the base, the row's soft constants
// prepended to "SoftConstants.txt", kovalin-run with the row's options.
inline void single_run(const std::filesystem::path& base, const std::filesystem::path& dir,
                       const std::string& soft_lines, const std::vector<std::string>& options,
                       const std::filesystem::path& logs) {
  namespace fs = std::filesystem;
  fs::copy(base, dir, fs::copy_options::recursive);
  if (!soft_lines.empty()) write_text(dir / "SoftConstants.txt", soft_lines);
  std::vector<std::string> args = options;
  args.insert(args.begin(), "--quiet");
  args.push_back(dir.string());
  const RunResult r = run_program(args, logs);
  ASSERT_EQ(r.status, 0) << r.err;
}

// The end state a single run and the last part of a sweep row leave: the
// start files for a later run and the record images (whose first
// explanatory line names the year's file, numbered from 1 in every part,
// and whose first-year flag stays set when a part has one year only).
inline void expect_same_end_state(const std::filesystem::path& single,
                                  const std::filesystem::path& last_part) {
  for (const char* f : {"LC2BCont.", "RC2BCont.", "WE2BCont.", "FinalVGNparam.txt",
                        "continuation/continuePhysicalWeathering.txt",
                        "continuation/continueVanGenuchtenMeasured.txt"})
    EXPECT_TRUE(slurp(single / f) == slurp(last_part / f)) << f << " differs in " << last_part;
  for (const char* f : {"continuation/continue2.rec", "continuation/continue3.rec"}) {
    auto a = std::make_unique<DATAREC>(), b = std::make_unique<DATAREC>();
    read_record_file(single / f, *a);
    read_record_file(last_part / f, *b);
    b->TBLOCK[1] = a->TBLOCK[1];
    b->FIRSTYEAR = a->FIRSTYEAR;
    EXPECT_TRUE(*a == *b) << f << " differs in " << last_part;
  }
}

}  // namespace kovalin::test
