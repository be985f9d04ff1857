// The message log "Messages.txt", the last message and the single trace
// text. Shared by the driver and the process model of one run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kovalin {

class MessageLog {
 public:
  explicit MessageLog(std::filesystem::path dir = ".") : dir_(std::move(dir)) {}

  // Appends one line to "Messages.txt" (opened, written, flushed and closed
  // for every line, so nothing is lost when the run fails).
  void DEBUGLOG(const std::string& text);
  // DEBUGLOG and keep the text as the last message.
  void DSHOWMESSAGE(const std::string& text);
  // Records the last step reached.
  void SINGLETRACEWRITELN(const std::string& text) {
    trace_ = text;
    if (on_trace) on_trace(text);
  }

  const std::string& CRASHTEXT() const { return crash_text_; }
  const std::string& last_trace() const { return trace_; }
  const std::filesystem::path& dir() const { return dir_; }
  void set_dir(std::filesystem::path dir) { dir_ = std::move(dir); }
  // Off: lines go only to the observer, "Messages.txt" is not touched (a
  // start that only checks the inputs writes nothing).
  void set_file_output(bool on) { to_file_ = on; }
  bool file_output() const { return to_file_; }

  // Observers (the host echoes messages, shows traces).
  std::function<void(const std::string&)> on_message;
  std::function<void(const std::string&)> on_trace;

 private:
  std::filesystem::path dir_;
  bool to_file_ = true;
  std::string crash_text_;
  std::string trace_;
};

// What the process model asks of its host while a year runs.
class ModelHost {
 public:
  virtual ~ModelHost() = default;
  virtual void year_progress_max(int /*days*/) {}
  virtual void year_progress(int /*day*/) {}
  // Lets a window process pending events (every 30 simulated days).
  virtual void GENERALREFRESH() {}
};

}  // namespace kovalin
