#include "core/messages.h"

#include <cstdio>

#include "core/errors.h"

namespace kovalin {

void MessageLog::DEBUGLOG(const std::string& text) {
  if (!to_file_) {
    if (on_message) on_message(text);
    return;
  }
  const auto path = dir_ / "Messages.txt";
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) throw InOutError("cannot append to the message log", path.string());
  const bool ok = std::fputs(text.c_str(), f) >= 0 && std::fputc('\n', f) != EOF &&
                  std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) throw InOutError("write failed", path.string());
  if (on_message) on_message(text);
}

void MessageLog::DSHOWMESSAGE(const std::string& text) {
  DEBUGLOG(text);
  crash_text_ = text;
}

}  // namespace kovalin
