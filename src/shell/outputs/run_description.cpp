/*
 * Writes the readable description of a scenario: model, input files, four optional yearly series,
 * site, options, soft constants and result files. All sections go to one TextWriter, so the order
 * of the calls is the order of the text. A series section is a single NO line, or it reads its
 * source file from the run's folder, sets the years against the length of the run and leaves out
 * lines that fall outside it. A series that is switched on but has no file raises InOutError after
 * part of the text has already been written.
 */
#include "shell/outputs/run_description.h"

#include <cmath>
#include <vector>

#include "core/numerics.h"
#include "core/errors.h"
#include "shell/between_years/bioturbation_series.h"
#include "shell/between_years/climate_series.h"
#include "shell/between_years/event_series.h"
#include "shell/between_years/fertilization_series.h"
#include "shell/inputs/series_line.h"
#include "shell/outputs/output_variables.h"

namespace kovalin {

namespace fs = std::filesystem;

namespace {

// A series file split into its header line and its data lines (blank lines
// left out), each data line with its line number.
struct SeriesText {
  std::string header;
  std::vector<SeriesLine> data;
};

// The first line is taken as the header even if it is blank. An empty list of lines gives an empty
// header and no data.
SeriesText read_series_text(const fs::path& path) {
  const std::vector<std::string> lines = split_lines(read_file(path));
  SeriesText t;
  const std::string name = path.filename().string();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      t.header = lines[0];
      continue;
    }
    if (lines[i].find_first_not_of(" \t\r") == std::string::npos) continue;
    // Blank lines are skipped but still counted, so i + 1 is the line's true position in the file.
    t.data.emplace_back(lines[i], name, static_cast<int>(i + 1));
  }
  return t;
}

// Adding a million and keeping the last six digits pads with zeros: 350 becomes 1000350 and then
// "000350". This holds for numbers from 0 to 999999.
std::string six_digits(int n) {
  const std::string s = std::to_string(1000000LL + n);
  return s.substr(s.size() - 6);
}

void closing_lines(TextWriter& m, int N) {
  m.writeln("Attention: This scenario covers " + std::to_string(N) + " years BP - present!");
}

void bioturbation_section(TextWriter& m, const fs::path& dir, const RunDescription& d) {
  if (!d.bioturbation) {
    m.writeln("Bioturbation   : NO.");
    return;
  }
  m.writeln("Bioturbation   : YES (specified hereunder):");
  m.writeln("YearBP   -- depth of * turbation (mm) --   --- annual mass fraction turbated ---  "
            "Mg/ha,yr");
  m.writeln("         1:shallow  2:maximal  3:deepest   (depth 1)     (depth 2)     (depth 3)");
  const std::string name = bioturbation_year_file_name(dir);
  if (name.empty()) throw InOutError("no bioturbation year file", "bioturbINT.txt");
  // The fields are taken from the line one after another, so the order of these declarations has
  // to follow the order of the columns.
  for (SeriesLine l : read_series_lines(dir / name, false)) {
    const double year = l.real("year");
    const double dtop = l.real("DTOP"), dmax = l.real("DMAX"), dbot = l.real("DBOT");
    const double ftop = l.real("FRACTOP"), fmax = l.real("FRACMAX"), fbot = l.real("FRACBOT");
    // Turns a simulated year into years before present. In a run of 1000 years, year 1 becomes
    // 1000 and year 1000 becomes 1; year 1001 gives 0 and is still listed, while 1002 gives -1 and
    // is skipped.
    const double B = d.years - year + 1;
    if (B < 0) continue;
    // In batch mode a line is listed only if the text after its seven numbers contains "SET".
    if (d.batch_mode && l.rest().find("SET") == std::string::npos) continue;
    const double M = bioturbation_mass(dtop, dmax, dbot, ftop, fmax, fbot, d.RHO, d.DLZ);
    m.writeln(fmt_f(B, 5, 0) + "    " + fmt_f(dtop, 5, 0) + "      " + fmt_f(dmax, 5, 0) +
              "      " + fmt_f(dbot, 5, 0) + "       " + fmt_f(ftop, 7, 4) + "       " +
              fmt_f(fmax, 7, 4) + "       " + fmt_f(fbot, 7, 4) + "     " + fmt_f(M, 5, 1));
  }
  m.writeln("Nonspecified years: linear interpolation or constant continuation.");
  closing_lines(m, d.years);
}

// Unlike the bioturbation and event files, this series is already dated in years before present,
// so the simulated year is the derived column.
void climate_section(TextWriter& m, const fs::path& dir, const RunDescription& d) {
  if (!d.climate) {
    m.writeln("Climate variation: NO.");
    return;
  }
  m.writeln("Climate variation: YES (specified hereunder):");
  m.writeln("YearBP  SimYear     P     EP   JanT  JulT  PlantsInC(t/ha,y) ManureInC(t/ha,y)    "
            "Vegetation      Period");
  const std::string name = climate_source_name(dir);
  if (name.empty()) throw InOutError("no climate series", "Climate.txt");
  // The loop runs over a member of a temporary SeriesText. Binding that member to the loop's
  // hidden reference keeps the whole temporary alive until the loop ends.
  for (SeriesLine l : read_series_text(dir / name).data) {
    const double b = l.real("years before present");
    const double p = l.real("P"), ep = l.real("EP"), jan = l.real("JanT"), jul = l.real("JulT");
    // Years further back than the start of the run are left out. In a run of 1000 years, 1000 is
    // listed as simulated year 1 and 1001 is skipped.
    if (b > d.years) continue;
    m.writeln(fmt_f(b, 6, 0) + "   " + fmt_f(d.years - b + 1, 6, 0) + " " + fmt_f(p, 6, 1) + " " +
              fmt_f(ep, 6, 1) + " " + fmt_f(jan, 5, 1) + " " + fmt_f(jul, 5, 1) + " " + l.rest());
  }
  m.writeln("Nonspecified years: linear interpolation or constant continuation.");
  closing_lines(m, d.years);
  if (d.special_climate) {
    m.writeln("Monthly average temperatures read from " + d.monthly_temperature);
    m.writeln("Monthly precipitation sums read from " + d.monthly_precipitation);
    m.writeln("Monthly evaporation sums read from " + d.monthly_evaporation);
  }
}

void fertilization_section(TextWriter& m, const fs::path& dir, const RunDescription& d) {
  if (!d.fertilization) {
    m.writeln("Inorganic fertilizers: NO.");
    return;
  }
  m.writeln("Inorganic fertilizers: YES (specified hereunder):");
  const std::string name = fertilization_source_name(dir);
  if (name.empty()) throw InOutError("no fertilization series", "fertilization.txt");
  SeriesText t = read_series_text(dir / name);
  // The header is copied as it stands, because the first column keeps its meaning of years before
  // present.
  m.writeln(t.header);
  for (SeriesLine& l : t.data) {
    const double b = l.real("years before present");
    if (b > d.years) continue;
    m.writeln(fmt_f(b, 6, 0) + " " + l.rest());
  }
  m.writeln("Nonspecified years: NO FERTILIZATION.");
  closing_lines(m, d.years);
}

void events_section(TextWriter& m, const fs::path& dir, const RunDescription& d) {
  if (!d.events) {
    m.writeln("Events: NO.");
    return;
  }
  m.writeln("Erosion/deposition/shallow water table/VGNChange events: YES (specified hereunder):");
  const std::string name = event_source_name(dir);
  if (name.empty()) throw InOutError("no event series", "Events.txt");
  SeriesText t = read_series_text(dir / name);
  // The first column is converted to years before present, so the first 14 characters of the
  // header give way to "BPYear". A header of 14 characters or fewer leaves just that word.
  std::string header = "BPYear" + (t.header.size() > 14 ? t.header.substr(14) : std::string());
  if (header.size() >= 76) header = header.substr(0, 75) + " etc...";
  m.writeln(header);
  // This tells of a file without data lines. If lines exist but all fall outside the run, the list
  // stays empty without this message.
  if (t.data.empty()) m.writeln("  No data in Events file!");
  for (SeriesLine& l : t.data) {
    const double s = l.real("simulated year");
    std::string rest = l.rest();
    // Long event lines are cut to 75 characters to keep the table narrow, with a pointer to the
    // file for the rest; texts of up to 75 characters are kept whole.
    if (rest.size() >= 76) rest = rest.substr(0, 75) + " etc...(see file Events.txt)";
    const double B = d.years - s + 1;
    if (B < 0) continue;
    m.writeln(fmt_f(B, 6, 0) + " " + rest);
  }
  m.writeln("Nonspecified years: NO EVENTS.");
  closing_lines(m, d.years);
}

}  // namespace

// Adds up the turbated soil per whole millimetre of depth, both ends included. The fraction runs
// linearly from FRACTOP at DTOP to FRACMAX at DMAX and on to FRACBOT at DBOT. With depths 0 and
// 100 and fractions 0.2 and 0.4, depth 50 gets 0.3. If the deepest depth rounds to less than the
// shallowest, the loop does not run and the result is 0.
double bioturbation_mass(double DTOP, double DMAX, double DBOT, double FRACTOP, double FRACMAX,
                         double FRACBOT, const PROFILE& RHO, double DLZ) {
  if (!(DLZ > 0)) return 0;
  const long long top = round_even(DTOP), max = round_even(DMAX), bot = round_even(DBOT);
  double M = 0;
  for (long long d = top; d <= bot; ++d) {
    double f;
    // Equal rounded depths would risk a division by zero, so the mean of both fractions is used
    // for that one millimetre. The lower branch runs only where `bot` exceeds `max`, hence DBOT
    // and DMAX differ there.
    if (d <= max)
      f = max == top ? (FRACTOP + FRACMAX) / 2
                     : FRACTOP + (d - DTOP) * (FRACMAX - FRACTOP) / (DMAX - DTOP);
    else
      f = FRACMAX + (d - DMAX) * (FRACBOT - FRACMAX) / (DBOT - DMAX);
    // Compartments count from 1: with a thickness of 50 mm, depths 0 to 49 fall in compartment 1
    // and depth 50 in compartment 2.
    const long long c = static_cast<long long>(std::trunc(d / DLZ)) + 1;
    if (c < 1 || c > MAXLAYERS) continue;  // outside the profile: no soil
    // One millimetre of soil at density 1 weighs 1 kg per m2, which is 10 Mg per ha. A fraction of
    // 0.1 at density 1.4 adds 1.4 Mg per ha.
    M += f * RHO[static_cast<size_t>(c)] * 10;
  }
  return M;
}

void BESCHRIJF_SCENARIO(TextWriter& m, const fs::path& dir, const RunDescription& d) {
  const int N = d.years;
  m.writeln("KovalinDEVELOP2.25.1 .");
  m.writeln("Soil genesis over one to 35000 years: a daily model of water, heat, solutes, chemistry,");
  m.writeln("carbon and minerals for every year, and the slow processes between the years.");
  m.writeln();
  m.writeln(d.IFLOW == 1 ? "Kovalin simulates water flow with the Richards Equation."
                         : "Kovalin simulates water flow with a capacity model.");
  m.writeln(d.bbc_caption + " " + d.bbc_item);
  m.writeln();

  // Input files; the process model's year files lie in the folder of the
  // soil and water file.
  const auto sep = d.soil_file.find('/') != std::string::npos ? d.soil_file.rfind('/')
                                                               : d.soil_file.rfind('\\');
  // The separator is kept, so "runs/LC000001" gives "runs/" and the names below become
  // "runs/WE000001" and "runs/RC000001". A backslash is looked for only when the path has no
  // forward slash; with neither, the folder is empty.
  const std::string folder = sep == std::string::npos ? "" : d.soil_file.substr(0, sep + 1);
  m.writeln("**** Scenario ****");
  m.writeln("Inputfile Year1 soil chemistry  : " + d.soil_file);
  m.writeln("Chemical equilibrium constants  : " + d.equil_file);
  m.writeln("General data for weathering submodel: " + d.weathering_file);
  m.writeln("Inputfile Year1 weathering submodel : " + folder + "WE000001");
  m.writeln("General data for soil C submodel: " + d.carbon_file);
  m.writeln("Inputfile Year1 soil C submodel : " + folder + "RC000001");
  m.writeln();
  if (d.continuation) {
    m.writeln("The above files were only used for initialization;");
    m.writeln("This is a continued run and the final data of the preceding run were read from "
              "<continue.rec>");
    m.writeln("Scenario specifications of the new run are given below:");
  }
  m.writeln("Simulation period: " + std::to_string(N) + "BP - present.");
  m.writeln();

  bioturbation_section(m, dir, d);
  m.writeln();
  climate_section(m, dir, d);
  m.writeln();
  fertilization_section(m, dir, d);
  m.writeln();
  events_section(m, dir, d);
  m.writeln();

  m.writeln("Site characteristics:");
  m.writeln("Slope angle (degrees)     : " + fmt_real(d.slope));
  m.writeln("Upslope bearing (degrees) : " + fmt_real(d.upslope_bearing));
  m.writeln("Downwind bearing (degrees): " + fmt_real(d.downwind_bearing));
  m.writeln("Latitude (degrees)        : " + fmt_real(d.latitude));
  m.writeln();

  static const char* const salt[] = {"Clay % only.", "Clay, Silt and Sand percentages proportionally.",
                                     "Silt and Sand % only."};
  // A setting outside 0 to 2 is shown with the third text, which keeps the index inside the array.
  m.writeln(std::string("Loss of calcite, gypsum will affect: ") +
            salt[d.salt_loss >= 0 && d.salt_loss <= 2 ? d.salt_loss : 2]);
  m.writeln();
  m.writeln(d.clay_migration ? "Clay migration simulated." : "No clay migration simulated.");
  m.writeln();
  m.writeln(d.phys_weathering ? "Physical weathering (due to temperature fluctuations) simulated."
                              : "No physical weathering simulated.");
  m.writeln();

  std::error_code ec;
  // With an error code passed, a failed lookup does not throw; it counts as no file, and the text
  // then reports default values.
  if (fs::exists(dir / "SoftConstants.txt", ec)) {
    m.writeln("Soft Constants (SoftConstants.txt):");
    for (const std::string& line : split_lines(read_file(dir / "SoftConstants.txt")))
      m.writeln(line);
  } else {
    m.writeln("Soft Constants (SoftConstants.txt): No such file found so default values used.");
  }
  m.writeln();

  // The last year's number is padded to match the file names: a run of 350 years lists LC000001 to
  // LC000350.
  const std::string Y = six_digits(N);
  const std::string nine(9, ' ');
  m.writeln("*** RESULTS ***");
  m.writeln("Model input per year : ");
  m.writeln(nine + "files LC000001. to LC" + Y + ". (chemistry)");
  m.writeln(nine + "files WE000001. to WE" + Y + ". (weathering)");
  m.writeln(nine + "files RC000001. to RC" + Y + ". (C-pools)");
  m.writeln("Model output per year: ");
  m.writeln(nine + "files LC000001.out to LC" + Y + ".out (chemistry)");
  m.writeln(nine + "files WE000001.out to WE" + Y + ".out (weathering)");
  m.writeln(nine + "files RC000001.out to RC" + Y + ".out (C-pools)");
  m.writeln("Ectorganic pools and CO2-emission: ");
  m.writeln(nine + "file <Ectorganic.out>");
  m.writeln("Time-depth diagrams  :");
  // Takes the names from the table of output variables, so this list follows any change made
  // there.
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k) m.writeln(nine + time_depth_file_name(k));
  m.flush();
}

}  // namespace kovalin
