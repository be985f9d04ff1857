// A ring of the last 30 trace texts. The counter runs 1..900 and restarts at
// 1; a text goes to index (counter mod 30) + 1.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kovalin {

struct TraceRing {
  std::array<std::string, 101> LAST100{};  // 1..100; only 1..30 are used
  int COUNT10 = 0;

  void store(const std::string& text) {
    COUNT10 = COUNT10 == 900 ? 1 : COUNT10 + 1;
    LAST100[(COUNT10 % 30) + 1] = text;
  }
};

// The 30 entries of a ring laid out like TraceRing (indices 1..30 of
// `entries`, counter `count`), oldest first; entries never written are empty.
template <class Entries>
std::vector<std::string> ring_oldest_first(const Entries& entries, int count) {
  std::vector<std::string> out;
  const int m = count % 30;
  for (int k = m + 2; k <= 30; ++k) out.push_back(entries[k]);
  for (int k = 1; k <= m + 1; ++k) out.push_back(entries[k]);
  return out;
}

}  // namespace kovalin
