#include "model/carbon/carbon_turnover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/errors.h"
#include "core/textio.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;

// RothC temperature modifier with the constants of this model.
double temp_mod(double T) { return 47.9 / (1 + std::exp(106 / (T + 18.3))); }
// Published clay dependence of the CO2/(BIO+HUM) ratio (scaled by 1.67).
double co2_ratio(double clay) { return 1.67 * (1.85 + 1.6 * std::exp(-0.0786 * clay)); }

// A profile of `n` compartments with a litter node, bare soil, no moisture
// deficit, constant temperature and roots everywhere.
std::unique_ptr<ProcessModel> make_pm(int n, double dlz, double tem) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = n + 2;
  pm->frame.DLZ = dlz;
  pm->chem.VOLUME = dlz;  // litres of a compartment under 1 m2
  pm->clock.YEAR = 2001;
  pm->sol.FERNO = 1;
  pm->carbon.MAXROOTCOMP = n;
  pm->carbon.ROTHC.THICKNESSLAYER = dlz;
  pm->carbon.ROTHC.DPM2RPM = 0.67;
  pm->carbon.ROTHC.FRECTOLITTER = 0.58;
  pm->carbon.ROTHC.FRENDOLITTER = 0.42;
  for (int k = 1; k <= pm->KK; ++k) {
    pm->heat.TEM[k] = tem;
    pm->water.TG[k] = 0.2;
    pm->soil.RHO[k] = 1.3;
  }
  return pm;
}

double total_carbon(const ROTHCREC& rc, int k) {
  return rc.DPMPOOL[k] + rc.RPMPOOL[k] + rc.BIOPOOL[k] + rc.HUMPOOL[k] + rc.IOMPOOL[k] +
         rc.CO2POOL[k];
}

// DPM and RPM receive nothing from the other pools: without input each
// decays as exp(-k a b c t) over t years.
TEST(CarbonTurnover, PlantPoolsDecayExponentiallyUnderConstantConditions) {
  const double T = 12.0;
  auto pm = make_pm(1, 100, T);
  pm->carbon.ROTHC.DPMPOOL[2] = 1.0;
  pm->carbon.ROTHC.RPMPOOL[2] = 5.0;
  pm->carbon.ROTHC.CLAYPERC[2] = 20;
  const int days = 200;
  for (int d = 0; d < days; ++d) ROTHC_DAILY(*pm, 6);
  const double years = days / 365.0;
  const double a = temp_mod(T);
  EXPECT_NEAR(pm->carbon.ROTHC.DPMPOOL[2], 1.0 * std::exp(-10 * a * years), 1e-12);
  EXPECT_NEAR(pm->carbon.ROTHC.RPMPOOL[2], 5.0 * std::exp(-0.3 * a * years), 1e-12);
}

// One day from a single pool: the loss is pool (1 - exp(-k a b c / 365)) and
// it reappears as BIO, HUM and CO2 in the published proportions.
TEST(CarbonTurnover, EachLossSplitsIntoBioHumAndCo2) {
  struct Case { int pool; double k; double clay; double tem; };
  const Case cases[] = {{1, 10, 0, 15}, {2, 0.3, 25, 8}, {3, 0.66, 45, 20}, {4, 0.005, 10, 25}};
  for (const Case& c : cases) {
    auto pm = make_pm(1, 100, c.tem);
    ROTHCREC& rc = pm->carbon.ROTHC;
    rc.CLAYPERC[2] = c.clay;
    PROFILE* pools[5] = {nullptr, &rc.DPMPOOL, &rc.RPMPOOL, &rc.BIOPOOL, &rc.HUMPOOL};
    (*pools[c.pool])[2] = 10.0;
    const double before = total_carbon(rc, 2);
    ROTHC_DAILY(*pm, 1);

    const double loss = 10.0 * (1 - std::exp(-c.k * temp_mod(c.tem) / 365));
    const double x = co2_ratio(c.clay);
    const double r = 23.0 / 27.0;
    const double bio_share = 1 / ((1 + x) * (1 + r));
    const double hum_share = r / ((1 + x) * (1 + r));
    double bio = loss * bio_share, hum = loss * hum_share;
    if (c.pool == 3) bio += 10.0 - loss;
    if (c.pool == 4) hum += 10.0 - loss;
    SCOPED_TRACE(c.pool);
    EXPECT_NEAR(rc.CO2POOL[2], loss * x / (1 + x), 1e-13);
    EXPECT_NEAR(rc.BIOPOOL[2], bio, 1e-13);
    EXPECT_NEAR(rc.HUMPOOL[2], hum, 1e-13);
    EXPECT_NEAR(total_carbon(rc, 2), before, 1e-12);
    EXPECT_NEAR(pm->carbon.DAILYCO2POOLINCREASE[2], loss * x / (1 + x), 1e-7);  // single precision
  }
}

TEST(CarbonTurnover, CarbonIsConservedOverAYearInEveryNode) {
  auto pm = make_pm(3, 50, 10);
  ROTHCREC& rc = pm->carbon.ROTHC;
  pm->carbon.MAXROOTCOMP = 2;  // compartment 3 lies below the roots
  for (int k = 1; k <= 4; ++k) {
    rc.DPMPOOL[k] = 0.3 * k;
    rc.RPMPOOL[k] = 1.1;
    rc.BIOPOOL[k] = 0.2;
    rc.HUMPOOL[k] = 8.0 / k;
    rc.IOMPOOL[k] = 1.5;
    rc.CLAYPERC[k] = k == 1 ? 0 : 15.0 * k;
  }
  PROFILE start{};
  for (int k = 1; k <= 4; ++k) start[k] = total_carbon(rc, k);
  for (int d = 1; d <= 365; ++d) ROTHC_DAILY(*pm, 1 + (d - 1) / 31 % 12);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(total_carbon(rc, k), start[k], 1e-12) << k;
  EXPECT_EQ(rc.IOMPOOL[2], 1.5);
  // Below the rooting zone nothing decomposes.
  EXPECT_EQ(rc.DPMPOOL[4], 0.3 * 4);
  EXPECT_EQ(rc.CO2POOL[4], 0.0);
  EXPECT_EQ(rc.X2[4], 0.0);
  EXPECT_GT(rc.CO2POOL[3], 0.0);
}

// X2 = a b c: the edge values of the temperature, moisture and cover
// modifiers. A layer of 230 mm without clay has a largest deficit of -20 mm.
TEST(CarbonTurnover, RateModifierEdgeValues) {
  struct Case { double tem; double deficit; double cover; double expected; };
  const double a10 = temp_mod(10);
  const Case cases[] = {
      {-25, 0, 0, 47.9 / (1 + std::exp(106 / 8.3))},  // below -10 counts as -10
      {-10, 0, 0, 47.9 / (1 + std::exp(106 / 8.3))},
      {10, 0, 0, a10},
      {10, -5, 0, a10},           // small deficit: no moisture limitation
      {10, -8.88, 0, a10},        // exactly 0.444 M: formula branch gives 1.0
      {10, -14.44, 0, a10 * 0.6}, // halfway in the formula branch
      {10, -20, 0, a10 * 0.2},    // at the largest deficit
      {10, -35, 0, a10 * 0.2},    // beyond it: the lower bound
      {10, 0, 0.5, a10 * 0.6},    // crop cover
  };
  for (const Case& c : cases) {
    auto pm = make_pm(1, 230, c.tem);
    pm->carbon.ROTHC.TOTALACCTSMD[5] = c.deficit;
    pm->plant.CRPCOV[1] = c.cover;
    ROTHC_DAILY(*pm, 5);
    EXPECT_NEAR(pm->carbon.ROTHC.X2[2], c.expected, 1e-12) << c.tem << " " << c.deficit << " " << c.cover;
    EXPECT_NEAR(pm->carbon.ROTHC.ACCTSMD[2], c.deficit, 1e-12);
    EXPECT_EQ(pm->carbon.ROTHC.ACCTSMD[1], 0.0);  // the litter has no deficit
  }
}

TEST(CarbonTurnover, MonthlyDeficitIsSharedByAirFilledPorosity) {
  auto pm = make_pm(3, 100, 10);
  pm->carbon.MAXROOTCOMP = 2;
  pm->water.TG[2] = 0.1;
  pm->water.TG[3] = 0.3;
  pm->carbon.ROTHC.TOTALACCTSMD[7] = -40;
  ROTHC_DAILY(*pm, 7);
  EXPECT_NEAR(pm->carbon.ROTHC.ACCTSMD[2], -10, 1e-12);
  EXPECT_NEAR(pm->carbon.ROTHC.ACCTSMD[3], -30, 1e-12);
  EXPECT_EQ(pm->carbon.ROTHC.ACCTSMD[4], 0.0);
  EXPECT_EQ(pm->carbon.ROTHC.RDEPTH[7], 200.0);
}

TEST(CarbonTurnover, ClayFreeLitterUsesTheLargestCo2Ratio) {
  auto pm = make_pm(1, 100, 20);
  pm->carbon.ROTHC.DPMPOOL[1] = 4.0;
  ROTHC_DAILY(*pm, 3);
  const ROTHCREC& rc = pm->carbon.ROTHC;
  const double lost = 4.0 - rc.DPMPOOL[1];
  EXPECT_NEAR(rc.CO2POOL[1] / (rc.BIOPOOL[1] + rc.HUMPOOL[1]), 5.7615, 1e-12);
  EXPECT_NEAR(rc.CO2POOL[1], lost * 5.7615 / 6.7615, 1e-14);
}

TEST(CarbonTurnover, ForcedModifiersActOnSoilNodesOnly) {
  auto pm = make_pm(1, 100, 15);
  pm->link.FORCED = true;
  pm->link.MINERALFACTORDPM = 2;
  pm->link.MINERALFACTORRPM = 3;
  pm->link.MINERALFACTORBIO = 0.5;
  pm->link.MINERALFACTORHUM = 4;
  ROTHCREC& rc = pm->carbon.ROTHC;
  rc.DPMPOOL[1] = rc.DPMPOOL[2] = 1.0;
  rc.RPMPOOL[2] = 1.0;
  ROTHC_DAILY(*pm, 1);
  const double a = temp_mod(15);
  EXPECT_NEAR(rc.DPMPOOL[1], std::exp(-10 * a / 365), 1e-14);
  EXPECT_NEAR(rc.DPMPOOL[2], std::exp(-2 * 10 * a / 365), 1e-14);
  EXPECT_NEAR(rc.RPMPOOL[2], std::exp(-3 * 0.3 * a / 365), 1e-14);
  // X3: pool-weighted modifier (of the pools after the day's input).
  EXPECT_NEAR(rc.X3[2], (2.0 * 1 + 3.0 * 1) / 2.0, 1e-14);
  EXPECT_EQ(rc.X3[1], 1.0);

  // All four active pools empty: X3 = 1.
  auto empty = make_pm(1, 100, 15);
  empty->link = pm->link;
  ROTHC_DAILY(*empty, 1);
  EXPECT_EQ(empty->carbon.ROTHC.X3[2], 1.0);

  // Switched off: the factors are ignored.
  auto off = make_pm(1, 100, 15);
  off->link = pm->link;
  off->link.FORCED = false;
  off->carbon.ROTHC.DPMPOOL[2] = 1.0;
  ROTHC_DAILY(*off, 1);
  EXPECT_NEAR(off->carbon.ROTHC.DPMPOOL[2], std::exp(-10 * a / 365), 1e-14);
}

TEST(CarbonTurnover, InputsEnterTheRightPools) {
  auto pm = make_pm(2, 100, 10);
  ROTHCREC& rc = pm->carbon.ROTHC;
  rc.PLANTRESIDUESIN[4][1] = 3.65;
  rc.PLANTRESIDUESIN[4][3] = 0.365;
  rc.MANUREIN[4][1] = 36.5;
  pm->carbon.MAXROOTCOMP = 0;  // nothing below the litter decomposes
  ROTHC_DAILY(*pm, 4);
  const double fD = 0.67 / 1.67;
  // Node 3: 12/365 of the month's input, split by DPM/RPM, no decay.
  EXPECT_NEAR(rc.DPMPOOL[3], 12.0 / 365 * fD * 0.365, 1e-15);
  EXPECT_NEAR(rc.RPMPOOL[3], 12.0 / 365 * (1 - fD) * 0.365, 1e-15);
  // Litter: plant + manure (49 % DPM, 49 % RPM, 2 % HUM), then one day of decay.
  const double total_in = 12.0 / 365 * (3.65 + 36.5);
  EXPECT_NEAR(total_carbon(rc, 1), total_in, 1e-12);
  EXPECT_GT(rc.HUMPOOL[1], 0.02 * 12.0 / 365 * 36.5 * 0.99);
}

// Plants' uptake returns to the pools (endo part to its node, ecto part to
// the litter) and comes back to solution as the pools decompose.
TEST(CarbonTurnover, ChemicalPoolsReturnUptakeAndReleaseIt) {
  auto pm = make_pm(2, 100, 18);
  pm->sol.DUSE[SP_K][2] = 2.0;
  pm->sol.DUSE[SP_CA][3] = 1.0;
  ROTHC_DAILY(*pm, 2);
  auto held = [&](int c, int k) {
    return pm->carbon.CHEMDPMPOOL[c][k] + pm->carbon.CHEMRPMPOOL[c][k] + pm->carbon.CHEMBIOPOOL[c][k] +
           pm->carbon.CHEMHUMPOOL[c][k];
  };
  // Everything taken up is either held or released (CHEMCO2POOL: today's release).
  double k_total = 0;
  for (int k = 1; k <= 3; ++k) k_total += held(SP_K, k) + pm->carbon.CHEMCO2POOL[SP_K][k];
  EXPECT_NEAR(k_total, 2.0, 1e-14);
  EXPECT_NEAR(held(SP_K, 2) + pm->carbon.CHEMCO2POOL[SP_K][2], 0.42 * 2.0, 1e-14);
  EXPECT_NEAR(held(SP_CA, 1) + pm->carbon.CHEMCO2POOL[SP_CA][1], 0.58 * 1.0, 1e-14);
  // The litter's release joins the pending surface application: the pool
  // (mmol per litre of a 100 mm compartment) times 100 litres per m2, in mol.
  EXPECT_GT(pm->carbon.CHEMCO2POOL[SP_CA][1], 0.0);
  EXPECT_NEAR(pm->sol.FER[1][SP_CA], pm->carbon.CHEMCO2POOL[SP_CA][1] * 100 / 1000, 1e-16);

  // Over many days without further uptake the release adds up to what decays.
  pm->sol.DUSE = {};
  double released = 0;
  const double held_before = held(SP_K, 2);
  for (int d = 0; d < 100; ++d) {
    ROTHC_DAILY(*pm, 2);
    released += pm->carbon.CHEMCO2POOL[SP_K][2];
  }
  EXPECT_NEAR(held(SP_K, 2) + released, held_before, 1e-13);
  EXPECT_GT(released, 0.0);
}

TEST(CarbonTurnover, RadiocarbonFollowsTheCarbon) {
  // Every pool at the same ratio q: the ratio is kept in every pool and the
  // respired carbon carries it.
  const double q = 0.9;
  auto pm = make_pm(1, 100, 15);
  pm->link.IYEAR = 5;
  pm->link.D14CVALUE = q;
  ROTHCREC& rc = pm->carbon.ROTHC;
  rc.DPMPOOL[2] = 1;
  rc.RPMPOOL[2] = 2;
  rc.BIOPOOL[2] = 0.5;
  rc.HUMPOOL[2] = 10;
  rc.DPMXPOOL[2] = q * 1;
  rc.RPMXPOOL[2] = q * 2;
  rc.BIOXPOOL[2] = q * 0.5;
  rc.HUMXPOOL[2] = q * 10;
  rc.PLANTRESIDUESIN[1][2] = 2.0;
  for (int d = 0; d < 30; ++d) ROTHC_DAILY(*pm, 1);
  EXPECT_NEAR(rc.DPMXPOOL[2] / rc.DPMPOOL[2], q, 1e-12);
  EXPECT_NEAR(rc.RPMXPOOL[2] / rc.RPMPOOL[2], q, 1e-12);
  EXPECT_NEAR(rc.BIOXPOOL[2] / rc.BIOPOOL[2], q, 1e-12);
  EXPECT_NEAR(rc.HUMXPOOL[2] / rc.HUMPOOL[2], q, 1e-12);
  EXPECT_NEAR(rc.CO2XPOOL[2] / rc.CO2POOL[2], q, 1e-12);

  // An empty pool lends the year's atmospheric ratio; in the first year
  // every pool does.
  auto first = make_pm(1, 100, 15);
  first->link.IYEAR = 1;
  first->link.D14CVALUE = 1.1;
  first->carbon.ROTHC.DPMPOOL[2] = 1;
  first->carbon.ROTHC.DPMXPOOL[2] = 0.5;  // ratio 0.5, ignored in the first year
  ROTHC_DAILY(*first, 1);
  const double lost = 1 - first->carbon.ROTHC.DPMPOOL[2];
  EXPECT_NEAR(first->carbon.ROTHC.DPMXPOOL[2], 0.5 - lost * 1.1, 1e-14);
  first->link.IYEAR = 2;
  const double x_before = first->carbon.ROTHC.DPMXPOOL[2], c_before = first->carbon.ROTHC.DPMPOOL[2];
  ROTHC_DAILY(*first, 1);
  const double lost2 = c_before - first->carbon.ROTHC.DPMPOOL[2];
  EXPECT_NEAR(first->carbon.ROTHC.DPMXPOOL[2], x_before - lost2 * x_before / c_before, 1e-14);
}

TEST(CarbonTurnover, ClassifyMonth) {
  auto pm = std::make_unique<ProcessModel>();
  struct Case { int year; double day; int month; };
  // The smallest month whose last day is not before the day given.
  const Case cases[] = {{2001, 1, 1},      {2001, 31, 1},    {2001, 31.5, 2},  {2001, 32, 2},
                        {2001, 59, 2},     {2001, 59.5, 3},  {2001, 60, 3},    {2000, 60, 2},
                        {2000, 60.5, 3},   {2001, 365, 12},  {2000, 366, 12},  {2001, 366, 1},
                        {2001, 365.5, 1},  {2000, 335.5, 12}, {2000, 336, 12}, {2001, 334, 11},
                        {2001, 334.25, 12}};
  for (const Case& c : cases) {
    pm->clock.YEAR = c.year;
    EXPECT_EQ(CLASSIFYMONTH(*pm, c.day), c.month) << c.year << " " << c.day;
  }
}

// The year's carbon-turnover file of tests/data/carbon (three compartments
// of 115 mm): pools, vegetation, monthly inputs and the water balance.
TEST(CarbonTurnover, InitReadsTheYearFile) {
  ScratchDir dir("rothc-init");
  std::filesystem::copy_file(test::test_data("carbon/RC000001"), dir / "RC000001");
  auto pm = std::make_unique<ProcessModel>();
  auto in = std::make_unique<DATAREC>();
  pm->link.dir = dir.path();
  pm->link.DATAYEARIN = in.get();
  pm->link.PCO2ATM = 0.0004;
  pm->KK = 5;
  pm->frame.DLZ = 115;
  pm->clock.YEAR = 2001;
  pm->plant.NCROP = 2;
  pm->plant.RDF[2] = 0.5;
  pm->plant.RDF[3] = 0.3;
  pm->plant.RDF[4] = 0.2;
  for (int k = 1; k <= 5; ++k) pm->chem.PCO2[k] = k == 3 ? 0.01 : 0.0001;
  for (int w = 1; w <= 53; ++w) pm->plant.PAN[w] = 7;  // 1 mm per day
  // Start times in days since the year began: 31.0 is the first moment of
  // 1 February, 59.5 midday of 1 March.
  pm->water.NIRRIG = 4;
  pm->water.AIRRBG[1] = 9.5;
  pm->water.IRRIGA[1] = 50;
  pm->water.AIRRBG[2] = 44;
  pm->water.IRRIGA[2] = 20;
  pm->water.AIRRBG[3] = 31.0;
  pm->water.IRRIGA[3] = 5;
  pm->water.AIRRBG[4] = 59.5;
  pm->water.IRRIGA[4] = 7;
  // Start state: carbon pools that the file overrides, radiocarbon that it does not.
  in->ROTHC.DPMPOOL[1] = 99;
  in->ROTHC.ECTORPMPOOL = 99;
  in->ROTHC.HUMXPOOL[2] = 13.5;
  in->ROTHC.ECTODPMXPOOL = 0.45;
  in->ROTHC.ACCTSMD[2] = -40;  // handed back by the previous year: carried into January

  ROTHC_INIT(*pm, "RC000001");
  const ROTHCREC& rc = pm->carbon.ROTHC;
  EXPECT_EQ(rc.VEGETATIE, "grassscrub");
  EXPECT_EQ(rc.PLANTRESSUM, 3.65);
  EXPECT_EQ(rc.MANURESUM, 0.73);
  EXPECT_EQ(rc.DPM2RPM, 0.67);
  EXPECT_EQ(rc.FRECTOLITTER, 0.58);
  EXPECT_EQ(pm->weathering.RELCA, 0.271);
  EXPECT_EQ(pm->weathering.RELK, 0.56);
  // Litter row into node 1, compartment j into node j+1.
  EXPECT_EQ(rc.DPMPOOL[1], 0.5);
  EXPECT_EQ(rc.RPMPOOL[1], 1.0);
  EXPECT_EQ(rc.DPMPOOL[2], 0.1);
  EXPECT_EQ(rc.HUMPOOL[2], 20.0);
  EXPECT_EQ(rc.IOMPOOL[4], 1.5);
  EXPECT_EQ(rc.ACCTSMD[2], -3.5);
  EXPECT_EQ(pm->carbon.CHEMDPMPOOL[SP_CA][1], 2.0);
  EXPECT_EQ(pm->carbon.CHEMRPMPOOL[SP_CA][2], 1.5);
  EXPECT_EQ(pm->carbon.CHEMBIOPOOL[SP_DOC][2], 0.25);
  EXPECT_EQ(rc.HUMXPOOL[3], 13.5);
  EXPECT_EQ(rc.DPMXPOOL[1], 0.45);
  EXPECT_EQ(rc.PCO2[3], 0.01);
  EXPECT_EQ(rc.PCO2[2], 0.0004);
  // Monthly inputs.
  EXPECT_NEAR(rc.PLANTRESIDUESIN[10][1], 0.58 * 3.65 * 0.25, 1e-15);
  EXPECT_NEAR(rc.PLANTRESIDUESIN[10][3], 0.42 * 3.65 * 0.3 * 0.25, 1e-15);
  EXPECT_EQ(rc.PLANTRESIDUESIN[1][2], 0.0);
  EXPECT_NEAR(rc.MANUREIN[3][1], 0.73, 1e-15);
  EXPECT_EQ(rc.MANUREIN[3][2], 0.0);
  // Roots down to compartment 3.
  EXPECT_EQ(pm->carbon.MAXROOTCOMP, 3);
  EXPECT_NEAR(pm->plant.RDEP[2], 2 * 115.0 / 1300, 1e-15);
  // Clay-free compartments of 115 mm: -10 mm each.
  EXPECT_NEAR(rc.TOTALMAXTSMD, -30, 1e-12);
  // 365 days of 1 mm pan evaporation fall on the month lengths.
  const int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_NEAR(rc.EVAPOPAN[m], days[m], 1e-12) << m;
  // Rain on the first of a month falls in that month.
  EXPECT_EQ(rc.RAINFALL[1], 50.0);
  EXPECT_EQ(rc.RAINFALL[2], 25.0);
  EXPECT_EQ(rc.RAINFALL[3], 7.0);
  EXPECT_NEAR(rc.TOTALACCTSMD[1], -21, 1e-12);   // -40 carried + 50 - 31
  EXPECT_NEAR(rc.TOTALACCTSMD[2], -3, 1e-12);    // 25 - 28
  EXPECT_NEAR(rc.TOTALACCTSMD[3], -24, 1e-12);   // 7 - 31
  EXPECT_NEAR(rc.TOTALACCTSMD[5], -30, 1e-12);   // -31, bounded by the largest deficit
}

TEST(CarbonTurnover, InitFailsOnAMissingSection) {
  ScratchDir dir("rothc-bad");
  std::string text = test::slurp(test::test_data("carbon/RC000001"));
  text.replace(text.find("[monthly inputs]"), 16, "[monthly]");
  test::write_text(dir / "RC000002", text);
  auto pm = std::make_unique<ProcessModel>();
  pm->link.dir = dir.path();
  pm->KK = 5;
  pm->frame.DLZ = 115;
  EXPECT_THROW(ROTHC_INIT(*pm, "RC000002"), InOutError);
  EXPECT_THROW(ROTHC_INIT(*pm, "RC999999"), InOutError);
}

// The result file: a header of two lines, then one row per node from the
// litter (labelled 0) down, in fixed fields.
TEST(CarbonTurnover, ExitWritesTheResultFile) {
  ScratchDir dir("rothc-exit");
  auto pm = make_pm(2, 50, 10);
  pm->link.dir = dir.path();
  pm->link.PCO2ATM = 0.0003;
  pm->carbon.RCNAME = "RC000007";
  ROTHCREC& rc = pm->carbon.ROTHC;
  rc.DPMPOOL[1] = 0.123456789012345;
  rc.CO2POOL[3] = 12.5;
  rc.ACCTSMD[2] = -3.456;
  pm->chem.PCO2[1] = 0.0003;
  pm->chem.PCO2[2] = 0.0123;
  pm->carbon.CHEMCO2POOL[SP_DOC][3] = -1.5;
  pm->carbon.CHEMDPMPOOL[SP_CA][1] = 7;
  ROTHC_EXIT(*pm);
  EXPECT_EQ(rc.PCO2[1], 0.0003);

  const auto lines = split_lines(test::slurp(dir / "RC000007.out"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "[profile data]");
  EXPECT_EQ(lines[1],
            "[layer       DPMpool         RPMpool         BIOpool         HUMpool         IOMpool"
            "         CO2pool         accTSMD]        Chemical pools DPM-RPM-BIO-HUM-IOM-CO2 "
            "repeated for ca\tmg\tna\tk\tcl\tso4\thco3\tco3\tbalion H OH Al Org HOrg H2Org DOC");
  // 3 + 3 + 6 x 16 + 7 + 1 + 15 + 96 x 25 + 1 characters: the chemical
  // pools in the 24-character full-precision form, each after a blank.
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(lines[i].size(), 3u + 3 + 96 + 8 + 15 + 96 * 25 + 1);
  EXPECT_EQ(lines[2].substr(0, 22), "  0    0.123456789012 ");
  EXPECT_EQ(lines[3].substr(0, 6), "  1   ");
  EXPECT_EQ(lines[3].substr(102, 8), "  -3.46 ");
  EXPECT_EQ(lines[3].substr(110, 15), " 0.012300000000");
  EXPECT_EQ(lines[2].substr(125, 25), "  7.0000000000000000E+000");

  // Every row reads back in free format: label, 6 pools, deficit, pCO2, 96 chemicals.
  TextReader r(test::slurp(dir / "RC000007.out"), "RC000007.out");
  r.readln();
  r.readln();
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(r.read_int(), k - 1);
    double v[8];
    for (double& x : v) x = r.read_real();
    EXPECT_NEAR(v[5], rc.CO2POOL[k], 1e-12);
    EXPECT_NEAR(v[7], pm->chem.PCO2[k], 1e-12);
    for (int c = 1; c <= 16; ++c)
      for (int p = 1; p <= 6; ++p) {
        const double x = r.read_real();
        if (c == SP_DOC && p == 6 && k == 3) { EXPECT_EQ(x, -1.5); }
      }
    EXPECT_EQ(r.read_line(), " ");  // the row ends in one blank
  }
}

}  // namespace
}  // namespace kovalin
