#include "core/file_replace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "core/errors.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;
using test::write_text;

TEST(FileReplace, NewContentReplacesOldAndNoTemporaryFileRemains) {
  ScratchDir dir;
  const fs::path target = dir / "state.txt";
  for (FileSync sync : {FileSync::Flush, FileSync::Disk}) {
    write_text(target, "old content\n");
    replace_file(target, std::string("new\0bytes\n", 10), sync);
    EXPECT_EQ(slurp(target), std::string("new\0bytes\n", 10));
    EXPECT_FALSE(fs::exists(dir / "state.txt.partial"));
  }
}

TEST(FileReplace, FailureBeforeCommitKeepsTheOldFile) {
  ScratchDir dir;
  const fs::path target = dir / "LC2BCont.";
  write_text(target, "complete old state\n");
  try {
    FileReplacement f(target);
    f.out().writeln("half of a new st");
    throw std::runtime_error("fault while writing");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(slurp(target), "complete old state\n");
  EXPECT_FALSE(fs::exists(dir / "LC2BCont..partial"));
}

TEST(FileReplace, FailuresRaiseInOutErrorNamingTheTarget) {
  ScratchDir dir;
  // The folder does not exist: opening fails.
  try {
    replace_file(dir / "missing" / "dump.txt", "x");
    FAIL() << "no error raised";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.file(), "dump.txt");
  }
  // The target is a folder with content: the rename fails, the folder stays.
  fs::create_directory(dir / "continue.rec");
  write_text(dir / "continue.rec" / "inside", "kept");
  EXPECT_THROW(replace_file(dir / "continue.rec", "x"), InOutError);
  EXPECT_EQ(slurp(dir / "continue.rec" / "inside"), "kept");
  EXPECT_FALSE(fs::exists(dir / "continue.rec.partial"));
}

// A writer killed at an arbitrary moment leaves one of the whole versions.
TEST(FileReplace, KilledWriterNeverLeavesAPartFile) {
  ScratchDir dir;
  const fs::path target = dir / "continue2.rec";
  const std::string a(600000, 'a'), b(900000, 'b');
  replace_file(target, a, FileSync::Flush);
  for (int delay_us : {300, 2000, 7000}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) replace_file(target, (i % 2) ? a : b, FileSync::Flush);
    }
    usleep(delay_us);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string seen = slurp(target);
    EXPECT_TRUE(seen == a || seen == b) << "size " << seen.size() << " after " << delay_us << " us";
  }
}

}  // namespace
}  // namespace kovalin
