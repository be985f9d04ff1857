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
#include <sstream>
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

// Starts `argv` (argv[0] a path) with its output in files of `logs`.
inline pid_t start_program(const std::vector<std::string>& argv, const std::filesystem::path& logs) {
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
  return pid;
}

// Waits for a program started by start_program.
inline RunResult wait_program(pid_t pid, const std::filesystem::path& logs) {
  const std::filesystem::path out = logs / "exec.out", err = logs / "exec.err";
  int raw = 0;
  waitpid(pid, &raw, 0);
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

// Runs `argv` (argv[0] a path) with its output in files of `logs`.
inline RunResult exec_program(const std::vector<std::string>& argv, const std::filesystem::path& logs) {
  return wait_program(start_program(argv, logs), logs);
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

namespace kovalin::test {

// The values of the year lines of a time-depth file, as text.
inline std::vector<std::vector<std::string>> tdd_words(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(slurp(file));
  std::string line;
  for (int i = 0; i < 3 && std::getline(in, line); ++i) {
  }
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> v;
    std::string w;
    while (words >> w) v.push_back(w);
    if (!v.empty()) out.push_back(v);
  }
  return out;
}

// The lines of row `id` in a gathered table ("id,year,values...") equal the
// year lines of a single run's time-depth file, years numbered from 1.
inline void expect_gathered_equal(const std::filesystem::path& csv, const std::string& id,
                                  const std::filesystem::path& tdd) {
  const auto want = tdd_words(tdd);
  ASSERT_FALSE(want.empty()) << tdd << " holds no year";
  std::istringstream in(slurp(csv));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.substr(0, 10), "id,year,1,") << csv;
  size_t year = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream c(line);
    std::string cell;
    while (std::getline(c, cell, ',')) cells.push_back(cell);
    if (cells.empty() || cells[0] != id) continue;
    ASSERT_LT(year, want.size()) << csv << ": more years for " << id;
    EXPECT_EQ(cells[1], std::to_string(year + 1)) << csv;
    EXPECT_TRUE(std::vector<std::string>(cells.begin() + 2, cells.end()) == want[year])
        << csv << " " << id << " year " << year + 1 << " differs from " << tdd;
    ++year;
  }
  EXPECT_EQ(year, want.size()) << csv << " " << id;
}

}  // namespace kovalin::test
