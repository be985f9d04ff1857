/*
 * Turns the end state of a simulated year into one line of text per output variable. Opening
 * creates the files and fixes their row count; each year annual_values then works out one
 * compartment at a time, and write_year spreads its results over the lines of all files. The index
 * of a value is also the number of its file, so the assignments must keep step with the numbering
 * in output_variables.h. The calculation also stores derived values back into the year's record.
 */
#include "shell/outputs/time_depth_files.h"

#include <cmath>
#include <string>

#include "core/dmath.h"
#include "core/errors.h"

namespace kovalin {

namespace {

// Water content at suction h (cm) on a van Genuchten curve.
double theta(double h, double alpha, double n, double ts, double tr) {
  // Mualem's restriction ties m to n, so m is positive only for n above 1; n = 2 gives m = 0.5.
  const double m = 1 - 1 / n;
  return tr + (ts - tr) / dm::pow(1 + dm::pow(alpha * h, n), m);
}

// A profile that was not computed yields ABSENT, so its column keeps its place in the line.
double at(const PROFILE* p, int j) { return p ? (*p)[j] : ABSENT; }

}  // namespace

double available_water(double alpha, double n, double theta_s, double theta_r) {
  // The negated comparisons also reject NaN, which a test for n <= 1 would let through.
  if (!(n > 1) || !(alpha > 0)) return ABSENT;
  // With alpha 0.01, n 2, theta_s 0.4 and theta_r 0 this is about 0.280 - 0.002 = 0.278.
  return theta(101.9744, alpha, n, theta_s, theta_r) -
         theta(16161.85781, alpha, n, theta_s, theta_r);
}

RowValues annual_values(const YearEndSources& s, int j, PROFILE& availablewater) {
  DATAREC& d = *s.out;
  const ROTHCREC& c = d.ROTHC;
  const WEATHERINGREC& we = d.WE;
  // One millimetre over a square metre is 1 dm3, so a density of 1.4 and 50 mm give 70 kg/m2.
  const double mass = d.RHO[j] * d.DLZ;  // soil of the compartment (kg/m2)
  RowValues v{};
  // Values skipped by the conditions below, and the unused index 0, therefore read -999 instead of
  // a plausible zero.
  v.fill(ABSENT);
  v[1] = d.ALKALINITY[j];
  v[2] = d.BS[j];
  v[3] = d.AXSE[1][j];
  v[4] = d.CALCITEA[j] / mass;
  v[5] = d.SEA[1][j];
  v[6] = d.SEA[5][j];
  v[7] = d.CO3[j];
  v[8] = d.DISSOLVEDCATEQ[j];
  v[9] = d.EC[j];
  v[10] = d.ESP[j];
  v[11] = d.ET[j];
  v[12] = d.ACEC[j];
  v[13] = d.FLUX[j];
  v[14] = d.GYPA[j] / mass;
  v[15] = d.HCO3[j];
  v[16] = d.AXSE[4][j];
  v[17] = d.SEA[4][j];
  v[18] = d.AXSE[2][j];
  v[19] = d.SEA[2][j];
  v[20] = d.AXSE[3][j];
  v[21] = d.SEA[3][j];
  v[22] = d.PH[j];
  v[23] = d.AH[j];
  v[24] = d.RDF[j];
  v[25] = d.SAR[j];
  v[26] = d.SEA[6][j];
  v[27] = d.AW[j];
  v[28] = d.RHO[j];

  // Texture of the mineral fine earth (organic matter taken out).
  const double k1 = d.CLAY[j], s1 = d.SILT[j];
  // Sand is what remains after silt, clay and organic matter (1.7 times organic carbon). Clay 20,
  // silt 30 and carbon 2 leave 46.6 of a total 96.6, which rescales to 20.7, 31.1 and 48.2. The
  // total is 100 - 1.7 OC, so it stops being positive near 58.8 % carbon; the stored texture then
  // stays as it was.
  const double z1 = 100 - 1.7 * d.OC[j] - s1 - k1;
  const double t = k1 + s1 + z1;
  if (t > 0) {
    d.KLEI2[j] = 100 * k1 / t;
    d.SILT2[j] = 100 * s1 / t;
    d.ZAND2[j] = 100 * z1 / t;
    v[29] = d.KLEI2[j];
    v[30] = d.SILT2[j];
    v[31] = d.ZAND2[j];
  }
  v[32] = d.OC[j];
  // Porosity from the particle density of the solids, and the clay volume
  // (the porosity as a fraction is taken from 100, as clay migration does).
  const double y1 = 1.7 * d.OC[j] / d.RHOS3, y2 = s1 / d.RHOS1, y3 = k1 / d.RHOS2,
               y4 = z1 / d.RHOS1;
  // The volume taken up by 100 mass units of solids, which makes 100 / sy their mean density.
  const double sy = y1 + y2 + y3 + y4;
  if (sy > 0) {
    d.PARDEN[j] = 100 / sy;
    // A fraction, reduced by the stone share: 10 % stones, bulk density 1.3 and particle density
    // 2.6 give 0.9 x 0.5 = 0.45.
    d.POROSITY[j] = (100 - d.STONEPERC[j]) / 100 * (1 - d.RHO[j] / d.PARDEN[j]);
    d.VOLPERCCLAY[j] = (100 - d.POROSITY[j]) * y3 / sy;
    v[33] = d.POROSITY[j];
    v[34] = d.VOLPERCCLAY[j];
  }
  v[35] = d.CLAYDISPIND[j];
  v[36] = d.TEMPGEM[j];
  v[37] = c.DPMPOOL[j];
  v[38] = c.RPMPOOL[j];
  v[39] = c.BIOPOOL[j];
  v[40] = c.HUMPOOL[j];
  v[41] = c.IOMPOOL[j];
  v[42] = d.APCO2[j];
  v[43] = d.AXSE[12][j];
  v[44] = we.GIBBSITEPOOL[j];
  v[45] = d.SEA[12][j];
  const CompartmentRadiocarbon rc = compartment_radiocarbon(c, j, s.YEARAD);
  v[46] = rc.delta;
  v[47] = rc.age;
  v[48] = at(s.CIA, j);
  v[49] = at(s.INDEXB, j);
  v[50] = at(s.CIW, j);
  v[51] = at(s.PIA, j);
  v[52] = at(s.WI, j);
  if (s.FK) {
    v[53] = s.FK->FK_DPM[j];
    v[54] = s.FK->FK_RPM[j];
    v[55] = s.FK->FK_BIO[j];
    v[56] = s.FK->FK_HUM[j];
    v[57] = s.FK->FK_IOM[j];
  }
  v[58] = at(s.CPA, j);
  if (s.vgn) {
    const int node = j + 1;
    availablewater[j] =
        available_water(s.vgn->VGNAL[node], s.vgn->VGNEN[node], s.vgn->VGNTS[node],
                        s.vgn->VGNTR[node]);
  } else {
    // Overwrites what an earlier year left, since the profile outlives this call.
    availablewater[j] = ABSENT;
  }
  v[59] = availablewater[j];
  v[60] = we.WE_CAPOOL[j];
  v[61] = we.WE_MGPOOL[j];
  v[62] = we.WE_NAPOOL[j];
  v[63] = we.WE_KPOOL[j];
  v[64] = we.WE_FEPOOL[j];
  v[65] = we.WE_SIPOOL[j];
  v[66] = we.WE_ALPOOL[j];
  // Pools 1 to 14 fill values 67 to 80; 81 is the laboratory pH, so pools 15 and 16 follow at 82
  // and 83.
  for (int m = 1; m <= 14; ++m) v[66 + m] = we.MINPOOLS[m][j];
  v[81] = at(s.PHLAB, j);
  v[82] = we.MINPOOLS[15][j];
  v[83] = we.MINPOOLS[16][j];
  v[84] = at(s.TRB, j);
  v[85] = c.X2[j];
  v[86] = c.X3[j];
  v[87] = we.WE_FEPEDOGENIC[j];
  v[88] = we.WE_SIPEDOGENIC[j];
  return v;
}

void write_time_depth_header(TextWriter& f, int rows, const std::string& line2, double DLZ,
                             const std::string& units) {
  f.writeln(fmt_i(rows, 6) + " (ncols, no. compartments) UNITS=" + units);
  f.writeln(line2);
  f.writeln(fmt_f(DLZ, 6, 0) + " (colsize [mm per compartments])");
  // Puts the header on file before the first year is finished.
  f.flush();
}

void TimeDepthFiles::open(const std::filesystem::path& dir, int MAXPLUSCOMPARTMENTS, int years,
                          double DLZ) {
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
    files_[k].open(dir / time_depth_file_name(k));
    write_time_depth_header(files_[k], MAXPLUSCOMPARTMENTS, fmt_i(years, 6) + " (nrows, no. years)",
                            DLZ, units_text(k));
  }
  // Set last, so that is_open turns true only once every file has its header.
  max_rows_ = MAXPLUSCOMPARTMENTS;
}

void TimeDepthFiles::write_year(const YearEndSources& s) {
  const int n = s.out->NOLAYERS;
  // More compartments than the header announces would not fit the columns. The check comes before
  // any file is written, so a rejected year leaves no line behind.
  if (n < 0 || n > max_rows_ || n > MAXLAYERS)
    throw InOutError("the profile has " + std::to_string(n) +
                     " compartments; the time-depth files have " + std::to_string(max_rows_) +
                     " rows");
  // The padding keeps the bottom compartment in the last column while the surface moves: with 105
  // rows and 100 compartments, five fillers come first.
  const int above = max_rows_ - n;  // rows above the surface
  std::array<std::string, NOUTPUTVARIABLES + 1> line;
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
    line[k].clear();
    for (int i = 1; i <= above; ++i) line[k] += "-999 ";
  }
  for (int j = 1; j <= n; ++j) {
    const RowValues v = annual_values(s, j, availablewater_);
    for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
      line[k] += format_value(k, v[k]);
      line[k] += ' ';
    }
  }
  // Writing starts after every compartment is calculated, so a failure in annual_values cannot
  // leave the files with different numbers of years.
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
    files_[k].writeln(line[k]);
    files_[k].flush();
  }
}

void TimeDepthFiles::close() {
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k)
    if (files_[k].is_open()) files_[k].close();
  // Makes is_open false again, and write_year then rejects a profile that has compartments.
  max_rows_ = 0;
}

}  // namespace kovalin
