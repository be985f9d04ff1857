#include "shell/inputs/weathering_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/textio.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::test_data;
using test::write_text;

// Composition file: a title, then O, Al, Ca, Mg, K, Na, Fe, Si, H, Cl, C, S,
// one per line with a comment after the number.
std::string composition_file(const std::array<double, 13>& c) {
  const char* names[] = {"", "O", "Al", "Ca", "Mg", "K", "Na", "Fe", "Si", "H", "Cl", "C", "S"};
  std::ostringstream s;
  s << "Composition (mol per mol of mineral)\n";
  for (int i = 1; i <= 12; ++i) s << c[i] << "   " << names[i] << "\n";
  return s.str();
}

std::array<double, 13> comp(std::initializer_list<std::pair<int, double>> items) {
  std::array<double, 13> c{};
  for (auto [i, v] : items) c[i] = v;
  return c;
}

constexpr int O = 1, AL = 2, CA = 3, MG = 4, K = 5, NA = 6, FE = 7, SI = 8, H = 9;

TEST(MineralComposition, MolarMassFromAtomicMasses) {
  // NaAlSi3O8: 22.99 + 26.982 + 3 * 28.084 + 8 * 16 = 262.224, the albite
  // formula mass.
  EXPECT_NEAR(composition_molar_mass(comp({{NA, 1}, {AL, 1}, {SI, 3}, {O, 8}})), 262.224, 1e-9);
  // Allophane-like Al2O3.SiO2.2.5H2O = Al2 Si O7.5 H5:
  // 2 * 26.982 + 28.084 + 7.5 * 16 + 5 * 1 = 207.048.
  EXPECT_NEAR(composition_molar_mass(comp({{AL, 2}, {SI, 1}, {O, 7.5}, {H, 5}})), 207.048, 1e-9);
  // Calcium sulfate CaSO4 uses Ca, S, O: 40.08 + 32.065 + 64 = 136.145.
  EXPECT_NEAR(composition_molar_mass(comp({{CA, 1}, {12, 1}, {O, 4}})), 136.145, 1e-9);
  EXPECT_EQ(composition_molar_mass(comp({})), -999);
  // Coefficients that cancel in mass are not an empty composition.
  EXPECT_NEAR(composition_molar_mass(comp({{O, 1}, {12, -16.0 / 32.065}})), 0.0, 1e-12);
}

TEST(MineralComposition, FilesAreReadAndCopiedToTheProcessModel) {
  ScratchDir dir;
  ShellState s(dir.path());
  write_text(dir / "Amorphite.txt", composition_file(comp({{AL, 2}, {SI, 1}, {O, 7.5}, {H, 5}})));
  write_text(dir / "Otherite.txt", composition_file(comp({})));

  READ_COMPOSITION_FILES(s);

  EXPECT_EQ(s.pm->link.AMORP[AL], 2);
  EXPECT_EQ(s.pm->link.AMORP[O], 7.5);
  EXPECT_EQ(s.pm->link.AMORP[12], 0);
  EXPECT_NEAR(s.pm->link.RFMAMORPHITE, 207.048, 1e-9);
  EXPECT_EQ(s.pm->link.RFMOTHERITE, -999);
  EXPECT_EQ(mineral_molar_mass(s, MIN_AMORPHITE), s.pm->link.RFMAMORPHITE);
  EXPECT_EQ(mineral_molar_mass(s, MIN_HORNBLENDE), 777.9348);
}

TEST(MineralComposition, MissingFileIsReportedByName) {
  struct Case {
    bool amorphite, otherite;
    const char* message;
  };
  const Case cases[] = {{false, true, "Amorphite.txt not present!"},
                        {true, false, "Otherite.txt not present!"},
                        {false, false, "Amorphite.txt not present!"}};
  for (const auto& c : cases) {
    ScratchDir dir;
    ShellState s(dir.path());
    if (c.amorphite) write_text(dir / "Amorphite.txt", composition_file(comp({{SI, 1}, {O, 2}})));
    if (c.otherite) write_text(dir / "Otherite.txt", composition_file(comp({{SI, 1}, {O, 2}})));
    try {
      READ_COMPOSITION_FILES(s);
      ADD_FAILURE() << c.message;
    } catch (const InOutError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(s.pm->link.RFMAMORPHITE, -999);  // nothing taken over from a half-read pair
    EXPECT_EQ(s.pm->link.AMORP[SI], 0);
  }
}

// Initial mineralogy file as the soil-data editor writes it.
const char* kTitle =
    "[Initial mineral pools (fractions of total mineral mass, per layer)]\n"
    "[These initial fractions frX will be converted to mass via frX*RHO*(1-frcalcite-frgypsum-frOM)*T "
    "where T=thickness soil layer in mm]\n"
    "[Layer Albite K-Feldspar Muscovite Biotite Quartz Chlorite Anorthite Fosterite Augite Kaolinite "
    "Illite Montmorillonite Hornblende Fayalite Gibbsite Amorphite Otherite]\n";

// Two compartments of 100 mm; bulk density 1.5 gives 150 kg/m2, minus
// calcite 5, gypsum 2 and organic carbon 3 kg/m2 leaves 140 kg/m2 of
// minerals in compartment 1 and 150 - 0 - 0 - 10 = 140 in compartment 2.
void set_profile(DATAREC& d) {
  d.NOLAYERS = 2;
  d.DLZ = 100;
  d.RHO[1] = 1.5;
  d.CALCITEA[1] = 5;
  d.GYPA[1] = 2;
  d.OCM[1] = 3;
  d.RHO[2] = 1.5;
  d.OCM[2] = 10;
}

struct MineralFixture {
  ScratchDir dir;
  ShellState s{dir.path()};
  MineralFixture(const std::array<double, 13>& amorp, const std::array<double, 13>& other) {
    set_profile(*s.DATAINIT);
    write_text(dir / "Amorphite.txt", composition_file(amorp));
    write_text(dir / "Otherite.txt", composition_file(other));
  }
};

TEST(ReadInitialMineralogy, FractionsBecomeMassesMolesAndLockedPools) {
  // Amorphite: SiO2 (60.084 g/mol); Otherite: empty (-999).
  MineralFixture f(comp({{SI, 1}, {O, 2}}), comp({}));
  f.s.DATAINIT->WE.WE_FEPEDOGENIC[1] = 4;  // from an earlier read
  // Row 1: albite 0.25, quartz 0.3, hornblende 0.25, gibbsite 0.1,
  // amorphite 0.1 (sum 1). Row 2: quartz 0.2, otherite 0.2, K-feldspar 0.1
  // (sum 0.5, scaled to 1).
  write_text(f.dir / "min.txt",
             std::string(kTitle) +
                 "1 0.25 0 0 0 0.3 0 0 0 0 0 0 0 0.25 0 0.1 0.1 0\n"
                 "2 0 0.1 0 0 0.2 0 0 0 0 0 0 0 0 0 0 0 0.2\n");

  READDATAWE(f.s, "min.txt");

  const DATAREC& d = *f.s.DATAINIT;
  const WEATHERINGREC& we = d.WE;
  EXPECT_TRUE(f.s.READWEATHEROK);
  EXPECT_EQ(f.s.log.last_trace(), "Leaving ReadDataWE");
  // Compartment 1: 140 kg of minerals.
  EXPECT_NEAR(we.MINPOOLS[MIN_ALBITE][1], 35, 1e-12);
  EXPECT_NEAR(we.MINPOOLS[MIN_QUARTZ][1], 42, 1e-12);
  EXPECT_NEAR(we.MINPOOLS[MIN_HORNBLENDE][1], 35, 1e-12);
  EXPECT_NEAR(we.MINPOOLS[MIN_AMORPHITE][1], 14, 1e-12);
  EXPECT_NEAR(we.GIBBSITEPOOL[1], 14000 / 77.982, 1e-9);  // mol
  const double ab = 35000 / 262.224, qz = 42000 / 60.084, hb = 35000 / 777.9348,
               am = 14000 / 60.084;
  EXPECT_NEAR(we.WE_NAPOOL[1], ab, 1e-9);
  EXPECT_NEAR(we.WE_CAPOOL[1], 2 * hb, 1e-9);
  EXPECT_NEAR(we.WE_MGPOOL[1], 4 * hb, 1e-9);
  EXPECT_NEAR(we.WE_KPOOL[1], 0, 1e-12);
  EXPECT_NEAR(we.WE_SIPOOL[1], 3 * ab + qz + 6.7 * hb + am, 1e-9);
  EXPECT_NEAR(we.WE_ALPOOL[1], ab + hb, 1e-9);  // hornblende Al is locked too
  EXPECT_NEAR(we.WE_FEPOOL[1], 0, 1e-12);
  EXPECT_EQ(we.WE_FEPEDOGENIC[1], 0);
  EXPECT_EQ(we.WE_SIPEDOGENIC[1], 0);
  // Compartment 2: fractions doubled; otherite has no molar mass, so its
  // mass is kept but it holds no moles.
  EXPECT_NEAR(we.MINPOOLS[MIN_KFELDSPAR][2], 0.2 * 140, 1e-12);
  EXPECT_NEAR(we.MINPOOLS[MIN_QUARTZ][2], 0.4 * 140, 1e-12);
  EXPECT_NEAR(we.MINPOOLS[MIN_OTHERITE][2], 0.4 * 140, 1e-12);
  EXPECT_NEAR(we.WE_KPOOL[2], 28000 / 278.336, 1e-9);
  EXPECT_NEAR(we.WE_SIPOOL[2], 3 * 28000 / 278.336 + 56000 / 60.084, 1e-9);
  EXPECT_NEAR(we.WE_ALPOOL[2], 28000 / 278.336, 1e-9);
  // Names and rate parameters in use come with the record.
  EXPECT_EQ(d.WEGEN.MINNAMES[1], "Albite");
  EXPECT_EQ(d.WEGEN.MINNAMES[16], "Otherite");
  EXPECT_EQ(d.WEGEN.MINDISPAR, f.s.pm->link.MINDISPAR_IN_USE);
}

TEST(ReadInitialMineralogy, EveryMineralLocksItsStoichiometry) {
  // One mole of each mineral in turn (mass fraction = molar mass / M, the
  // rest quartz-free filler as gibbsite) must lock the table's elements.
  struct Case {
    int m;
    double molar_mass, ca, mg, na, k, si, fe, al;
  };
  const Case cases[] = {
      {MIN_ALBITE, 262.224, 0, 0, 1, 0, 3, 0, 1},
      {MIN_KFELDSPAR, 278.336, 0, 0, 0, 1, 3, 0, 1},
      {MIN_MUSCOVITE, 398.3, 0, 0, 0, 1, 3, 0, 3},
      {MIN_BIOTITE, 464.5745, 0, 1.5, 0, 1, 3, 1.5, 1},
      {MIN_QUARTZ, 60.084, 0, 0, 0, 0, 1, 0, 0},
      {MIN_CHLORITE, 555.776, 0, 5, 0, 0, 3, 0, 2},
      {MIN_ANORTHITE, 278.212, 1, 0, 0, 0, 2, 0, 2},
      {MIN_FORSTERITE, 140.708, 0, 2, 0, 0, 1, 0, 0},
      {MIN_AUGITE, 131.931, 0, 0, 0, 0, 1, 1, 0},
      {MIN_KAOLINITE, 258.132, 0, 0, 0, 0, 2, 0, 2},
      {MIN_ILLITE, 371.79468, 0.01, 0.02, 0, 0.44, 3.4, 0, 2.38},
      {MIN_MONTMORILLONITE, 367.19766, 0.04125, 0.37125, 0.0825, 0.0825, 4, 0, 1.67},
      {MIN_HORNBLENDE, 777.9348, 2, 4, 0, 0, 6.7, 0, 1},
      {MIN_FAYALITE, 203.778, 0, 0, 0, 0, 1, 2, 0},
      // Amorphite CaMg(-0.5)Na K Si Fe Al with O: negative Mg lowers the pool.
      {MIN_AMORPHITE, 40.08 - 0.5 * 24.312 + 22.99 + 39.102 + 28.084 + 55.847 + 26.982 + 5 * 16,
       1, -0.5, 1, 1, 1, 1, 1},
  };
  const auto amorp = comp({{CA, 1}, {MG, -0.5}, {NA, 1}, {K, 1}, {SI, 1}, {FE, 1}, {AL, 1}, {O, 5}});
  for (const auto& c : cases) {
    MineralFixture f(amorp, comp({}));
    ShellState& s = f.s;
    WEATHERINGREC& we = s.DATAINIT->WE;
    READ_COMPOSITION_FILES(s);
    we.MINPOOLS[c.m][1] = c.molar_mass / 1000;  // kg of one mole, per kg of mineral mass
    we.GIBBSITEPOOL[1] = 0;
    build_mineral_pools(s, we, 1, 1.0);
    const double got[] = {we.WE_CAPOOL[1], we.WE_MGPOOL[1], we.WE_NAPOOL[1], we.WE_KPOOL[1],
                          we.WE_SIPOOL[1], we.WE_FEPOOL[1], we.WE_ALPOOL[1]};
    const double want[] = {c.ca, c.mg, c.na, c.k, c.si, c.fe, c.al};
    for (int e = 0; e < 7; ++e) EXPECT_NEAR(got[e], want[e], 1e-12) << "mineral " << c.m << " e=" << e;
  }
}

TEST(ReadInitialMineralogy, ErrorsStopTheReadingAndLeaveTheFlagUnset) {
  struct Case {
    const char* fixture;
    bool with_compositions;
    const char* message;
  };
  const Case cases[] = {
      {"minerals_no_header.txt", true, "File incomplete"},
      {"minerals_short_table.txt", true, "File incomplete"},  // 2 rows for 3 compartments
      {"minerals_short_table.txt", false, "Amorphite.txt not present!"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ShellState s(dir.path());
    set_profile(*s.DATAINIT);
    s.DATAINIT->NOLAYERS = 3;
    s.DATAINIT->RHO[3] = 1.5;
    s.READWEATHEROK = true;
    if (c.with_compositions) {
      write_text(dir / "Amorphite.txt", composition_file(comp({{SI, 1}, {O, 2}})));
      write_text(dir / "Otherite.txt", composition_file(comp({})));
    }
    std::filesystem::copy_file(test_data("carbon_weathering") / c.fixture, dir / c.fixture);
    try {
      READDATAWE(s, c.fixture);
      ADD_FAILURE() << c.fixture << " was accepted";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.message(), c.message) << c.fixture;
    }
    EXPECT_FALSE(s.READWEATHEROK) << c.fixture;
  }
}

TEST(ReadInitialMineralogy, RowWithoutMineralsIsRejected) {
  MineralFixture f(comp({{SI, 1}, {O, 2}}), comp({}));
  write_text(f.dir / "min.txt", std::string(kTitle) +
                                    "1 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n"
                                    "2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  try {
    READDATAWE(f.s, "min.txt");
    ADD_FAILURE() << "an all-zero row was accepted";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.file(), "min.txt");
    EXPECT_EQ(e.line(), 5);
  }
  EXPECT_FALSE(f.s.READWEATHEROK);
}

// Distinct, not exactly decimal values in every pool of every compartment.
void fill_pools(WEATHERINGREC& we, int n) {
  for (int j = 1; j <= n; ++j) {
    for (int m = 1; m <= NRMINERALS; ++m) we.MINPOOLS[m][j] = m / 3.0 + j * 1e-7;
    PROFILE* pools[] = {&we.GIBBSITEPOOL, &we.WE_CAPOOL,  &we.WE_MGPOOL,      &we.WE_KPOOL,
                        &we.WE_NAPOOL,    &we.WE_SIPOOL,  &we.WE_FEPOOL,      &we.WE_ALPOOL,
                        &we.WE_FEPEDOGENIC, &we.WE_SIPEDOGENIC};
    for (int p = 0; p < 10; ++p) (*pools[p])[j] = (p + 1) * 1.1e3 / 7.0 - j;
  }
  we.WE_ALPOOL[1] = -2.5e-300;
}

TEST(YearWeatheringFile, HeadersAndRowsAsTheProcessModelReadsThem) {
  ScratchDir dir;
  ShellState s(dir.path());
  DATAREC& d = *s.DATAYEARIN;
  d.NOLAYERS = 2;
  fill_pools(d.WE, 2);

  WRITEDATAWE(s, "WE000001");

  EXPECT_EQ(s.log.last_trace(), "Leaving WriteDataWE");
  const auto lines = split_lines(slurp(dir / "WE000001"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "[Mass of minerals (kg)]");
  EXPECT_EQ(lines[1],
            "[Layer Albite K-Feldspar Muscovite Biotite Quartz Chlorite AnorthiteForsterite Augite "
            "Kaolinite Illite Montmorillonite Hornblende Fayalite Gibbsite]");
  EXPECT_EQ(lines[4], "[Cations still locked in minerals] [or pedogenic accumulation of Fe + Si]");
  EXPECT_EQ(lines[5],
            "[layer Gibbsite Al (mol)          Ca (mol)          Mg (mol)          K  (mol)          "
            "Na (mol)          Si (mol)          Fe (mol)          Al (mol)          "
            "Fe-pedogenic(mol) Si-pedogenic(mol)]");
  // Mineral row: blank, label in 2, blank, 16 x (24-character real, blank).
  EXPECT_EQ(lines[2].size(), 4u + 16 * 25);
  EXPECT_EQ(lines[2].substr(0, 4), "  1 ");
  EXPECT_EQ(lines[3].substr(0, 4), "  2 ");
  // Pool row: blank, label in 2, 10 x (blank, 24-character real).
  EXPECT_EQ(lines[6].size(), 3u + 10 * 25);
  EXPECT_EQ(lines[6].substr(0, 3), "  1");
  EXPECT_EQ(lines[6].substr(3 + 7 * 25, 25), " -2.5000000000000000E-300");
}

TEST(YearWeatheringFile, ResultReaderTakesBackWhatTheWriterWrote) {
  // The year file and the result file share their layout, so the year file
  // read as a result gives back every value bit for bit.
  ScratchDir dir;
  ShellState s(dir.path());
  s.DATAYEARIN->NOLAYERS = 3;
  s.DATAYEAROUT->NOLAYERS = 3;
  fill_pools(s.DATAYEARIN->WE, 3);
  s.DATAYEAROUT->WE.MINPOOLS[1][4] = 9;

  WRITEDATAWE(s, "WE000004");
  READOUTWE(s, "WE000004");

  EXPECT_EQ(s.log.last_trace(), "Leaving ReadOutWE");
  const WEATHERINGREC& in = s.DATAYEARIN->WE;
  const WEATHERINGREC& out = s.DATAYEAROUT->WE;
  for (int j = 1; j <= 3; ++j) {
    for (int m = 1; m <= NRMINERALS; ++m) EXPECT_EQ(out.MINPOOLS[m][j], in.MINPOOLS[m][j]);
    EXPECT_EQ(out.GIBBSITEPOOL[j], in.GIBBSITEPOOL[j]);
    EXPECT_EQ(out.WE_CAPOOL[j], in.WE_CAPOOL[j]);
    EXPECT_EQ(out.WE_ALPOOL[j], in.WE_ALPOOL[j]);
    EXPECT_EQ(out.WE_FEPEDOGENIC[j], in.WE_FEPEDOGENIC[j]);
    EXPECT_EQ(out.WE_SIPEDOGENIC[j], in.WE_SIPEDOGENIC[j]);
  }
  EXPECT_EQ(out.MINPOOLS[1][4], 9);
}

TEST(WeatheringResultFile, NodeLabelsAreIgnored) {
  // The result file labels its rows with node numbers (compartment + 1).
  ScratchDir dir;
  ShellState s(dir.path());
  s.DATAYEAROUT->NOLAYERS = 2;
  std::string text = "[Mass of minerals (kg)]\n[Layer ... Amorphite Otherite]\n";
  for (int k = 2; k <= 3; ++k) {
    text += " " + fmt_i(k, 2) + " ";
    for (int m = 1; m <= NRMINERALS; ++m) text += fmt_real(100.0 * k + m) + " ";
    text += "\n";
  }
  text += "[Cations still locked in minerals]\n[layer ... PedogenicSi (mol) \n";
  for (int k = 2; k <= 3; ++k) {
    text += " " + fmt_i(k, 2);
    for (int p = 1; p <= 10; ++p) text += " " + fmt_real(-10.0 * k - p);
    text += "\n";
  }
  write_text(dir / "WE000001.out", text);

  READOUTWE(s, "WE000001.out");

  const WEATHERINGREC& we = s.DATAYEAROUT->WE;
  EXPECT_EQ(we.MINPOOLS[1][1], 201);
  EXPECT_EQ(we.MINPOOLS[16][2], 316);
  EXPECT_EQ(we.GIBBSITEPOOL[1], -21);
  EXPECT_EQ(we.WE_NAPOOL[2], -35);
  EXPECT_EQ(we.WE_SIPEDOGENIC[2], -40);
  EXPECT_THROW(READOUTWE(s, "WE000002.out"), InOutError);
}

}  // namespace
}  // namespace kovalin
