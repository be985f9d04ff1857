#include "model/year_files/weathering_year_files.h"

#include <array>
#include <string>

#include "core/file_replace.h"
#include "core/textio.h"

namespace kovalin {

namespace {

// The gibbsite, locked-element and pedogenic pools of the second table, in
// file order.
template <class Rec>
auto ten_pools(Rec& we) {
  return std::array{&we.GIBBSITEPOOL, &we.WE_CAPOOL,  &we.WE_MGPOOL,      &we.WE_KPOOL,
                    &we.WE_NAPOOL,    &we.WE_SIPOOL,  &we.WE_FEPOOL,      &we.WE_ALPOOL,
                    &we.WE_FEPEDOGENIC, &we.WE_SIPEDOGENIC};
}

// Reads the two tables of either file into rows first..last of `we`.
void read_tables(TextReader& r, WEATHERINGREC& we, int first, int last) {
  r.readln();
  r.readln();
  for (int k = first; k <= last; ++k) {
    r.read_int();
    for (int m = 1; m <= NRMINERALS; ++m) we.MINPOOLS[m][k] = r.read_real();
    r.readln();
  }
  r.readln();
  r.readln();
  const auto pools = ten_pools(we);
  for (int k = first; k <= last; ++k) {
    r.read_int();
    for (PROFILE* p : pools) (*p)[k] = r.read_real();
    r.readln();
  }
}

}  // namespace

void write_weathering_year_file(const std::filesystem::path& path, const DATAREC& d) {
  const WEATHERINGREC& we = d.WE;
  FileReplacement file(path, FileSync::Flush);
  TextWriter& w = file.out();
  w.writeln("[Mass of minerals (kg)]");
  w.writeln(
      "[Layer Albite K-Feldspar Muscovite Biotite Quartz Chlorite AnorthiteForsterite Augite "
      "Kaolinite Illite Montmorillonite Hornblende Fayalite Gibbsite]");
  std::string line;
  line.reserve(512);
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    line = " " + fmt_i(j, 2) + " ";
    for (int m = 1; m <= NRMINERALS; ++m) {
      line += fmt_real(we.MINPOOLS[m][j]);
      line += ' ';
    }
    w.writeln(line);
  }
  w.writeln("[Cations still locked in minerals] [or pedogenic accumulation of Fe + Si]");
  w.writeln(
      "[layer Gibbsite Al (mol)          Ca (mol)          Mg (mol)          K  (mol)          "
      "Na (mol)          Si (mol)          Fe (mol)          Al (mol)          "
      "Fe-pedogenic(mol) Si-pedogenic(mol)]");
  const auto pools = ten_pools(we);
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    line = " " + fmt_i(j, 2);
    for (const PROFILE* p : pools) {
      line += ' ';
      line += fmt_real((*p)[j]);
    }
    w.writeln(line);
  }
  file.commit();
}

void read_weathering_year_file(const std::filesystem::path& path, ProcessModel& pm) {
  TextReader f = TextReader::open(path);
  read_tables(f, pm.weathering.WE, 2, pm.KK - 1);
}

void write_weathering_result_file(const std::filesystem::path& path, const ProcessModel& pm) {
  const WEATHERINGREC& we = pm.weathering.WE;
  FileReplacement file(path, FileSync::Flush);
  TextWriter& out = file.out();
  out.writeln("[Mass of minerals (kg)]");
  out.writeln(
      "[Layer Albite K-Feldspar Muscovite Biotite Quartz Chlorite AnorthiteForsterite Augite "
      "Kaolinite Illite Montmorillonite Hornblende Fayalite Gibbsite Amorphite Otherite]");
  std::string line;
  for (int k = 2; k <= pm.KK - 1; ++k) {
    line = " " + fmt_i(k, 2) + " ";
    for (int m = 1; m <= NRMINERALS; ++m) {
      line += fmt_real(we.MINPOOLS[m][k]);
      line += ' ';
    }
    out.writeln(line);
  }
  out.writeln("[Cations still locked in minerals]");
  out.writeln(
      "[layer Gibbsite Al (mol)          Ca (mol)          Mg (mol)          K  (mol)          "
      "Na (mol)          Si (mol)          Fe (mol)          Al (mol)]         "
      "PedogenicFe (mol) PedogenicSi (mol) ");
  const auto pools = ten_pools(we);
  for (int k = 2; k <= pm.KK - 1; ++k) {
    line = " " + fmt_i(k, 2);
    for (const PROFILE* p : pools) {
      line += ' ';
      line += fmt_real((*p)[k]);
    }
    out.writeln(line);
  }
  file.commit();
}

void read_weathering_result_file(const std::filesystem::path& path, DATAREC& d) {
  TextReader r = TextReader::open(path);
  read_tables(r, d.WE, 1, d.NOLAYERS);
}

}  // namespace kovalin
