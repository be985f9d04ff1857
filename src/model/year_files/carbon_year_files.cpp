#include "model/year_files/carbon_year_files.h"

#include <string>

#include "core/file_replace.h"
#include "core/textio.h"

namespace kovalin {

namespace {

// The six chemical pools of one row, species outer and pool inner, as both
// files list them.
template <class Record, class F>
void for_each_chem_pool(Record& r, F&& f) {
  decltype(&r.CHEMDPMPOOL) const pools[6] = {&r.CHEMDPMPOOL, &r.CHEMRPMPOOL, &r.CHEMBIOPOOL,
                                             &r.CHEMHUMPOOL, &r.CHEMIOMPOOL, &r.CHEMCO2POOL};
  for (int c = 1; c <= NCHEM; ++c)
    for (auto* p : pools) f((*p)[c]);
}

void append_real(std::string& line, double x) {
  line += fmt_real(x);
  line += ' ';
}

}  // namespace

void write_carbon_year_file(const std::filesystem::path& path, const DATAREC& d) {
  const ROTHCREC& rc = d.ROTHC;
  FileReplacement file(path, FileSync::Flush);
  TextWriter& w = file.out();
  w.writeln("[general data]  : vegetation, annual PlantResidue + Manure input (ton C/ha)");
  w.writeln(rc.VEGETATIE);
  w.writeln(fmt_real(rc.PLANTRESSUM) + " " + fmt_real(rc.MANURESUM) +
            " (LitterInput cq manureInput this year)");
  w.writeln("[profile data]  : initial size of C-pools (ton C/ha) and accumulated moisture deficit (mm)]");
  w.writeln("[layer  DPMpool  RPMpool  BIOpool  HUMpool  IOMpool  CO2pool  accTSMD]");

  std::string line;
  line.reserve(3000);
  line = "  0     ";
  for (double x : {rc.ECTODPMPOOL, rc.ECTORPMPOOL, rc.ECTOBIOPOOL, rc.ECTOHUMPOOL, rc.ECTOIOMPOOL,
                   rc.ECTOCO2POOL})
    append_real(line, x);
  line += " 0 ";  // the litter layer has no moisture deficit
  for_each_chem_pool(d, [&](const PROFILE& p) { append_real(line, p[0]); });
  w.writeln(line);

  for (int j = 1; j <= d.NOLAYERS; ++j) {
    line = fmt_i(j, 3) + "     ";
    for (const PROFILE* p : {&rc.DPMPOOL, &rc.RPMPOOL, &rc.BIOPOOL, &rc.HUMPOOL, &rc.IOMPOOL,
                             &rc.CO2POOL, &rc.ACCTSMD})
      append_real(line, (*p)[j]);
    for_each_chem_pool(d, [&](const PROFILE& p) { append_real(line, p[j]); });
    w.writeln(line);
  }

  w.writeln("[monthly inputs]   : distribution of inputs (%) of PlantResidues and Manure for all vegetations per month");
  w.writeln("[month PlantResiduesIN ManureIN for " + rc.VEGETATIE + "]");
  for (int m = 1; m <= 12; ++m)
    w.writeln(fmt_i(m, 3) + "    " + fmt_real(rc.TOTALPLANTRESIDUESIN[m]) + "        " +
              fmt_real(rc.TOTALMANUREIN[m]));
  file.commit();
}

void read_carbon_year_file(const std::filesystem::path& path, ProcessModel& pm) {
  ROTHCREC& rc = pm.carbon.ROTHC;
  TextReader f = TextReader::open(path);
  find_section(f, "[general data]");
  rc.VEGETATIE = f.read_line();
  rc.PLANTRESSUM = f.read_real();
  rc.MANURESUM = f.read_real();
  f.readln();

  // Pools of the litter row and of every compartment.
  f.rewind();
  find_section(f, "[profile data]");
  f.readln();
  for (int k = 1; k <= pm.KK - 1; ++k) {
    f.read_int();
    for (PROFILE* p : {&rc.DPMPOOL, &rc.RPMPOOL, &rc.BIOPOOL, &rc.HUMPOOL, &rc.IOMPOOL,
                       &rc.CO2POOL, &rc.ACCTSMD})
      (*p)[k] = f.read_real();
    for_each_chem_pool(pm.carbon, [&](PROFILE& p) { p[k] = f.read_real(); });
    f.readln();
  }

  // Monthly distribution of the inputs.
  f.rewind();
  find_section(f, "[monthly inputs]");
  f.readln();
  for (int m = 1; m <= 12; ++m) {
    f.read_int();
    rc.TOTALPLANTRESIDUESIN[m] = f.read_real();
    rc.TOTALMANUREIN[m] = f.read_real();
    f.readln();
  }
}

void write_carbon_result_file(const std::filesystem::path& path, const ProcessModel& pm) {
  const ROTHCREC& rc = pm.carbon.ROTHC;
  FileReplacement file(path, FileSync::Flush);
  TextWriter& out = file.out();
  out.writeln("[profile data]");
  out.writeln(
      "[layer       DPMpool         RPMpool         BIOpool         HUMpool         IOMpool"
      "         CO2pool         accTSMD]        "
      "Chemical pools DPM-RPM-BIO-HUM-IOM-CO2 repeated for ca\tmg\tna\tk\tcl\tso4\thco3\tco3\t"
      "balion H OH Al Org HOrg H2Org DOC");
  std::string line;
  for (int k = 1; k <= pm.KK - 1; ++k) {
    line = fmt_i(k - 1, 3);
    line += "   ";
    for (const PROFILE* p : {&rc.DPMPOOL, &rc.RPMPOOL, &rc.BIOPOOL, &rc.HUMPOOL, &rc.IOMPOOL,
                             &rc.CO2POOL}) {
      line += fmt_f((*p)[k], 15, 12);
      line += ' ';
    }
    line += fmt_f(rc.ACCTSMD[k], 7, 2);
    line += ' ';
    line += fmt_f(pm.chem.PCO2[k], 15, 12);
    // Full-precision form: small pools would vanish in a fixed field.
    for_each_chem_pool(pm.carbon, [&](const PROFILE& p) {
      line += ' ';
      line += fmt_real(p[k]);
    });
    line += ' ';
    out.writeln(line);
  }
  file.commit();
}

void read_carbon_result_file(const std::filesystem::path& path, DATAREC& d) {
  ROTHCREC& rc = d.ROTHC;
  TextReader r = TextReader::open(path);
  r.readln();
  r.readln();

  // Litter row: its moisture deficit and pCO2 are not kept.
  r.read_int();
  for (double* x : {&rc.ECTODPMPOOL, &rc.ECTORPMPOOL, &rc.ECTOBIOPOOL, &rc.ECTOHUMPOOL,
                    &rc.ECTOIOMPOOL, &rc.ECTOCO2POOL})
    *x = r.read_real();
  r.read_real();
  r.read_real();
  for_each_chem_pool(d, [&](PROFILE& p) { p[0] = r.read_real(); });
  r.readln();

  for (int j = 1; j <= d.NOLAYERS; ++j) {
    r.read_int();
    for (PROFILE* p : {&rc.DPMPOOL, &rc.RPMPOOL, &rc.BIOPOOL, &rc.HUMPOOL, &rc.IOMPOOL,
                       &rc.CO2POOL, &rc.ACCTSMD})
      (*p)[j] = r.read_real();
    d.APCO2[j] = r.read_real();
    for_each_chem_pool(d, [&](PROFILE& p) { p[j] = r.read_real(); });
    r.readln();
  }
}

}  // namespace kovalin
