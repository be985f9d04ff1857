#include "shell/run/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kovalin {

namespace {
constexpr const char* kLockName = "Kovalin.lock";
}

FolderLock::~FolderLock() { release(); }

bool FolderLock::acquire(const std::filesystem::path& dir, std::string& why) {
  release();
  const std::filesystem::path p = dir / kLockName;
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    why = "cannot create the lock file " + p.string() + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    why = err == EWOULDBLOCK ? "another run is using the folder " + dir.string() +
                                   " (it holds " + kLockName + ")"
                             : "cannot lock " + p.string() + ": " + std::strerror(err);
    return false;
  }
  fd_ = fd;
  return true;
}

void FolderLock::release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

bool folder_locked(const std::filesystem::path& dir) {
  const std::filesystem::path p = dir / kLockName;
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return busy;
}

}  // namespace kovalin
