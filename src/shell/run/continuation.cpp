#include "shell/run/continuation.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "core/errors.h"
#include "core/file_replace.h"
#include "core/textio.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/run/record_image.h"

namespace kovalin {

namespace fs = std::filesystem;

namespace {

const std::string SEP = "  ";

// Moves the kept settings between a SUPERSEDE and a DATAREC in either
// direction; counts above the array bounds are not followed beyond them.
template <class From, class To>
void move_kept(const From& f, To& t) {
  t.NCROP = f.NCROP;
  t.ICULT = f.ICULT;
  const int ncrop = std::clamp(f.NCROP, 0, MAXNOCROPS);
  for (int k = 1; k <= ncrop; ++k) {
    t.IGROWTH[k] = f.IGROWTH[k];
    t.ICUT[k] = f.ICUT[k];
    t.RTYPE[k] = f.RTYPE[k];
    t.PDAY[k] = f.PDAY[k];
    t.ESTART[k] = f.ESTART[k];
    t.RDFDAY[k] = f.RDFDAY[k];
    t.ESTOP[k] = f.ESTOP[k];
    t.DAYHAR[k] = f.DAYHAR[k];
    t.RDEP[k] = f.RDEP[k];
    t.AK1[k] = f.AK1[k];
    t.PANFAC[k] = f.PANFAC[k];
  }
  const int icult = std::clamp(f.ICULT, 0, MAXNOCULTIV);
  for (int l = 1; l <= icult; ++l) {
    t.DCULT[l] = f.DCULT[l];
    t.CULTDEP[l] = f.CULTDEP[l];
  }
}

template <class From, class To>
void move_carbon_inputs(const From& f, To& t) {
  for (int k = 1; k <= 5; ++k) t.GENPOOLPERCS[k] = f.GENPOOLPERCS[k];
  t.GENGRASRDEPTH = f.GENGRASRDEPTH;
  t.GENDECIRDEPTH = f.GENDECIRDEPTH;
  t.GENCONIRDEPTH = f.GENCONIRDEPTH;
  t.GENAGRIRDEPTH = f.GENAGRIRDEPTH;
  t.GENGRASPLANT = f.GENGRASPLANT;
  t.GENGRASMAN = f.GENGRASMAN;
  t.GENDECIPLANT = f.GENDECIPLANT;
  t.GENDECIMAN = f.GENDECIMAN;
  t.GENCONIPLANT = f.GENCONIPLANT;
  t.GENCONIMAN = f.GENCONIMAN;
  t.GENRESIPLANT = f.GENRESIPLANT;
  t.GENRESIMAN = f.GENRESIMAN;
  t.GENAGRIPLANT = f.GENAGRIPLANT;
  t.GENAGRIMAN = f.GENAGRIMAN;
}

void override_into(DATAREC& d, const SUPERSEDE& keep) {
  move_carbon_inputs(keep, d.ROTHCGEN);
  move_kept(keep, d);
}

// Copies a file into the set where it exists. A copy that fails (a full
// disk, a name too long) is an error: the set would be swapped in without
// a file the continued run reads, and the previous set removed.
void copy_if_present(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) return;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec)
    throw InOutError("cannot copy " + from.string() + " into the continuation set: " + ec.message(),
                     to.string());
}

std::string bare_name(const std::string& name) {
  const auto cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

fs::path input_path(const ShellState& st, const std::string& name) {
  const fs::path p(name);
  return p.is_absolute() ? p : st.dir / p;
}

// The particle classes of the run as the text file holds them, and back.
PhysicalWeatheringCounts counts_of(const ParticleClasses& pc) {
  PhysicalWeatheringCounts c;
  for (int k = 1; k <= PW_CLASSES; ++k) {
    c.PW_X[k] = pc.PW_X[k];
    c.PW_PARDEN[k] = pc.PW_PARDEN[k];
    for (int j = 1; j <= MAXLAYERS; ++j) {
      c.PW_S[k][j] = pc.PW_S[k][j];
      c.PW_K[k][j] = pc.PW_K[k][j];
      c.PW_G[k][j] = pc.PW_G[k][j];
      c.MASS[k][j] = pc.MASS[k][j];
    }
  }
  return c;
}

void set_counts(ParticleClasses& pc, const PhysicalWeatheringCounts& c) {
  for (int k = 1; k <= PW_CLASSES; ++k) {
    pc.PW_X[k] = c.PW_X[k];
    pc.PW_PARDEN[k] = c.PW_PARDEN[k];
    for (int j = 1; j <= MAXLAYERS; ++j) {
      pc.PW_S[k][j] = c.PW_S[k][j];
      pc.PW_K[k][j] = c.PW_K[k][j];
      pc.PW_G[k][j] = c.PW_G[k][j];
      pc.MASS[k][j] = c.MASS[k][j];
    }
  }
  pc.ready = true;
}

}  // namespace

void COPYRECTOFROM(DATAREC& target, const DATAREC& source) { target = source; }

void KEEPSELECTEDDATA(ShellState& st) {
  const DATAREC& d = *st.DATAINIT;
  move_carbon_inputs(d.ROTHCGEN, st.KEEP);
  move_kept(d, st.KEEP);
  st.KEEPFILLED = true;
}

void OVERRIDESELECTEDDATA(ShellState& st) {
  for (DATAREC* d : {st.DATAYEARIN.get(), st.DATAYEAROUT.get(), st.DATAINIT.get(),
                     st.ONDISPLAY.get()})
    override_into(*d, st.KEEP);
}

std::string original_copy_name(const std::string& input_file) {
  return "original " + bare_name(input_file);
}

// ---- The two text files -----------------------------------------------------

void write_van_genuchten_file(const fs::path& path, const MeasuredVanGenuchten& v,
                              FileSync sync) {
  FileReplacement file(path, sync);
  for (int i = 1; i <= MAXLAYERS; ++i)
    file.out().writeln(fmt_real(v.VGNTS[i]) + SEP + fmt_real(v.VGNTR[i]) + SEP +
                       fmt_real(v.VGNAL[i]) + SEP + fmt_real(v.VGNEN[i]) + SEP +
                       fmt_real(v.VGNEL[i]) + SEP + fmt_real(v.VGNKS[i]) + SEP +
                       fmt_real(v.VGNEM[i]));
  file.commit();
}

void read_van_genuchten_file(const fs::path& path, MeasuredVanGenuchten& v) {
  TextReader f = TextReader::open(path);
  MeasuredVanGenuchten r;
  for (int i = 1; i <= MAXLAYERS; ++i) {
    for (PROFILE* p : {&r.VGNTS, &r.VGNTR, &r.VGNAL, &r.VGNEN, &r.VGNEL, &r.VGNKS, &r.VGNEM})
      (*p)[i] = f.read_real();
    f.readln();
  }
  v = r;
}

void write_physical_weathering_file(const fs::path& path, const PhysicalWeatheringCounts& pw,
                                    FileSync sync) {
  FileReplacement file(path, sync);
  TextWriter& w = file.out();
  w.writeln(fmt_real(pw.PW_E) + SEP + fmt_real(pw.PW_P));
  std::string line;
  for (int c = 1; c <= PW_CLASSES; ++c) line += fmt_i(pw.PW_X[c]) + SEP;
  w.writeln(line);
  line.clear();
  for (int c = 1; c <= PW_CLASSES; ++c) line += fmt_real(pw.PW_PARDEN[c]) + SEP;
  w.writeln(line);
  for (int j = 1; j <= MAXLAYERS; ++j) {
    line.clear();
    for (int c = 1; c <= PW_CLASSES; ++c)
      line += fmt_i(pw.PW_S[c][j], 20) + SEP + fmt_i(pw.PW_K[c][j], 20) + SEP +
              fmt_real(pw.PW_G[c][j]) + SEP + fmt_real(pw.MASS[c][j]);
    w.writeln(line);
  }
  file.commit();
}

void read_physical_weathering_file(const fs::path& path, PhysicalWeatheringCounts& pw) {
  TextReader f = TextReader::open(path);
  // Sizes, splits and particle counts are whole numbers the run rounded
  // from non-negative amounts; a negative one would give negative masses.
  auto count = [&f](const char* what, int c, int j) {
    const long long v = f.read_int();
    if (v < 0) {
      std::string where = "class " + std::to_string(c);
      if (j > 0) where += ", compartment " + std::to_string(j);
      f.fail(std::string(what) + " of " + where + " = " + std::to_string(v) + " is negative");
    }
    return v;
  };
  auto r = std::make_unique<PhysicalWeatheringCounts>();
  r->PW_E = f.read_real();
  r->PW_P = f.read_real();
  f.readln();
  for (int c = 1; c <= PW_CLASSES; ++c) r->PW_X[c] = count("particle size", c, 0);
  f.readln();
  for (int c = 1; c <= PW_CLASSES; ++c) r->PW_PARDEN[c] = f.read_real();
  f.readln();
  for (int j = 1; j <= MAXLAYERS; ++j) {
    for (int c = 1; c <= PW_CLASSES; ++c) {
      r->PW_S[c][j] = count("split count", c, j);
      r->PW_K[c][j] = count("particle count", c, j);
      r->PW_G[c][j] = f.read_real();
      r->MASS[c][j] = f.read_real();
    }
    f.readln();
  }
  pw = *r;
}

// ---- The folder -------------------------------------------------------------

void PREPARE_CONTINUATION(ShellState& st) {
  const fs::path final_dir = st.dir / "continuation";
  const fs::path new_dir = st.dir / "continuation.partial";
  const fs::path old_dir = st.dir / "continuation.old";
  std::error_code ec;
  fs::remove_all(new_dir, ec);
  if (!fs::create_directory(new_dir, ec) && ec)
    throw InOutError("cannot create the folder: " + ec.message(), new_dir.string());
  // A set that cannot be completed (full disk) is removed again.
  struct Unfinished {
    fs::path dir;
    ~Unfinished() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } unfinished{new_dir};

  // Program files of the working folder (the headless runner itself is
  // installed elsewhere and started from there).
  for (const auto& e : fs::directory_iterator(st.dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
      copy_if_present(e.path(), new_dir / name);
  }

  // The initial input files under "original <name>", the mineral files.
  const std::string inputs[4] = {st.FIRSTSOILFILENAME, st.FIRSTEQFILENAME,
                                 st.FIRSTCARBONFILENAME, st.FIRSTWEATHERFILENAME};
  for (const std::string& in : inputs)
    if (!in.empty()) copy_if_present(input_path(st, in), new_dir / original_copy_name(in));
  copy_if_present(st.dir / "Amorphite.txt", new_dir / "Amorphite.txt");
  copy_if_present(st.dir / "Otherite.txt", new_dir / "Otherite.txt");

  // The batch file: the four copies, one year, the site values.
  {
    FileReplacement batch(new_dir / "KovalinBatch.txt");
    for (const std::string& in : inputs) batch.out().writeln(original_copy_name(in));
    batch.out().writeln("1");
    const DATAREC& d = *st.DATAYEARIN;
    for (double v : {d.SLOPE, d.UPSLOPEBEARING, d.DOWNWINDBEARING, d.LATITUDE})
      batch.out().writeln(fmt_real(v));
    batch.commit();
  }
  copy_if_present(st.dir / "SoftConstants.txt", new_dir / "SoftConstants.txt");

  write_van_genuchten_file(new_dir / "continueVanGenuchtenMeasured.txt", st.driver.VGN);
  write_physical_weathering_file(new_dir / "continuePhysicalWeathering.txt",
                                 counts_of(st.driver.PW));
  write_record_file(new_dir / "continue.rec", *st.DATAINIT);
  write_record_file(new_dir / "continue2.rec", *st.DATAYEARIN);
  write_record_file(new_dir / "continue3.rec", *st.DATAYEAROUT);
  // The copies are synced before the folder is put in place.
  for (const auto& e : fs::directory_iterator(new_dir)) {
    TextWriter f;
    f.open(e.path(), true);
    f.sync();
    f.close();
  }
  sync_folder(new_dir);

  // Swap: the old set steps aside, the new one takes its name.
  fs::remove_all(old_dir, ec);
  if (fs::exists(final_dir, ec)) {
    fs::rename(final_dir, old_dir, ec);
    if (ec) throw InOutError("cannot move the previous set aside: " + ec.message(), final_dir.string());
  }
  fs::rename(new_dir, final_dir, ec);
  if (ec) {
    std::error_code back;
    if (fs::exists(old_dir, back)) fs::rename(old_dir, final_dir, back);  // the previous set returns
    throw InOutError("cannot put the new set in place: " + ec.message(), final_dir.string());
  }
  sync_folder(st.dir);
  fs::remove_all(old_dir, ec);
}

namespace {

// The record a continued run starts from is held to the bounds of the soil &
// water reader: a step that advances the day, compartments of some
// thickness, a period with days.
void check_start_record(const DATAREC& d, const std::string& source) {
  auto fail = [&](const std::string& what) {
    throw InOutError("not a state a run can continue from: " + what, source);
  };
  if (!(d.DELM >= SOIL_MIN_DELM && d.DELM <= SOIL_MAX_DELM))
    fail("largest time step DELM = " + fmt_real(d.DELM) + " d outside " +
         fmt_f(SOIL_MIN_DELM, 0, 2) + "..1 d");
  if (!(d.DLZ >= SOIL_MIN_DLZ)) fail("compartment thickness DLZ = " + fmt_real(d.DLZ) + " mm");
  if (soil_water_nweek_ll(d.IDATE, d.DAY1, d.CUMT1) < 1)
    fail("the period ends before it starts (DAY1 " + std::to_string(d.DAY1) + ", CUMT1 " +
         std::to_string(d.CUMT1) + ")");
}

}  // namespace

std::unique_ptr<SavedState> read_saved_state(const fs::path& dir) {
  auto s = std::make_unique<SavedState>();
  read_van_genuchten_file(dir / "continueVanGenuchtenMeasured.txt", s->vgn);
  read_physical_weathering_file(dir / "continuePhysicalWeathering.txt", s->pw);
  read_record_file(dir / "continue.rec", s->init);
  read_record_file(dir / "continue2.rec", s->in);
  read_record_file(dir / "continue3.rec", s->out);
  check_start_record(s->in, "continue2.rec");
  return s;
}

void READCONTINUATION(ShellState& st) {
  const std::unique_ptr<SavedState> s = read_saved_state(st.dir);
  st.driver.VGN = s->vgn;
  set_counts(st.driver.PW, s->pw);
  COPYRECTOFROM(*st.DATAINIT, s->init);
  COPYRECTOFROM(*st.DATAYEARIN, s->in);
  COPYRECTOFROM(*st.DATAYEAROUT, s->out);
  COPYRECTOFROM(*st.DATAINIT, *st.DATAYEARIN);
}

void CONTINUESTARTSTATUS(ShellState& st) {
  read_record_file(st.dir / "continue2.rec", *st.ONDISPLAY);
  OVERRIDESELECTEDDATA(st);
  write_continue_report(st.dir / "ContinueReport.txt", *st.ONDISPLAY, st.driver.VGN);
}

// ---- "ContinueReport.txt" -----------------------------------------------------

namespace {

class Report {
 public:
  explicit Report(TextWriter& w) : w_(w) {}
  void line(const std::string& s = {}) { w_.writeln(s); }
  void integer(long long v, const std::string& label) { line(fmt_i(v, 5) + " " + label); }
  void real(double v, const std::string& label) { line(fmt_e(v, 15) + " " + label); }

 private:
  TextWriter& w_;
};

using ProfileField = const PROFILE DATAREC::*;

// One row per compartment: the number in width 5, then the cells.
template <class Cells>
void layer_table(Report& rep, const DATAREC& d, const std::string& header, Cells cells) {
  rep.line(header);
  const int n = std::clamp(d.NOLAYERS, 0, MAXLAYERS);
  for (int i = 1; i <= n; ++i) rep.line(fmt_i(i, 5) + cells(i));
  rep.line();
}

std::string fixed_cells(const DATAREC& d, int i, std::initializer_list<ProfileField> f, int w, int dec) {
  std::string s;
  for (ProfileField p : f) s += " " + fmt_f((d.*p)[i], w, dec);
  return s;
}

const char* const kSpeciesList[] = {
    "1=Ca", "2=Mg", "3=Na", "4=K", "5=Cl", "6=SO4", "7=HCO3", "8=CO3", "9=Balion", "10=H",
    "11=OH", "12=Al", "13=Org, not used in this programme", "14=HOrg, not used in this programme",
    "15=H2Org, not used in this programme", "16=DOC, not used in this programme",
    "17=dispersible clay assumed to have no charge", "18=Ca on exchange complex of dispersed clay",
    "19=Mg on exchange complex of dispersed clay", "20=Na on exchange complex of dispersed clay",
    "21=K on exchange complex of dispersed clay", "22=H on exchange complex of dispersed clay",
    "23=Al on exchange complex of dispersed clay"};

std::string species_header(const std::string& first) {
  std::string s = first;
  for (int k = 1; k <= MAXCHEM; ++k) s += fmt_i(k, 10);
  return s;
}

}  // namespace

void write_continue_report(const fs::path& path, const DATAREC& d, const MeasuredVanGenuchten& vgn) {
  FileReplacement file(path, FileSync::Flush);
  Report rep(file.out());

  // General settings.
  rep.line("GENERAL SETTINGS DATA");
  rep.integer(d.IDATE, " idate");
  rep.integer(d.DAY1, " day1 (start date of the simulated period)");
  rep.integer(d.CUMT1, " cumt1 (length of the period in days, or its end date)");
  rep.integer(d.NYC, " nyc (number of cycles)");
  rep.integer(d.NOLAYERS, " NoLayers (nr layers in soil profile)");
  rep.integer(d.BBC, " BBC: bottom boundary condition");
  rep.integer(d.IFLOW, " IFLOW: 1: Richards; 2: Addiscott tipping bucket; 3: steady-state");
  rep.integer(d.INITFLG, " INITFLG: 1: restart balances after every print");
  rep.real(d.NSUM, " NSUM: interval (d) of the summary file");
  rep.integer(d.ND1, " ND1: depth (mm) of summary segment 1");
  rep.integer(d.ND2, " ND2: depth (mm) of summary segment 2");
  rep.integer(d.ND3, " ND3: depth (mm) of summary segment 3");
  rep.integer(d.ND4, " ND4: choice of summary segment 4");
  rep.integer(d.KLPLT, " KLPLT: plants present (1)");
  rep.integer(d.NCROP, " NCROP: number of crops");
  rep.integer(d.NN1, " NN1: selectivity-coefficient option");
  rep.integer(d.ITERCH, " ITERCH: water-flow steps between equilibrations");
  rep.integer(d.IFR, " IFR: number of broadcast applications");
  rep.integer(d.ICULT, " ICULT: number of cultivations");
  rep.integer(d.NIRRIG, " NIRRIG: number of water applications");
  rep.integer(d.CH_IRR_FLAG, " CH_IRR_FLAG: irrigation criteria file used (1)");
  rep.integer(d.NWEEK, " NWEEK: number of weeks");
  rep.integer(d.PRIOR, " PRIOR: 1: start water contents; 2: start potentials");
  const std::pair<double, const char*> reals[] = {
      {d.DELM, " DELM: largest time step (d)"},
      {d.PDEPTH, " PDEPTH: profile depth (mm)"},
      {d.DLZ, " DLZ: compartment thickness (mm)"},
      {d.ABBPOT, " ABBPOT: water-table depth (mm) with BBC 1"},
      {d.THETA1, " THETA1: water content of steady-state flow"},
      {d.FWBTC, " FWBTC: drainage (mm) between breakthrough lines"},
      {d.BCAM1, " BCAM1: uniform Campbell exponent"},
      {d.AEV1, " AEV1: uniform air-entry value (kPa)"},
      {d.CMAT1, " CMAT1: uniform matching conductivity (mm/d)"},
      {d.HMAT1, " HMAT1: uniform matching potential (kPa)"},
      {d.RP1, " RP1: uniform pore-interaction parameter"},
      {d.ALAMB1, " ALAMB1: uniform dispersivity (mm)"},
      {d.RHOS2, " RHOS2: particle density of clay (kg/dm3)"},
      {d.RHOS1, " RHOS1: particle density of silt and sand (kg/dm3)"},
      {d.RHOS3, " RHOS3: particle density of organic matter (kg/dm3)"},
      {d.RHO1, " RHO1: uniform bulk density (kg/dm3)"},
      {d.PARDEN1, " PARDEN1: uniform particle density (kg/dm3)"},
      {d.CELLW, " CELLW: water in the mixing cell (mm)"},
      {d.DIFO, " DIFO: diffusion coefficient in water (mm2/d)"},
      {d.ROCN2, " ROCN2: runoff curve number"},
      {d.ROSLOPE, " ROSLOPE: slope (%) for the curve number"},
      {d.HDRY, " HDRY: wilting point (kPa)"},
      {d.HLOW, " HLOW: minimum root water potential (kPa)"},
      {d.AK2, " AK2: largest ratio of actual to potential transpiration"},
      {d.RRES, " RRES: root resistance"},
      {d.UNFROZEN, " UNFROZEN: unfrozen depth (mm)"},
      {d.WATERTABLEDEPTH,
       " WaterTableDepth: water table depth read from events.txt (mm) or very deep (999)"}};
  for (const auto& [v, label] : reals) rep.real(v, label);
  rep.line(std::string(" First Year = ") + (d.FIRSTYEAR ? "TRUE" : "FALSE"));
  rep.line();

  // Profiles.
  rep.line("PROFILE DATA");
  layer_table(rep, d, "layer Clay  Silt  Sand  OC    RHO   parden porosity", [&](int i) {
    return fixed_cells(d, i, {&DATAREC::CLAY, &DATAREC::SILT, &DATAREC::SAND, &DATAREC::OC}, 5, 2) +
           fixed_cells(d, i, {&DATAREC::RHO, &DATAREC::PARDEN, &DATAREC::POROSITY}, 5, 3);
  });
  layer_table(rep, d,
              "layer ClayDispInd klei2 silt2  zand2 volpercclay CLAYm    SILTm    SANDm    OCm "
              "(mass 1 sq m)",
              [&](int i) {
                return fixed_cells(d, i, {&DATAREC::CLAYDISPIND}, 11, 8) +
                       fixed_cells(d, i, {&DATAREC::KLEI2, &DATAREC::SILT2, &DATAREC::ZAND2}, 5, 2) +
                       fixed_cells(d, i, {&DATAREC::VOLPERCCLAY}, 11, 7) +
                       fixed_cells(d, i, {&DATAREC::CLAYM, &DATAREC::SILTM, &DATAREC::SANDM, &DATAREC::OCM}, 8, 1);
              });
  layer_table(rep, d,
              "layer ModRet AW   AH    ATEM  AAEV  ABCAM CMATCH HMATCH (initial soil physical values)",
              [&](int i) {
                return " " + fmt_i(d.MODRET[i], 5) +
                       fixed_cells(d, i, {&DATAREC::AW, &DATAREC::AH, &DATAREC::ATEM, &DATAREC::AAEV}, 5, 2) +
                       fixed_cells(d, i, {&DATAREC::ABCAM, &DATAREC::CMATCH, &DATAREC::HMATCH}, 5, 3);
              });
  layer_table(rep, d,
              "layer RDF   RP   LAMBDA W     TEMP TEMPGEM DOC   DOCperc(current soil physical "
              "values)   ET    FLUX",
              [&](int i) {
                return fixed_cells(d, i, {&DATAREC::RDF}, 5, 3) +
                       fixed_cells(d, i, {&DATAREC::RP, &DATAREC::LAMBDA}, 5, 1) +
                       fixed_cells(d, i, {&DATAREC::W}, 5, 3) +
                       fixed_cells(d, i, {&DATAREC::TEM, &DATAREC::TEMPGEM}, 5, 1) +
                       fixed_cells(d, i, {&DATAREC::DOC}, 5, 3) +
                       fixed_cells(d, i, {&DATAREC::DOCPERC}, 5, 2) + std::string(34, ' ') +
                       fixed_cells(d, i, {&DATAREC::ET, &DATAREC::FLUX}, 5, 2);
              });
  layer_table(rep, d,
              "layer measured vanGenuchten parameters (applicable + Values "
              "VGNal,VGNtr,VGNts,VGNks,VGNen,VGNel,VGNem)",
              [&](int i) {
                std::string s = std::string(" ") + (d.VGNMEASURED[i] ? "TRUE" : "FALSE");
                for (const PROFILE* p : {&vgn.VGNAL, &vgn.VGNTR, &vgn.VGNTS, &vgn.VGNKS, &vgn.VGNEN,
                                         &vgn.VGNEL, &vgn.VGNEM})
                  s += " " + fmt_e((*p)[i], 15);
                return s;
              });
  layer_table(rep, d,
              "layer SC1   SC2   SC3   SC4   SC5   SC6   SC7   SC8   SC9   SC10   SC11   SC12   "
              "SC13   SC14   SC15 (selectivity coefficients)",
              [&](int i) {
                return fixed_cells(d, i, {&DATAREC::SC1, &DATAREC::SC2, &DATAREC::SC3, &DATAREC::SC4,
                                          &DATAREC::SC5, &DATAREC::SC6, &DATAREC::SC7, &DATAREC::SC8,
                                          &DATAREC::SC9, &DATAREC::SC10, &DATAREC::SC11,
                                          &DATAREC::SC12, &DATAREC::SC13, &DATAREC::SC14,
                                          &DATAREC::SC15},
                                   5, 3);
              });
  layer_table(rep, d, "layer oldpH pH  oldCALC CALC oldGYP GYP   ALKAL BS    SAR   ESP    EC",
              [&](int i) {
                return fixed_cells(d, i, {&DATAREC::APH, &DATAREC::PH, &DATAREC::OLDCALCITEA,
                                          &DATAREC::CALCITEA, &DATAREC::OLDGYPA, &DATAREC::GYPA},
                                   5, 3) +
                       fixed_cells(d, i, {&DATAREC::ALKALINITY, &DATAREC::BS, &DATAREC::SAR,
                                          &DATAREC::ESP, &DATAREC::EC},
                                   5, 2);
              });
  layer_table(rep, d,
              "layer ACEC      ACEC_oc   ACEC_clay ClayFrCEC OCFrCEC   FacCEC    FacCEC_OC "
              "CEC_empirical",
              [&](int i) {
                return fixed_cells(d, i, {&DATAREC::ACEC, &DATAREC::ACEC_OC, &DATAREC::ACEC_CLAY,
                                          &DATAREC::CLAYFRCEC, &DATAREC::OCFRCEC, &DATAREC::FACCEC,
                                          &DATAREC::FACCEC_OC, &DATAREC::CEC_EMPIRICAL},
                                   9, 5);
              });
  layer_table(rep, d,
              "layer CHARGE    APCO2     CO3       HCO3 DISSOLVEDCATEQ DELGIBB   DELGYP    "
              "DECALCITE OSPOT     delco2",
              [&](int i) {
                return fixed_cells(d, i, {&DATAREC::CHARGE, &DATAREC::APCO2, &DATAREC::CO3,
                                          &DATAREC::HCO3, &DATAREC::DISSOLVEDCATEQ,
                                          &DATAREC::DELGIBB, &DATAREC::DELGYP,
                                          &DATAREC::DECALCITE, &DATAREC::OSPOT, &DATAREC::DELCO2},
                                   9, 5);
              });
  layer_table(rep, d, "layer SUM21     MM21", [&](int i) {
    return fixed_cells(d, i, {&DATAREC::SUM21, &DATAREC::MM21}, 5, 2);
  });

  // Equilibrium constants.
  rep.line("CHEMICAL STUFF");
  rep.line("nr Description");
  for (int b = 1; b <= MAXK; ++b) rep.integer(b, d.KNAMES[b]);
  rep.line("Chemical equilibrium coefficients table for different temperatures:");
  std::string head = "nr";
  for (int t = -10; t <= 40; ++t) head += " " + std::to_string(t);
  rep.line(head);
  for (int b = 1; b <= MAXK; ++b) {
    std::string row = fmt_i(b, 4);
    for (int t = 0; t <= 50; ++t) row += fmt_e(d.KVALUETABLE[b][t], 7) + " ";
    rep.line(row);
  }

  // Mineralisation and species tables.
  rep.line("Cumulative mineralization from plant residues");
  rep.line("Species list:");
  for (const char* s : kSpeciesList) rep.line(s);
  rep.line("Cumulative mineralization from plant residues:");
  rep.line(species_header(""));
  std::string cminer;
  for (int k = 1; k <= MAXCHEM; ++k) cminer += fmt_f(d.CMINER[k], 9, 5) + " ";
  rep.line(cminer);
  const std::pair<const char*, const SPECIES_PROFILE*> tables[] = {
      {"Amount of species per layer in DPMpool:", &d.CHEMDPMPOOL},
      {"Amount of species per layer in RPMpool:", &d.CHEMRPMPOOL},
      {"Amount of species per layer in BIOpool:", &d.CHEMBIOPOOL},
      {"Amount of species per layer in HUMpool:", &d.CHEMHUMPOOL},
      {"Amount of species per layer in IOMpool:", &d.CHEMIOMPOOL},
      {"Amount of species per layer in CO2pool:", &d.CHEMCO2POOL},
      {"Amount of species per layer in solution :", &d.SEA},
      {"Amount of species per layer at exchange complex :", &d.AXSE},
      {"Amount of species per layer at exchange complex (at OC) :", &d.AXSE_OC},
      {"Amount of species per layer at exchange complex (at clay) :", &d.AXSE_CLAY}};
  const int n = std::clamp(d.NOLAYERS, 0, MAXLAYERS);
  for (const auto& [title, table] : tables) {
    rep.line(title);
    rep.line(species_header("Layer"));
    for (int i = 1; i <= n; ++i) {
      std::string row = fmt_i(i, 4) + " ";
      for (int k = 1; k <= MAXCHEM; ++k) row += fmt_f((*table)[k][i], 9, 4) + " ";
      rep.line(row);
    }
  }

  // Crops.
  const int ncrop = std::clamp(d.NCROP, 0, MAXNOCROPS);
  rep.line("Cropping: igrowth icut    rtype   PDAY    ESTART  RDFDAY  ESTOP   DAYHAR");
  for (int k = 1; k <= ncrop; ++k) {
    std::string row(10, ' ');
    for (int v : {d.IGROWTH[k], d.ICUT[k], d.RTYPE[k], d.PDAY[k], d.ESTART[k], d.RDFDAY[k],
                  d.ESTOP[k], d.DAYHAR[k]})
      row += fmt_i(v, 7);
    rep.line(row);
  }
  rep.line("Cropping: RDEP    AK1     PANFAC");
  for (int k = 1; k <= ncrop; ++k)
    rep.line(std::string(10, ' ') + fmt_f(d.RDEP[k], 7, 2) + fmt_f(d.AK1[k], 7, 2) +
             fmt_f(d.PANFAC[k], 7, 2));

  // Carbon.
  const ROTHCGENREC& g = d.ROTHCGEN;
  const ROTHCREC& c = d.ROTHC;
  rep.line("C-RECORDS");
  rep.line(".");
  rep.line("GENPOOLPERCS for DPM-RPM-BIO-HUM-IOM");
  std::string percs;
  for (int k = 1; k <= 5; ++k) percs += fmt_e(g.GENPOOLPERCS[k], 15) + " ";
  rep.line(percs);
  rep.line("Rooting depths (mm) for gras-deciduouswood-coniferouswood-agriculture");
  rep.line(fmt_f(g.GENGRASRDEPTH, 5, 1) + " " + fmt_f(g.GENDECIRDEPTH, 5, 1) + " " +
           fmt_f(g.GENCONIRDEPTH, 5, 1) + " " + fmt_f(g.GENAGRIRDEPTH, 5, 1));
  rep.line("Monthly distribution C-inputs");
  rep.line("Month GENgrasPlant GENgrasMan   GENdeciPlant GENdeciMan   GENconiPlant GENconiMan   "
           "GENagriPlant GENagriMan");
  for (int m = 1; m <= 12; ++m) {
    std::string row = fmt_i(m, 5);
    for (const MONTHLY* v : {&g.GENGRASPLANT, &g.GENGRASMAN, &g.GENDECIPLANT, &g.GENDECIMAN,
                             &g.GENCONIPLANT, &g.GENCONIMAN, &g.GENAGRIPLANT, &g.GENAGRIMAN})
      row += fmt_f((*v)[m], 12, 7);
    rep.line(row);
  }
  rep.line("Profiles of C-pools");
  rep.line("Layer     DPMpool     RPMpool     BIOpool     HUMpool     IOMpool     CO2pool     "
           "accTSMD     pCO2");
  std::string ecto = "ECTO  ";
  for (double v : {c.ECTODPMPOOL, c.ECTORPMPOOL, c.ECTOBIOPOOL, c.ECTOHUMPOOL, c.ECTOIOMPOOL,
                   c.ECTOCO2POOL})
    ecto += fmt_f(v, 12, 7);
  rep.line(ecto);
  for (int i = 1; i <= n; ++i) {
    std::string row = fmt_i(i, 5) + " ";
    for (const PROFILE* p : {&c.DPMPOOL, &c.RPMPOOL, &c.BIOPOOL, &c.HUMPOOL, &c.IOMPOOL,
                             &c.CO2POOL, &c.ACCTSMD, &c.PCO2})
      row += fmt_f((*p)[i], 12, 7);
    rep.line(row);
  }

  // Weathering.
  const WEATHERINGREC& we = d.WE;
  rep.line("WEATHERING-RECORDS");
  rep.line("Profiles of \"Gibbsite\" and Ca-Mg-K-Na-Si-Fe-Al in primary minerals");
  rep.line("Layer  Gibbsitepool WE_Capool WE_Mgpool WE_Kpool  WE_Napool WE_Sipool WE_Fepool "
           "WE_Alpool WE_FePedogenic WE_SiPedogenic");
  for (int i = 1; i <= n; ++i) {
    std::string row = fmt_i(i, 5);
    for (const PROFILE* p : {&we.GIBBSITEPOOL, &we.WE_CAPOOL, &we.WE_MGPOOL, &we.WE_KPOOL,
                             &we.WE_NAPOOL, &we.WE_SIPOOL, &we.WE_FEPOOL, &we.WE_ALPOOL,
                             &we.WE_FEPEDOGENIC, &we.WE_SIPEDOGENIC})
      row += " " + fmt_f((*p)[i], 10, 2);
    rep.line(row);
  }
  rep.line("Profiles of primary minerals");
  rep.line("Layer  Albite K-Feldspar Muscovite Biotite Quartz Chlorite Anorthite Forsterite Augite "
           "Kaolinite Illite Montmorillonite Hornblende Fayalite Gibbsite Amorphite Otherite");
  for (int i = 1; i <= n; ++i) {
    std::string row = fmt_i(i, 5) + " ";
    for (int m = 1; m <= NRMINERALS; ++m) row += fmt_e(we.MINPOOLS[m][i], 15) + " ";
    rep.line(row);
  }
  file.commit();
}

}  // namespace kovalin
