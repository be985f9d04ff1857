#include "shell/run/run_files.h"

#include <algorithm>
#include <cctype>

namespace kovalin {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "lc", "rc" or "we" followed by six digits, then nothing or one of the
// extensions of the year's files and reports.
bool is_year_file(const std::string& n) {
  if (n.size() < 8) return false;
  const std::string prefix = n.substr(0, 2);
  if (prefix != "lc" && prefix != "rc" && prefix != "we") return false;
  for (size_t k = 2; k < 8; ++k)
    if (!std::isdigit(static_cast<unsigned char>(n[k]))) return false;
  const std::string ext = n.substr(8);
  static const char* const kExt[] = {"",     ".out", ".sum", ".btc", ".irr",
                                     ".sal", ".wat", ".mat", ".sch"};
  return std::any_of(std::begin(kExt), std::end(kExt), [&](const char* e) { return ext == e; });
}

}  // namespace

bool is_run_file(const std::string& name) {
  const std::string n = lower(name);
  if (is_year_file(n)) return true;
  static const char* const kNames[] = {
      "lc2bcont.",        "rc2bcont.",         "we2bcont.",       "finalvgnparam.txt",
      "messages.txt",     "messagesold.txt",   "dump.txt",        "continue.rec",
      "continue2.rec",    "continue3.rec",     "continuereport.txt", "percol.log",
      "ectorganic.out",   "psd.txt",           "kovalin.lock",    "climateint.txt",
      "fertilint.txt",    "eventsint.txt",     "tmpdmp.txt",      "oldsoftconstants.txt"};
  if (std::any_of(std::begin(kNames), std::end(kNames), [&](const char* k) { return n == k; }))
    return true;
  return ends_with(n, ".tdd");
}

bool is_fixed_input(const std::string& name) {
  const std::string n = lower(name);
  static const char* const kNames[] = {
      "kovalinbatch.txt", "softconstants.txt", "forced.txt",   "amorphite.txt",
      "otherite.txt",     "climate.txt",       "bioturbint.txt", "bioturbset.txt",
      "fertilization.txt", "events.txt",       "stones.txt"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* k) { return n == k; });
}

namespace {

// The input's name when it lies in `dir` itself, otherwise empty.
std::string name_in(const fs::path& input, const fs::path& dir) {
  if (input.empty()) return {};
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(fs::absolute(input, ec), ec);
  const fs::path d = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (a.parent_path() != d) return {};
  return a.filename().string();
}

}  // namespace

std::string monitor_name_problem(const std::string& monitor, const fs::path& dir,
                                 const std::vector<fs::path>& inputs) {
  if (monitor.empty() || monitor == "." || monitor == ".." ||
      monitor.find_first_of("/\\") != std::string::npos)
    return "give a plain file name";
  for (const char c : monitor)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "the name holds a control character";
  if (is_run_file(monitor)) return "the run writes or removes a file of that name itself";
  if (is_fixed_input(monitor)) return "that name is an input file of the run";
  for (const fs::path& in : inputs)
    if (lower(name_in(in, dir)) == lower(monitor)) return "that name is an input file of the run";
  std::error_code ec;
  const fs::path p = dir / monitor;
  if (fs::exists(fs::symlink_status(p, ec)) && !fs::is_regular_file(fs::symlink_status(p, ec)))
    return "a file of that name exists and is not a plain file";
  return {};
}

std::string input_name_problem(const fs::path& input, const fs::path& dir) {
  const std::string n = name_in(input, dir);
  if (!n.empty() && is_run_file(n))
    return "the run writes or removes a file named \"" + n +
           "\" in its folder; rename the input file";
  return {};
}

}  // namespace kovalin
