// One run per scenario folder: the run holds an exclusive lock on the file
// "Kovalin.lock" in its working folder for as long as it lives. The lock is
// the operating system's: it ends with the process, however that ends, so
// a killed run leaves no stale lock behind (the empty file may remain).
#pragma once

#include <filesystem>
#include <string>

namespace kovalin {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `dir` without waiting. False, with the reason in
  // `why`, when another process holds it or the lock file cannot be made
  // (for example in a folder that cannot be written).
  bool acquire(const std::filesystem::path& dir, std::string& why);
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
};

// True when a process holds the lock of `dir` now (used by a start that
// only checks, which takes no lock of its own and writes nothing).
bool folder_locked(const std::filesystem::path& dir);

}  // namespace kovalin
