// kovalin-sweep through a real single-node Slurm (scripts/slurm-single-node):
// a four-row job array against four single runs. Needs root and the Debian
// packages slurm-wlm and munge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "integration/sweep_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;
using test::sweep;
using test::write_text;

TEST(SweepSlurm, FourRowArrayEqualsFourSingleRuns) {
  if (geteuid() != 0) GTEST_SKIP() << "not root: the test starts munged, slurmctld and slurmd";
  for (const char* p : {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd", "/usr/bin/sbatch"})
    if (!fs::exists(p))
      GTEST_SKIP() << p << " missing: install the Debian packages slurm-wlm and munge "
                   << "(scripts/install-deps)";
  ScratchDir base("slurmbase"), work("slurmwork");
  const std::string script = (test::source_dir() / "scripts" / "slurm-single-node").string();
  const bool was_running = test::exec_program({script, "status"}, work.path()).status == 0;
  test::RunResult r = test::exec_program({script, "start"}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = test::exec_program({script, "conf"}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  setenv("SLURM_CONF", r.out.substr(0, r.out.find('\n')).c_str(), 1);

  test::short_base(base.path());
  const struct {
    const char* id;
    const char* slope;
    const char* latitude;
    const char* k_hum;
  } rows[] = {{"flat", "0", "50.8", "0.02"},
              {"steep", "20", "50.8", "0.02"},
              {"south", "2", "40", "0.02"},
              {"slow-humus", "2", "50.8", "0.01"}};
  std::string table = "id,years,site:slope,site:latitude,soft:rate for humus pool\n";
  for (const auto& row : rows)
    table += std::string(row.id) + ",2," + row.slope + "," + row.latitude + "," + row.k_hum + "\n";
  write_text(work / "t.csv", table);
  const fs::path sw = work / "sweep";
  r = sweep({"prepare", base.path().string(), (work / "t.csv").string(), sw.string()}, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = sweep({"submit", sw.string(), "--wait", "--sbatch-arg=--time=20"}, work.path());
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("Submitted batch job"), std::string::npos) << r.out;
  for (const auto& row : rows)
    EXPECT_NE(r.out.find(std::string(row.id) + std::string(20 - std::string(row.id).size(), ' ') +
                         " done          2 of      2 years in 1 part\n"),
              std::string::npos)
        << r.out;
  // Every array task wrote its log.
  int logs = 0;
  for (const auto& e : fs::directory_iterator(sw / "logs")) logs += e.path().filename().string().starts_with("slurm-");
  EXPECT_EQ(logs, 4);

  const char* vars[] = {"Calcite (mass fraction)", "Theta (cm.3 per cm.3)", "Humus (ton per ha)"};
  std::vector<std::string> gather = {"gather", sw.string()};
  gather.insert(gather.end(), std::begin(vars), std::end(vars));
  r = sweep(gather, work.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    const fs::path single = work / (std::string("single-") + row.id);
    test::single_run(base.path(), single, std::string(row.k_hum) + " rate for humus pool\n",
                     {"--years", "2", "--slope", row.slope, "--latitude", row.latitude}, work.path());
    test::expect_same_end_state(single, sw / "rows" / row.id / "part1");
    for (const char* f : {"Calcite(massfraction)", "Theta(cm.3percm.3)", "Humus(tonperha)"})
      test::expect_gathered_equal(sw / "gathered" / (std::string(f) + ".csv"), row.id,
                                  single / (std::string(f) + ".tdd"));
  }
  if (!was_running) test::exec_program({script, "stop"}, work.path());
}

}  // namespace
}  // namespace kovalin
