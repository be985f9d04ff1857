#include "core/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/errors.h"

namespace kovalin {

FileReplacement::FileReplacement(std::filesystem::path target, FileSync sync)
    : target_(std::move(target)), sync_(sync) {
  temp_ = target_;
  temp_ += ".partial";
  out_.open_as(temp_, target_.filename().string());
}

FileReplacement::~FileReplacement() {
  if (committed_) return;
  try {
    out_.close();
  } catch (...) {
    // The temporary file is dropped anyway.
  }
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

void FileReplacement::commit() {
  if (committed_) return;
  if (sync_ == FileSync::Disk) out_.sync();
  out_.close();
  if (std::rename(temp_.c_str(), target_.c_str()) != 0)
    throw InOutError(std::string("cannot put the new file in place: ") + std::strerror(errno),
                     target_.string());
  committed_ = true;
  if (sync_ == FileSync::Disk) {
    std::filesystem::path folder = target_.parent_path();
    sync_folder(folder.empty() ? std::filesystem::path(".") : folder);
  }
}

void replace_file(const std::filesystem::path& target, std::string_view content, FileSync sync) {
  FileReplacement f(target, sync);
  f.out().write(content);
  f.commit();
}

void sync_folder(const std::filesystem::path& folder) {
#if !defined(_WIN32)
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    throw InOutError(std::string("cannot open the folder: ") + std::strerror(errno), folder.string());
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  // Some file systems refuse fsync on a folder; the rename itself is done.
  if (rc != 0 && err != EINVAL && err != ENOTSUP)
    throw InOutError(std::string("cannot sync the folder: ") + std::strerror(err), folder.string());
#else
  (void)folder;
#endif
}

}  // namespace kovalin
