/*
 * Collects the time-depth files of one run or of several runs into a single NetCDF-4 file.
 * Everything is read into Blocks and checked first; then dimensions, attributes and variables are
 * defined, and the values follow after the definitions end. Arrays are sized by the longest and
 * the deepest run, and smaller ones are padded with -999 in the late years and the top rows, so
 * that the profile bottoms line up. Output goes to a ".partial" file that takes the final name
 * only once it is closed.
 */
#include "shell/netcdf/netcdf_output.h"

#include <netcdf.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "core/errors.h"
#include "shell/netcdf/time_depth_reader.h"
#include "shell/outputs/output_variables.h"

namespace kovalin {

namespace {

// Used both to pad the arrays and as the declared fill value; the two must agree, or readers would
// take padding for data.
constexpr double kFill = -999;
constexpr int kIntFill = -999;

// A NetCDF library call; a failure raises InOutError naming the file.
class Nc {
 public:
  explicit Nc(std::filesystem::path path) : path_(std::move(path)) {}
  void operator()(int status, const char* what) const {
    if (status != NC_NOERR)
      throw InOutError(std::string("NetCDF ") + what + ": " + nc_strerror(status), path_.string());
  }

 private:
  std::filesystem::path path_;
};

// The length is passed explicitly, so no terminating zero is stored; a failure is reported under
// the attribute's name.
void text_att(const Nc& nc, int id, int var, const char* name, const std::string& value) {
  nc(nc_put_att_text(id, var, name, value.size(), value.c_str()), name);
}

// The values of one variable of one run: lines (years) of rows aligned at
// the bottom of the profile.
struct Block {
  // Each line holds exactly `rows` values, the topmost row first.
  std::vector<std::vector<double>> lines;
  int rows = 0;
  double DLZ = 0;
  int planned = 0;  // years of the whole run (a stopped run wrote fewer)
};

// Joins the stretches of a run in the order given. All are read before any line is copied, because
// the largest row count must be known for the padding: with stretches of 98 and 100 rows, each
// line of the first gets two leading -999.
Block read_run(const std::vector<TimeDepthStretch>& run, const std::string& file) {
  Block b;
  std::vector<TimeDepthTable> parts;
  for (const auto& s : run) {
    parts.push_back(read_time_depth_file(s.folder / file, s.years));
    const TimeDepthTable& t = parts.back();
    // A thickness of 0 means that no stretch has set it yet.
    if (b.DLZ != 0 && t.DLZ != b.DLZ)
      throw InOutError("compartment thickness " + std::to_string(t.DLZ) + " mm, the run's is " +
                           std::to_string(b.DLZ) + " mm", (s.folder / file).string());
    b.DLZ = t.DLZ;
    b.rows = std::max(b.rows, t.rows);
  }
  // A single stretch takes the year count its table states, which can exceed the lines present;
  // several stretches add up the lines actually read, so 300 and 200 lines give 500.
  if (parts.size() == 1) b.planned = parts[0].years;
  for (const auto& t : parts) {
    if (parts.size() > 1) b.planned += static_cast<int>(t.lines.size());
    for (const auto& l : t.lines) {
      std::vector<double> row(static_cast<size_t>(b.rows - t.rows), kFill);
      row.insert(row.end(), l.begin(), l.end());
      b.lines.push_back(std::move(row));
    }
  }
  return b;
}

// Without the run dimension the arrays have no place for a second run, so that form needs exactly
// one run.
void write(const std::vector<RunOutputs>& runs, bool run_dimension, const std::filesystem::path& out) {
  const auto& table = output_variables();
  // Every variable of every run, read first: nothing is written from
  // incomplete input.
  std::vector<std::vector<Block>> blocks(runs.size());  // [run][k-1]
  int years = 0, rows = 0;
  double DLZ = 0;
  for (size_t r = 0; r < runs.size(); ++r)
    for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
      Block b = read_run(runs[r].stretches, time_depth_file_name(k));
      // Compared across variables as well as runs, because the one depth axis is computed from
      // this single value.
      if (DLZ != 0 && b.DLZ != DLZ)
        throw InOutError("runs of different compartment thickness cannot share a depth axis",
                         out.string());
      DLZ = b.DLZ;
      // The years_before_present values are taken from the first variable's block alone, so the
      // others must have as many lines.
      if (k > 1 && b.lines.size() != blocks[r][0].lines.size())
        throw InOutError(time_depth_file_name(k) + " holds " + std::to_string(b.lines.size()) +
                             " years, " + time_depth_file_name(1) + " " +
                             std::to_string(blocks[r][0].lines.size()),
                         runs[r].id);
      years = std::max(years, static_cast<int>(b.lines.size()));
      rows = std::max(rows, b.rows);
      blocks[r].push_back(std::move(b));
    }
  // Different shown names can shorten to the same NetCDF name, as "a-b" and "a b" both give "a_b".
  // Found here, a clash stops the work before a file is created.
  std::set<std::string> names;
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k)
    if (!names.insert(netcdf_variable_name(std::string(table[k].name))).second)
      throw InOutError("two output variables share the NetCDF name " +
                       netcdf_variable_name(std::string(table[k].name)));

  // Lies beside the target, so the final rename stays within one folder.
  const std::filesystem::path tmp = out.string() + ".partial";
  const Nc nc(tmp);
  int id = -1;
  // NC_CLOBBER overwrites a leftover partial file. The call stands before the try block because a
  // failed create leaves no open id to close.
  nc(nc_create(tmp.c_str(), NC_CLOBBER | NC_NETCDF4, &id), "create");
  try {
    const int nruns = static_cast<int>(runs.size());
    int d_run = -1, d_year, d_depth, d_idlen = -1;
    // Starts at 1 because a dimension of length 0 would mean an unlimited one to NetCDF.
    size_t idlen = 1;
    for (const auto& r : runs) idlen = std::max(idlen, r.id.size());
    if (run_dimension) {
      nc(nc_def_dim(id, "run", static_cast<size_t>(nruns), &d_run), "run dimension");
      nc(nc_def_dim(id, "id_strlen", idlen, &d_idlen), "id length dimension");
    }
    nc(nc_def_dim(id, "year", static_cast<size_t>(years), &d_year), "year dimension");
    nc(nc_def_dim(id, "depth", static_cast<size_t>(rows), &d_depth), "depth dimension");

    text_att(nc, id, NC_GLOBAL, "Conventions", "CF-1.8");
    text_att(nc, id, NC_GLOBAL, "title", run_dimension ? "Kovalin time-depth outputs of a sweep"
                                                       : "Kovalin time-depth outputs of a run");
    text_att(nc, id, NC_GLOBAL, "source", "Kovalin soil-genesis simulator, annual time-depth files");
    text_att(nc, id, NC_GLOBAL, "comment",
             "One value per simulated year and compartment row. Rows count down from the highest "
             "soil surface of the run(s); the bottom of the profile is always the last row; -999 "
             "marks rows above the surface and absent values.");
    nc(nc_put_att_double(id, NC_GLOBAL, "compartment_thickness_mm", NC_DOUBLE, 1, &DLZ),
       "compartment thickness");

    int v_run = -1, v_year, v_depth, v_bp;
    if (run_dimension) {
      const int dims[] = {d_run, d_idlen};
      nc(nc_def_var(id, "run_id", NC_CHAR, 2, dims, &v_run), "run_id");
      text_att(nc, id, v_run, "long_name", "run id");
      text_att(nc, id, v_run, "cf_role", "timeseries_id");
    }
    nc(nc_def_var(id, "year", NC_INT, 1, &d_year, &v_year), "year");
    text_att(nc, id, v_year, "long_name", "simulated year");
    text_att(nc, id, v_year, "units", "1");
    text_att(nc, id, v_year, "axis", "T");
    nc(nc_def_var(id, "depth", NC_DOUBLE, 1, &d_depth, &v_depth), "depth");
    text_att(nc, id, v_depth, "long_name",
             "depth of the middle of the compartment row below the highest soil surface");
    text_att(nc, id, v_depth, "units", "mm");
    text_att(nc, id, v_depth, "positive", "down");
    text_att(nc, id, v_depth, "axis", "Z");
    {
      // NetCDF takes the slowest varying dimension first; run, year, depth matches the index
      // arithmetic used for the values below.
      std::vector<int> dims;
      if (run_dimension) dims.push_back(d_run);
      dims.push_back(d_year);
      nc(nc_def_var(id, "years_before_present", NC_INT, static_cast<int>(dims.size()), dims.data(),
                    &v_bp),
         "years_before_present");
      text_att(nc, id, v_bp, "long_name", "years before present (1950) of the simulated year");
      text_att(nc, id, v_bp, "units", "a");
      // The 0 is the no_fill flag, so filling stays on. The fill value must have the variable's
      // own type, hence the separate int constant.
      nc(nc_def_var_fill(id, v_bp, 0, &kIntFill), "fill value");
    }
    // One element longer, so that k from 1 upwards is the index.
    std::vector<int> vars(NOUTPUTVARIABLES + 1);
    for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
      std::vector<int> dims;
      if (run_dimension) dims.push_back(d_run);
      dims.push_back(d_year);
      dims.push_back(d_depth);
      const std::string shown(table[k].name);
      const std::string name = netcdf_variable_name(shown);
      nc(nc_def_var(id, name.c_str(), NC_DOUBLE, static_cast<int>(dims.size()), dims.data(), &vars[k]),
         name.c_str());
      nc(nc_def_var_fill(id, vars[k], 0, &kFill), "fill value");
      text_att(nc, id, vars[k], "long_name", shown);
      // Trailing blanks go first, otherwise the closing bracket would not be the last character:
      // "(mm) " becomes "mm", while text without brackets stays as it is.
      std::string units = units_text(k);  // "(...)": the brackets are not part of the unit
      while (!units.empty() && units.back() == ' ') units.pop_back();
      if (units.size() >= 2 && units.front() == '(' && units.back() == ')')
        units = units.substr(1, units.size() - 2);
      text_att(nc, id, vars[k], "units", units);
      text_att(nc, id, vars[k], "time_depth_file", time_depth_file_name(k));
    }
    nc(nc_enddef(id), "end of definitions");

    std::vector<int> year(static_cast<size_t>(years));
    for (int i = 0; i < years; ++i) year[static_cast<size_t>(i)] = i + 1;
    nc(nc_put_var_int(id, v_year, year.data()), "year values");
    std::vector<double> depth(static_cast<size_t>(rows));
    // Middle of the row: with DLZ 50 the first rows lie at 25 and 75 mm.
    for (int i = 0; i < rows; ++i) depth[static_cast<size_t>(i)] = (i + 0.5) * DLZ;
    nc(nc_put_var_double(id, v_depth, depth.data()), "depth values");
    std::vector<int> bp(static_cast<size_t>(nruns * years), kIntFill);
    for (int r = 0; r < nruns; ++r) {
      // Counts down from the planned years: with 500 planned, the first year gets 500 and the last
      // of a complete run gets 1. Years a shorter run does not have keep the fill value.
      const Block& b = blocks[static_cast<size_t>(r)][0];
      for (int i = 0; i < static_cast<int>(b.lines.size()); ++i)
        bp[static_cast<size_t>(r * years + i)] = b.planned - i;
    }
    nc(nc_put_var_int(id, v_bp, bp.data()), "years_before_present values");
    if (run_dimension) {
      // Fixed-width slots padded with zero bytes; the longest id fills its slot without a
      // terminator.
      std::vector<char> ids(static_cast<size_t>(nruns) * idlen, '\0');
      for (int r = 0; r < nruns; ++r)
        std::copy(runs[static_cast<size_t>(r)].id.begin(), runs[static_cast<size_t>(r)].id.end(),
                  ids.begin() + static_cast<long>(static_cast<size_t>(r) * idlen));
      nc(nc_put_var_text(id, v_run, ids.data()), "run_id values");
    }
    // One buffer serves all variables and is therefore refilled for each. The cast on the first
    // factor makes the whole product size_t, so it is not computed in int.
    std::vector<double> values(static_cast<size_t>(nruns) * years * rows);
    for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
      std::fill(values.begin(), values.end(), kFill);
      for (int r = 0; r < nruns; ++r) {
        const Block& b = blocks[static_cast<size_t>(r)][static_cast<size_t>(k - 1)];
        const int pad = rows - b.rows;  // bottom rows aligned
        for (size_t i = 0; i < b.lines.size(); ++i)
          std::copy(b.lines[i].begin(), b.lines[i].end(),
                    values.begin() + static_cast<long>((static_cast<size_t>(r) * years + i) * rows + pad));
      }
      nc(nc_put_var_double(id, vars[k], values.data()), "values");
    }
    // Checked like the other calls, because buffered data may reach the disk only now and fail
    // there.
    nc(nc_close(id), "close");
  } catch (...) {
    // The status is ignored and remove gets an error code, so that neither replaces the exception
    // being rethrown.
    nc_close(id);
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    throw;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, out, ec);
  if (ec) throw InOutError("cannot put the NetCDF file in place: " + ec.message(), out.string());
}

}  // namespace

// Each stretch of other characters becomes one underscore, with none at the start or end: "NO3
// (mol/kg)" gives "NO3_mol_kg". The cast to unsigned char is needed because isalnum is undefined
// for negative values.
std::string netcdf_variable_name(const std::string& shown_name) {
  std::string s;
  for (char c : shown_name) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      s += c;
    else if (!s.empty() && s.back() != '_')
      s += '_';
  }
  while (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

void write_run_netcdf(const std::vector<TimeDepthStretch>& run, const std::filesystem::path& out) {
  // The empty id is never written, since run_id exists only with the run dimension.
  write({RunOutputs{"", run}}, false, out);
}

void write_runs_netcdf(const std::vector<RunOutputs>& runs, const std::filesystem::path& out) {
  if (runs.empty()) throw InOutError("no runs to write", out.string());
  write(runs, true, out);
}

}  // namespace kovalin
