#include "shell/run/record_image.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/errors.h"
#include "core/textio.h"

namespace kovalin {

namespace {

// Appends the image of the fields it is given; optionally records where
// each named field starts.
class Encoder {
 public:
  explicit Encoder(std::map<std::string, std::size_t>* offsets = nullptr) : offsets_(offsets) {
    buf_.reserve(DATARECGROOTTE);
  }
  void at(const char* name, std::size_t alignment) {
    align(alignment);
    if (offsets_) offsets_->emplace(name, buf_.size());
  }
  void align(std::size_t a) {
    while (buf_.size() % a != 0) buf_.push_back('\0');
  }
  void i32(const int& v) {
    align(4);
    put(static_cast<std::uint32_t>(v), 4);
  }
  void f64(const double& v) {
    align(8);
    put(std::bit_cast<std::uint64_t>(v), 8);
  }
  void flag(const bool& v) { buf_.push_back(v ? '\1' : '\0'); }
  void text(const std::string& s, int capacity) {
    const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(capacity));
    buf_.push_back(static_cast<char>(n));
    buf_.append(s, 0, n);
    buf_.append(static_cast<std::size_t>(capacity) - n, '\0');
  }
  // A slot the image carries without content of this system: zeros.
  void reserved(std::size_t bytes, std::size_t alignment) {
    align(alignment);
    buf_.append(bytes, '\0');
  }
  // An 8-byte slot of a text without fixed capacity (the mineral names):
  // zeros; the names are restored from the fixed mineral list on reading.
  void name_slot(const std::string&) { reserved(8, 8); }
  std::string& bytes() { return buf_; }

 private:
  void put(std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) buf_.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  }
  std::string buf_;
  std::map<std::string, std::size_t>* offsets_;
};

class Decoder {
 public:
  Decoder(const std::string& image, const std::string& source) : buf_(image), source_(source) {}
  void at(const char* name, std::size_t alignment) {
    align(alignment);
    block_ = name;
  }
  void align(std::size_t a) { pos_ = (pos_ + a - 1) / a * a; }
  void i32(int& v) {
    align(4);
    v = static_cast<int>(static_cast<std::uint32_t>(get(4)));
  }
  void f64(double& v) {
    align(8);
    v = std::bit_cast<double>(get(8));
    // A state holding NaN or infinity cannot be continued.
    if (!std::isfinite(v))
      fail(std::string("a real of the fields from ") + block_ + " is " + fmt_real(v));
  }
  void flag(bool& v) {
    const auto b = static_cast<unsigned char>(get(1));
    if (b > 1) fail("a boolean holds " + std::to_string(b) + " instead of 0 or 1");
    v = b == 1;
  }
  void text(std::string& s, int capacity) {
    const auto n = static_cast<int>(get(1));
    if (n > capacity)
      fail("a text of capacity " + std::to_string(capacity) + " has length " + std::to_string(n));
    need(static_cast<std::size_t>(capacity));
    s.assign(buf_, pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(capacity);
  }
  void reserved(std::size_t bytes, std::size_t alignment) {
    align(alignment);
    need(bytes);
    pos_ += bytes;
  }
  void name_slot(std::string&) { reserved(8, 8); }
  [[noreturn]] void fail(const std::string& what) const {
    throw InOutError("not a valid record image: " + what + " (byte " + std::to_string(pos_) + ")",
                     source_);
  }

 private:
  void need(std::size_t n) const {
    if (pos_ + n > buf_.size()) fail("the image ends early");
  }
  std::uint64_t get(int n) {
    need(static_cast<std::size_t>(n));
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(buf_[pos_ + k])) << (8 * k);
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  const std::string& buf_;
  const std::string& source_;
  std::size_t pos_ = 0;
  const char* block_ = "IDATE";  // the named field the reading has passed last
};

// Arrays of the record keep their 1-based indices; the image holds the
// elements first..last of each.
template <class IO, class A>
void reals(IO& io, A& a, int first, int last) {
  io.align(8);
  for (int k = first; k <= last; ++k) io.f64(a[k]);
}
template <class IO, class A>
void ints(IO& io, A& a, int first, int last) {
  io.align(4);
  for (int k = first; k <= last; ++k) io.i32(a[k]);
}
template <class IO, class P>
void profile(IO& io, const char* name, P& p) {
  io.at(name, 8);
  reals(io, p, 1, MAXLAYERS);
}
// [species 1..25][compartment first..202]
template <class IO, class S>
void species(IO& io, const char* name, S& s, int first_compartment) {
  io.at(name, 8);
  for (int k = 1; k <= MAXCHEM; ++k) reals(io, s[k], first_compartment, MAXLAYERS);
}

template <class IO, class G>
void transfer_rothcgen(IO& io, G& g) {
  reals(io, g.GENPOOLPERCS, 1, 5);
  io.f64(g.GENGRASRDEPTH);
  io.f64(g.GENDECIRDEPTH);
  io.f64(g.GENCONIRDEPTH);
  io.f64(g.GENAGRIRDEPTH);
  for (auto* m : {&g.GENGRASPLANT, &g.GENGRASMAN, &g.GENDECIPLANT, &g.GENDECIMAN,
                  &g.GENCONIPLANT, &g.GENCONIMAN, &g.GENRESIPLANT, &g.GENRESIMAN,
                  &g.GENAGRIPLANT, &g.GENAGRIMAN})
    reals(io, *m, 1, 12);
}

template <class IO, class C>
void transfer_rothc(IO& io, C& c) {
  for (auto* m : {&c.RAINFALL, &c.EVAPOPAN, &c.SOILCOVER, &c.RDEPTH, &c.TOTALACCTSMD,
                  &c.TOTALPLANTRESIDUESIN, &c.TOTALMANUREIN})
    reals(io, *m, 1, 12);
  for (auto* t : {&c.TEMPERATURES, &c.PLANTRESIDUESIN, &c.MANUREIN})
    for (int m = 1; m <= 12; ++m) reals(io, (*t)[m], 1, MAXLAYERS);
  for (auto* p : {&c.CLAYPERC, &c.FRACMANUREIN, &c.FRACPLANTIN, &c.X2, &c.X3})
    reals(io, *p, 1, MAXLAYERS);
  for (auto* v : {&c.DPM2RPM, &c.THICKNESSLAYER, &c.FRECTOLITTER, &c.FRENDOLITTER,
                  &c.PLANTRESSUM, &c.MANURESUM, &c.TOTALMAXTSMD})
    io.f64(*v);
  for (auto* p : {&c.DPMPOOL, &c.RPMPOOL, &c.BIOPOOL, &c.HUMPOOL, &c.IOMPOOL, &c.CO2POOL,
                  &c.ACCTSMD, &c.PCO2, &c.DPMXPOOL, &c.RPMXPOOL, &c.BIOXPOOL, &c.HUMXPOOL,
                  &c.IOMXPOOL, &c.CO2XPOOL})
    reals(io, *p, 1, MAXLAYERS);
  for (auto* v : {&c.ECTODPMPOOL, &c.ECTORPMPOOL, &c.ECTOBIOPOOL, &c.ECTOHUMPOOL,
                  &c.ECTOIOMPOOL, &c.ECTOCO2POOL, &c.ECTODPMXPOOL, &c.ECTORPMXPOOL,
                  &c.ECTOBIOXPOOL, &c.ECTOHUMXPOOL, &c.ECTOIOMXPOOL})
    io.f64(*v);
  io.text(c.VEGETATIE, VEGETATIE_CAPACITY);
  io.align(8);  // a record holding reals ends on its alignment
}

template <class IO, class D>
void transfer(IO& io, D& d) {
  // Run, calendar and output settings.
  io.at("IDATE", 4);
  for (auto* v : {&d.IDATE, &d.DAY1, &d.CUMT1, &d.NYC, &d.NOLAYERS, &d.BBC, &d.IFLOW, &d.IFILE,
                  &d.UNITS, &d.R54, &d.PRNTOP2, &d.PRINT2, &d.NPRINT, &d.PRNTAB, &d.INITFLG,
                  &d.ND1, &d.ND2, &d.ND3, &d.ND4, &d.NDUM, &d.KLPLT, &d.NCROP, &d.NN1,
                  &d.ITERCH, &d.IFR, &d.ICULT, &d.NIRRIG, &d.CH_IRR_FLAG, &d.NWEEK, &d.PRIOR})
    io.i32(*v);

  // Physical and site parameters.
  io.at("DELM", 8);
  for (auto* v : {&d.DELM, &d.PDEPTH, &d.DLZ, &d.ABBPOT, &d.THETA1, &d.FWBTC, &d.BCAM1, &d.AEV1,
                  &d.CMAT1, &d.HMAT1, &d.RP1, &d.ALAMB1, &d.RHO1, &d.PARDEN1, &d.ADDFC,
                  &d.ADDTH, &d.RHOS2, &d.RHOS1, &d.RHOS3, &d.CELLW, &d.DIFO, &d.ROCN2,
                  &d.ROSLOPE, &d.HDRY, &d.HLOW, &d.AK2, &d.RRES, &d.DUM, &d.NSUM, &d.UNFROZEN,
                  &d.WATERTABLEDEPTH})
    io.f64(*v);
  io.at("SLOPE", 8);
  for (auto* v : {&d.SLOPE, &d.UPSLOPEBEARING, &d.DOWNWINDBEARING, &d.LATITUDE}) io.f64(*v);

  // Soil profiles.
  profile(io, "CLAY", d.CLAY);
  for (auto* p : {&d.SILT, &d.SAND, &d.OC, &d.AW, &d.AH, &d.RDF, &d.ATEM, &d.AAEV, &d.ABCAM,
                  &d.RHO, &d.CMATCH, &d.HMATCH, &d.RP, &d.LAMBDA, &d.APH, &d.W, &d.FC, &d.D,
                  &d.CHARGE, &d.SC1, &d.SC2, &d.SC3, &d.SC4, &d.SC5, &d.SC6, &d.SC7, &d.SC8,
                  &d.SC9, &d.SC10, &d.SC11, &d.SC12, &d.SC13, &d.SC14, &d.SC15, &d.APCO2,
                  &d.OLDCALCITEA, &d.CALCITEA, &d.OLDGYPA, &d.GYPA, &d.ACEC, &d.ACEC_OC,
                  &d.ACEC_CLAY, &d.ALKALINITY, &d.BS, &d.CO3, &d.HCO3, &d.EC, &d.SAR, &d.ESP,
                  &d.ET, &d.PH, &d.FLUX, &d.DISSOLVEDCATEQ, &d.DELGIBB, &d.DELGYP, &d.DECALCITE,
                  &d.DELCO2, &d.OSPOT, &d.PARDEN, &d.POROSITY, &d.CLAYDISPIND, &d.TEM,
                  &d.TEMPGEM, &d.KLEI2, &d.SILT2, &d.ZAND2, &d.VOLPERCCLAY, &d.DOC, &d.DOCPERC,
                  &d.CLAYM, &d.SILTM, &d.SANDM, &d.FINESANDM, &d.OCM, &d.CLAYFRCEC, &d.OCFRCEC,
                  &d.FACCEC, &d.FACCEC_OC, &d.CEC_EMPIRICAL, &d.STONEPERC, &d.SUM21, &d.MM21})
    reals(io, *p, 1, MAXLAYERS);

  // Chemistry.
  io.at("KNAMES", 1);
  for (int b = 1; b <= MAXK; ++b) io.text(d.KNAMES[b], KNAMES_CAPACITY);
  io.at("KVALUES", 8);
  for (int b = 1; b <= MAXK; ++b) reals(io, d.KVALUES[b], 1, 2);
  io.at("KVALUE", 8);
  reals(io, d.KVALUE, 1, MAXK);
  io.at("KVALUETABLE", 8);
  for (int b = 1; b <= MAXK; ++b) reals(io, d.KVALUETABLE[b], 0, 50);
  io.at("CMINER", 8);
  reals(io, d.CMINER, 1, MAXCHEM);
  io.at("MODRET", 4);
  ints(io, d.MODRET, 1, MAXLAYERS);
  species(io, "SEA", d.SEA, 1);
  species(io, "AXSE", d.AXSE, 1);
  species(io, "AXSE_OC", d.AXSE_OC, 1);
  species(io, "AXSE_CLAY", d.AXSE_CLAY, 1);
  species(io, "CHEMDPMPOOL", d.CHEMDPMPOOL, 0);
  species(io, "CHEMRPMPOOL", d.CHEMRPMPOOL, 0);
  species(io, "CHEMBIOPOOL", d.CHEMBIOPOOL, 0);
  species(io, "CHEMHUMPOOL", d.CHEMHUMPOOL, 0);
  species(io, "CHEMIOMPOOL", d.CHEMIOMPOOL, 0);
  species(io, "CHEMCO2POOL", d.CHEMCO2POOL, 0);

  // Crop, cultivation, fertiliser and water schedules.
  io.at("IGROWTH", 4);
  for (auto* a : {&d.IGROWTH, &d.ICUT, &d.RTYPE, &d.PDAY, &d.ESTART, &d.RDFDAY, &d.ESTOP,
                  &d.DAYHAR})
    ints(io, *a, 1, MAXNOCROPS);
  for (auto* a : {&d.RDEP, &d.AK1, &d.PANFAC}) reals(io, *a, 1, MAXNOCROPS);
  ints(io, d.DFER, 1, MAXNOCHEMAPP);
  ints(io, d.INCOR, 1, MAXNOCHEMAPP);
  io.at("FER", 8);
  for (int k = 1; k <= MAXCHEM; ++k) reals(io, d.FER[k], 1, MAXNOCHEMAPP);
  ints(io, d.DCULT, 1, MAXNOCULTIV);
  reals(io, d.CULTDEP, 1, MAXNOCULTIV);
  reals(io, d.FRAC1PRINT, 1, MAXNOPRINTS);
  ints(io, d.PRTIME, 1, MAXNOPRINTS);
  ints(io, d.AIRRBG, 1, MAXNOIRRIG);
  for (auto* a : {&d.IRRIGA, &d.IRATEA, &d.FRAC1}) reals(io, *a, 1, MAXNOIRRIG);
  io.at("ARSE", 8);
  for (int k = 1; k <= MAXCHEM; ++k) reals(io, d.ARSE[k], 1, MAXNOIRRIG);

  // Weekly weather and water table.
  io.at("PAN", 8);
  for (auto* a : {&d.PAN, &d.WTDEP, &d.AVETEM, &d.AMP}) reals(io, *a, 1, MAXNOWEEKS);

  // Text and embedded records.
  io.at("TBLOCK", 1);
  for (int e = 1; e <= NTBLOCK; ++e) io.text(d.TBLOCK[e], TBLOCK_CAPACITY);
  io.at("ROTHCGEN", 8);
  transfer_rothcgen(io, d.ROTHCGEN);
  io.at("ROTHC", 8);
  transfer_rothc(io, d.ROTHC);
  io.at("WEGEN", 8);
  for (int p = 1; p <= NRPARAMS; ++p) reals(io, d.WEGEN.MINDISPAR[p], 1, NRMINERALS);
  for (int m = 1; m <= NRMINERALS; ++m) io.name_slot(d.WEGEN.MINNAMES[m]);
  io.at("WE", 8);
  for (auto* p : {&d.WE.GIBBSITEPOOL, &d.WE.WE_CAPOOL, &d.WE.WE_MGPOOL, &d.WE.WE_KPOOL,
                  &d.WE.WE_NAPOOL, &d.WE.WE_SIPOOL, &d.WE.WE_FEPOOL, &d.WE.WE_ALPOOL,
                  &d.WE.WE_FEPEDOGENIC, &d.WE.WE_SIPEDOGENIC})
    reals(io, *p, 1, MAXLAYERS);
  for (int m = 1; m <= NRMINERALS; ++m) reals(io, d.WE.MINPOOLS[m], 1, MAXLAYERS);
  io.at("FIRSTYEAR", 1);
  io.flag(d.FIRSTYEAR);
  io.at("VGNMEASURED", 1);
  for (int i = 1; i <= MAXLAYERS; ++i) io.flag(d.VGNMEASURED[i]);
  io.align(8);
}

void check_count(const Decoder& dec, const char* name, int value, int low, int high) {
  if (value < low || value > high)
    dec.fail(std::string(name) + " = " + std::to_string(value) + " outside " +
             std::to_string(low) + ".." + std::to_string(high));
}

}  // namespace

std::size_t record_image_offset(const std::string& field) {
  static const std::map<std::string, std::size_t> offsets = [] {
    std::map<std::string, std::size_t> m;
    Encoder enc(&m);
    auto d = std::make_unique<DATAREC>();
    transfer(enc, static_cast<const DATAREC&>(*d));
    return m;
  }();
  return offsets.at(field);
}

std::string encode_record_image(const DATAREC& d) {
  Encoder enc;
  transfer(enc, d);
  return std::move(enc.bytes());
}

void decode_record_image(const std::string& image, DATAREC& d, const std::string& source) {
  if (image.size() != DATARECGROOTTE)
    throw InOutError("not a valid record image: " + std::to_string(image.size()) +
                         " bytes instead of " + std::to_string(DATARECGROOTTE),
                     source);
  auto r = std::make_unique<DATAREC>();
  Decoder dec(image, source);
  transfer(dec, *r);
  check_count(dec, "NOLAYERS", r->NOLAYERS, 1, MAXLAYERS);
  check_count(dec, "NCROP", r->NCROP, 0, MAXNOCROPS);
  check_count(dec, "ICULT", r->ICULT, 0, MAXNOCULTIV);
  check_count(dec, "IFR", r->IFR, 0, MAXNOCHEMAPP);
  check_count(dec, "NIRRIG", r->NIRRIG, 0, MAXNOIRRIG);
  check_count(dec, "NWEEK", r->NWEEK, 0, MAXNOWEEKS);
  check_count(dec, "NPRINT", r->NPRINT, 0, MAXNOPRINTS);
  for (int m = 1; m <= NRMINERALS; ++m) r->WEGEN.MINNAMES[m] = MINERAL_NAMES[m];
  d = std::move(*r);
}

void write_record_file(const std::filesystem::path& path, const DATAREC& d, FileSync sync) {
  replace_file(path, encode_record_image(d), sync);
}

void read_record_file(const std::filesystem::path& path, DATAREC& d) {
  decode_record_image(read_file(path), d, path.filename().string());
}

}  // namespace kovalin
