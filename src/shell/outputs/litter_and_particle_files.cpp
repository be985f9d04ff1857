/*
 * Writes two yearly text files, each with a function that creates it with its header and one that
 * adds and flushes a line per year. The litter line combines a carbon input total, which the
 * caller keeps between years, with a CO2 emission worked out from the end state of the year. The
 * particle line may first update the class masses in the caller's ParticleClasses, so writing it
 * can change model data.
 */
#include "shell/outputs/litter_and_particle_files.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/dmath.h"
#include "model/carbon/co2_diffusion.h"

namespace kovalin {

void open_ectorganic(TextWriter& f, const std::filesystem::path& dir) {
  f.open(dir / "Ectorganic.out");
  f.writeln("Year      Litterfall    Decomposable  Resistant     Biomass       "
            "Humus         Inert         CO2 emission");
  f.writeln("         (cumulative)   plant pool    plant pool    pool          "
            "pool          pool         (cumulative)");
  f.writeln("          ton C/ha      ton C/ha      ton C/ha      ton C/ha      "
            "ton C/ha      ton C/ha      ton C/ha");
  f.flush();
}

double cumulative_co2_emission(const DATAREC& out, double PCO2ATM) {
  const ROTHCREC& c = out.ROTHC;
  double total = c.ECTOCO2POOL;
  // The clamp keeps the index within the profile arrays; with no layers only the CO2 pool of the
  // litter layer is returned.
  const int n = std::clamp(out.NOLAYERS, 0, MAXLAYERS);
  for (int j = 1; j <= n; ++j) {
    // Porosity of the end state, from the particle density of the solids.
    const double sy = 1.7 * out.OC[j] / out.RHOS3 + out.SILT[j] / out.RHOS1 +
                      out.CLAY[j] / out.RHOS2 +
                      (100 - 1.7 * out.OC[j] - out.SILT[j] - out.CLAY[j]) / out.RHOS1;
    // `sy` is the volume of 100 mass units of solids. Density 1.3 with `sy` 40 fills 0.52 of the
    // volume, leaving a porosity of 0.48 without stones.
    const double porosity =
        sy > 0 ? (100 - out.STONEPERC[j]) / 100 * (1 - out.RHO[j] * sy / 100) : 0;
    // The subtracted constant is 1 / 298, so the exponent vanishes at 25 degrees Celsius and the
    // result is 29.41 there.
    const double kh = 29.41 * dm::exp(-2400 * (1 / (out.TEM[j] + 273) - 0.003355704697986577));
    total += c.CO2POOL[j] - PCO2_TO_TONHA(out.APCO2[j] - PCO2ATM, kh, out.DLZ * porosity);
  }
  return total;
}

void write_ectorganic_line(TextWriter& f, int year, const DATAREC& out, double PCO2ATM,
                           double& CINPUT) {
  const ROTHCREC& c = out.ROTHC;
  // The caller's total grows before the line is built, so a second call for the same year would
  // count that year's input twice.
  CINPUT += c.PLANTRESSUM * c.FRECTOLITTER + c.MANURESUM;
  std::string line = fmt_i(year, 5);
  for (double v : {CINPUT, c.ECTODPMPOOL, c.ECTORPMPOOL, c.ECTOBIOPOOL, c.ECTOHUMPOOL,
                   c.ECTOIOMPOOL, cumulative_co2_emission(out, PCO2ATM)})
    line += " " + fmt_f(v, 13, 5);
  f.writeln(line);
  f.flush();
}

void open_psd(TextWriter& f, const std::filesystem::path& dir) {
  f.open(dir / "PSD.txt");
  f.writeln("year + per layer fractions 1..11");
  f.flush();
}

void write_psd_line(TextWriter& f, int year, ParticleClasses& pc, int layers, bool physweath) {
  std::string line = std::to_string(year);
  if (physweath) {
    const int n = std::clamp(layers, 0, MAXLAYERS);
    // The loop ends before the clay class, whose mass is used as it stands.
    for (int j = 1; j <= n; ++j)
      for (int c = 1; c < PW_CLAYCLASS; ++c)
        pc.MASS[c][j] = 100.0 * static_cast<double>(pc.PW_K[c][j]) * pw_particle_mass(pc, c);
    for (int c = 1; c <= PW_NCLASSES; ++c) line += fmt_real(pc.MASS[c][1]) + " ";
  }
  f.writeln(line);
  f.flush();
}

}  // namespace kovalin
