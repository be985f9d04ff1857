#include "shell/inputs/forced_file.h"

#include "core/textio.h"

namespace kovalin {

CarbonRateModifiers read_forced_file(const std::filesystem::path& dir) {
  TextReader f = TextReader::open(dir / "FORCED.txt");
  CarbonRateModifiers m;
  for (double* x : {&m.DPM, &m.RPM, &m.BIO, &m.HUM}) {
    *x = f.read_real();
    f.readln();
  }
  return m;
}

}  // namespace kovalin
