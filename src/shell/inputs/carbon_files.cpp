#include "shell/inputs/carbon_files.h"

#include <algorithm>
#include <cmath>

#include "core/dmath.h"
#include "core/errors.h"
#include "core/textio.h"
#include "model/year_files/carbon_year_files.h"
#include "shell/inputs/input_profile.h"

namespace kovalin {

namespace {

struct VegetationSection {
  const char* name;
  MONTHLY ROTHCGENREC::*plant;
  MONTHLY ROTHCGENREC::*manure;
  double ROTHCGENREC::*rdepth;
};

// Order of the sections in the initial file and of the vegetation tests of
// the year file (a later match overrides an earlier one).
constexpr VegetationSection kInitialSections[] = {
    {"grassscrub", &ROTHCGENREC::GENGRASPLANT, &ROTHCGENREC::GENGRASMAN, &ROTHCGENREC::GENGRASRDEPTH},
    {"deciduouswood", &ROTHCGENREC::GENDECIPLANT, &ROTHCGENREC::GENDECIMAN, &ROTHCGENREC::GENDECIRDEPTH},
    {"coniferouswood", &ROTHCGENREC::GENCONIPLANT, &ROTHCGENREC::GENCONIMAN, &ROTHCGENREC::GENCONIRDEPTH},
    {"agriculture", &ROTHCGENREC::GENAGRIPLANT, &ROTHCGENREC::GENAGRIMAN, &ROTHCGENREC::GENAGRIRDEPTH},
};
constexpr VegetationSection kYearVegetations[] = {
    kInitialSections[3], kInitialSections[0], kInitialSections[1], kInitialSections[2]};

}  // namespace

void READDATAC(ShellState& s, const std::string& filename) {
  s.log.SINGLETRACEWRITELN("Entering ReadDataC");
  s.READCARBONOK = false;
  DATAREC& d = *s.DATAINIT;
  ROTHCREC& rc = d.ROTHC;
  require_profile(d, filename);

  // A fresh start: no monthly data, no pools anywhere (litter, compartments,
  // radiocarbon twins, chemical pools).
  d.ROTHCGEN = ROTHCGENREC{};
  rc.DPM2RPM = 0;
  rc.THICKNESSLAYER = d.DLZ;
  for (MONTHLY* m : {&rc.RAINFALL, &rc.EVAPOPAN, &rc.SOILCOVER, &rc.RDEPTH, &rc.TOTALACCTSMD,
                     &rc.TOTALPLANTRESIDUESIN, &rc.TOTALMANUREIN})
    m->fill(0.0);
  for (PROFILE* p : {&rc.DPMPOOL, &rc.RPMPOOL, &rc.BIOPOOL, &rc.HUMPOOL, &rc.IOMPOOL, &rc.CO2POOL,
                     &rc.DPMXPOOL, &rc.RPMXPOOL, &rc.BIOXPOOL, &rc.HUMXPOOL, &rc.IOMXPOOL,
                     &rc.CO2XPOOL})
    p->fill(0.0);
  for (double* x : {&rc.ECTODPMPOOL, &rc.ECTORPMPOOL, &rc.ECTOBIOPOOL, &rc.ECTOHUMPOOL,
                    &rc.ECTOIOMPOOL, &rc.ECTOCO2POOL, &rc.ECTODPMXPOOL, &rc.ECTORPMXPOOL,
                    &rc.ECTOBIOXPOOL, &rc.ECTOHUMXPOOL, &rc.ECTOIOMXPOOL})
    *x = 0.0;
  for (SPECIES_PROFILE* p : {&d.CHEMDPMPOOL, &d.CHEMRPMPOOL, &d.CHEMBIOPOOL, &d.CHEMHUMPOOL,
                             &d.CHEMIOMPOOL, &d.CHEMCO2POOL})
    for (auto& row : *p) row.fill(0.0);
  for (auto* monthly : {&rc.PLANTRESIDUESIN, &rc.MANUREIN, &rc.TEMPERATURES})
    for (auto& row : *monthly) row.fill(0.0);

  TextReader r = TextReader::open(s.dir / filename);
  ROTHCGENREC& gen = d.ROTHCGEN;

  // The state file a run leaves ("RC2BCont.", in the year format) is no
  // start file: a run goes on from its continuation folder.
  if (r.read_line().starts_with("[general data]"))
    throw InOutError("this is the carbon-turnover state a run saves (as \"RC2BCont.\"), not an "
                     "initial carbon-turnover file; continue that run from its folder "
                     "\"continuation\"",
                     r.name(), 1);
  r.rewind();

  // Initial shares of the five pools, made to sum to 100 %.
  find_section(r, "[initial profile data");
  r.readln();
  double sum = 0;
  for (int p = 1; p <= 5; ++p) {
    gen.GENPOOLPERCS[p] = r.read_real("share of a carbon pool (%)");
    if (gen.GENPOOLPERCS[p] < 0) r.fail("a carbon pool share is negative");
    sum += gen.GENPOOLPERCS[p];
  }
  if (std::fabs(sum) < 0.1) {
    gen.GENPOOLPERCS[5] = 100;  // no shares given: all carbon is inert
    sum = 100;
  }
  if (std::fabs(sum - 100) > 0.001)
    for (int p = 1; p <= 5; ++p) gen.GENPOOLPERCS[p] *= 100 / sum;

  // Monthly input distributions and rooting depth of each vegetation, every
  // section searched from the top of the file.
  const double profile_depth = d.NOLAYERS * d.DLZ;
  for (const auto& sec : kInitialSections) {
    r.rewind();
    find_section(r, sec.name);
    for (int m = 1; m <= 12; ++m) {
      r.read_int();  // month number
      (gen.*sec.plant)[m] = r.read_real();
      (gen.*sec.manure)[m] = r.read_real();
      r.readln();
    }
    double& rdepth = gen.*sec.rdepth;
    rdepth = r.read_real("maximum rooting depth (mm)");
    if (rdepth < 0) r.fail(std::string("the maximum rooting depth of ") + sec.name + " is negative");
    r.readln();
    if (rdepth > profile_depth) {
      rdepth = profile_depth;
      s.log.DSHOWMESSAGE(s.CURRENTYEAR + ": Non-fatal input error after reading C-turnoverfile: ");
      s.log.DSHOWMESSAGE(std::string("Max rooting depth <") + sec.name +
                         "> cannot exceed profile depth.");
      s.log.DSHOWMESSAGE(
          "Change Max rooting depth (C-turnover file) or change profile depth (soil data file)!");
      s.log.DSHOWMESSAGE("If you do nothing then Kovalin sets Max rooting depth to profile depth.");
      s.log.DSHOWMESSAGE("***");
    }
  }

  // Initial soil pools from organic carbon (mass %), bulk density and
  // thickness: ton C/ha = share(%) * OC(%) * RHO(kg/dm3) * DLZ(mm) / 1000.
  PROFILE* pools[5] = {&rc.DPMPOOL, &rc.RPMPOOL, &rc.BIOPOOL, &rc.HUMPOOL, &rc.IOMPOOL};
  for (int j = 1; j <= d.NOLAYERS; ++j)
    for (int p = 0; p < 5; ++p)
      (*pools[p])[j] = gen.GENPOOLPERCS[p + 1] * d.OC[j] * d.RHO[j] * d.DLZ / 1000;

  s.READCARBONOK = true;
  s.log.SINGLETRACEWRITELN("Leaving ReadDataC");
}

void WRITEDATAC(ShellState& s, const std::string& filename) {
  s.log.SINGLETRACEWRITELN("Entering WriteDataC");
  DATAREC& d = *s.DATAYEARIN;
  ROTHCREC& rc = d.ROTHC;
  const ROTHCGENREC& gen = d.ROTHCGEN;

  // Monthly input distribution and rooting depth of the year's vegetation.
  for (const auto& veg : kYearVegetations) {
    if (rc.VEGETATIE.find(veg.name) == std::string::npos) continue;
    rc.TOTALPLANTRESIDUESIN = gen.*veg.plant;
    rc.TOTALMANUREIN = gen.*veg.manure;
    for (int m = 1; m <= 12; ++m) rc.RDEPTH[m] = gen.*veg.rdepth;
  }

  write_carbon_year_file(s.dir / filename, d);

  // Root distribution of the year: exponential decline with depth down to
  // the shallower of the unfrozen depth and the vegetation's rooting depth.
  const double depth = std::min(d.UNFROZEN, rc.RDEPTH[1]);
  const long long n = static_cast<long long>(std::trunc(depth / d.DLZ)) + 1;
  double total = 0;
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    d.RDF[j] = j <= n ? dm::exp(-0.004 * (j - 0.5) * d.DLZ) : 0.0;
    total += d.RDF[j];
  }
  // A rooting depth of minus one compartment or less leaves no roots at
  // all; the distribution then stays zero instead of becoming 0/0.
  if (total > 0)
    for (int j = 1; j <= d.NOLAYERS; ++j) d.RDF[j] /= total;

  s.log.SINGLETRACEWRITELN("Leaving WriteDataC");
}

void READOUTC(ShellState& s, const std::string& filename) {
  s.log.SINGLETRACEWRITELN("Entering ReadOutC");
  read_carbon_result_file(s.dir / filename, *s.DATAYEAROUT);
  s.log.SINGLETRACEWRITELN("Leaving ReadOutC");
}

}  // namespace kovalin
