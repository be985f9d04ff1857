// Replacing a file so that readers see either the whole old file or the whole
// new one, never a part: the content goes to a temporary file in the same
// folder, is flushed (and, when asked, synced to disk) and then renamed over
// the target in one step. Every state file a later run or a later year reads
// is written this way, so a run killed at any moment leaves no torn state.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/textio.h"

namespace kovalin {

enum class FileSync {
  Flush,  // hand the data to the operating system before the rename
  Disk    // also wait until it is on disk (file and folder entry)
};

class FileReplacement {
 public:
  // Opens the temporary file "<target name>.partial" beside the target.
  explicit FileReplacement(std::filesystem::path target, FileSync sync = FileSync::Disk);
  // Without commit() the temporary file is removed and the target stays as it was.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Writer on the temporary file; error messages name the target.
  TextWriter& out() { return out_; }
  // Flush, sync, close and rename over the target; raises InOutError.
  void commit();

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temp_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  FileSync sync_;
  TextWriter out_;
  bool committed_ = false;
};

// Replaces `target` by `content` (text or binary bytes) as above.
void replace_file(const std::filesystem::path& target, std::string_view content,
                  FileSync sync = FileSync::Disk);

// Waits until the entries of `folder` (new names, renames) are on disk.
void sync_folder(const std::filesystem::path& folder);

}  // namespace kovalin
