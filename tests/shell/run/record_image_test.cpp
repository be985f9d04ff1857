// The binary record image: the published anchors of its layout, byte order,
// a field-by-field round trip and the rejection of broken images.
#include "shell/run/record_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/errors.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

TEST(RecordImage, LayoutAnchorsAndSize) {
  struct Anchor { const char* field; std::size_t offset; };
  const Anchor anchors[] = {
      {"SLOPE", 368},      {"CLAY", 400},         {"KNAMES", 134528}, {"KVALUES", 135952},
      {"TBLOCK", 718152},  {"ROTHCGEN", 738640},  {"ROTHC", 739672},  {"WEGEN", 829384},
      {"WE", 830280},      {"FIRSTYEAR", 872296}, {"VGNMEASURED", 872297},
  };
  for (const auto& a : anchors) EXPECT_EQ(record_image_offset(a.field), a.offset) << a.field;
  DATAREC d;
  d.NOLAYERS = 10;
  EXPECT_EQ(encode_record_image(d).size(), DATARECGROOTTE);
  EXPECT_EQ(DATARECGROOTTE, 872504u);
}

// Each field and array follows the previous one at its own alignment: from
// KVALUES on, 33 x 2 + 33 + 33 x 51 + 25 reals and 202 integers come before
// the solution amounts.
TEST(RecordImage, SolutionAmountsFollowTheExchangeTables) {
  const std::size_t after = record_image_offset("KVALUES") + 8 * (33 * 2 + 33 + 33 * 51 + 25) + 4 * 202;
  EXPECT_EQ(record_image_offset("SEA"), after);
}

TEST(RecordImage, NumbersAreLittleEndianAtTheirOffsets) {
  DATAREC d;
  d.NOLAYERS = 0x25;
  d.SLOPE = 1.5;  // 0x3FF8000000000000
  d.CLAY[1] = -2.0;  // 0xC000000000000000
  d.FIRSTYEAR = true;
  const std::string img = encode_record_image(d);
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(img[k]); };
  const std::size_t nolayers = 4 * 4;  // fifth integer
  EXPECT_EQ(byte(nolayers), 0x25);
  EXPECT_EQ(byte(nolayers + 1), 0);
  EXPECT_EQ(byte(368 + 6), 0xF8);
  EXPECT_EQ(byte(368 + 7), 0x3F);
  EXPECT_EQ(byte(400 + 7), 0xC0);
  EXPECT_EQ(byte(872296), 1);
}

// A record with a value in every group, strings at full capacity, the
// litter element of the carbon-pool species and awkward reals survives
// writing and reading, field by field.
TEST(RecordImage, RoundTripKeepsEveryField) {
  test::ScratchDir dir;
  auto d = std::make_unique<DATAREC>();
  d->IDATE = 2; d->NOLAYERS = 200; d->NCROP = 5; d->ICULT = 10; d->IFR = 366; d->NIRRIG = 366;
  d->NWEEK = 53; d->NPRINT = 5; d->PRIOR = -7;
  d->DELM = 0.1; d->PDEPTH = 2000; d->DLZ = 10; d->LATITUDE = -0.0;
  d->WATERTABLEDEPTH = std::numeric_limits<double>::denorm_min();
  d->SLOPE = std::numeric_limits<double>::max();
  for (int i = 1; i <= MAXLAYERS; ++i) {
    d->CLAY[i] = i * 0.125; d->MM21[i] = -i; d->MODRET[i] = i % 7;
    d->VGNMEASURED[i] = i % 3 == 0; d->WE.MINPOOLS[16][i] = 1e-300 * i;
    d->ROTHC.MANUREIN[12][i] = i; d->ROTHC.CO2XPOOL[i] = 3 * i;
  }
  for (int k = 1; k <= MAXCHEM; ++k) {
    d->SEA[k][MAXLAYERS] = k; d->CHEMCO2POOL[k][0] = 100 + k; d->AXSE_CLAY[k][1] = -k;
    d->FER[k][366] = k + 0.5; d->ARSE[k][1] = k * 1e6; d->CMINER[k] = k;
  }
  for (int b = 1; b <= MAXK; ++b) {
    d->KNAMES[b] = std::string(KNAMES_CAPACITY, static_cast<char>('A' + b % 26));
    d->KVALUES[b] = {0, -b * 1.0, b * 2.0};
    d->KVALUETABLE[b][0] = b; d->KVALUETABLE[b][50] = -b;
  }
  d->KNAMES[7] = "logK calcite";
  for (int c = 1; c <= MAXNOCROPS; ++c) { d->DAYHAR[c] = 300 + c; d->PANFAC[c] = 0.7; }
  d->DCULT[10] = 99; d->CULTDEP[10] = 250; d->PRTIME[5] = 365; d->FRAC1PRINT[5] = 0.5;
  d->AIRRBG[366] = 366; d->FRAC1[366] = 0.25; d->DFER[1] = 1; d->INCOR[366] = 2;
  d->PAN[53] = 12.5; d->AMP[1] = 8;
  d->TBLOCK[1] = std::string(TBLOCK_CAPACITY, 'x');
  d->TBLOCK[133] = "last explanatory line";
  d->ROTHCGEN.GENPOOLPERCS[5] = 4; d->ROTHCGEN.GENAGRIMAN[12] = 33;
  d->ROTHC.VEGETATIE = "coniferouswood";
  d->ROTHC.ECTOIOMXPOOL = 0.75;
  d->WEGEN.MINDISPAR[6][16] = -999;
  for (int m = 1; m <= NRMINERALS; ++m) d->WEGEN.MINNAMES[m] = MINERAL_NAMES[m];
  d->FIRSTYEAR = true;

  write_record_file(dir / "continue.rec", *d);
  auto back = std::make_unique<DATAREC>();
  read_record_file(dir / "continue.rec", *back);
  EXPECT_TRUE(*back == *d);
  EXPECT_EQ(back->KNAMES[7], "logK calcite");
  EXPECT_EQ(back->WEGEN.MINNAMES[12], "Montmorillonite");
  EXPECT_TRUE(std::signbit(back->LATITUDE));
  EXPECT_EQ(back->WATERTABLEDEPTH, std::numeric_limits<double>::denorm_min());
}

TEST(RecordImage, TextsLongerThanTheirCapacityAreCut) {
  DATAREC d;
  d.NOLAYERS = 1;
  d.ROTHC.VEGETATIE = "deciduouswood and more";
  d.TBLOCK[2] = std::string(200, 'y');
  DATAREC back;
  decode_record_image(encode_record_image(d), back, "t.rec");
  EXPECT_EQ(back.ROTHC.VEGETATIE, "deciduouswood a");
  EXPECT_EQ(back.TBLOCK[2], std::string(TBLOCK_CAPACITY, 'y'));
}

TEST(RecordImage, BrokenImagesAreRejectedWithoutTouchingTheRecord) {
  DATAREC good;
  good.NOLAYERS = 20;
  good.NCROP = 1;
  const std::string img = encode_record_image(good);
  auto patched = [&](std::size_t at, unsigned char v) {
    std::string s = img;
    s[at] = static_cast<char>(v);
    return s;
  };
  struct Case { std::string image; const char* says; };
  const Case cases[] = {
      {img.substr(0, img.size() - 1), "872503 bytes instead of 872504"},
      {img + "x", "872505 bytes"},
      {std::string(), "0 bytes"},
      {patched(16, 0xCB), "NOLAYERS = 203 outside 1..202"},
      {patched(16 + 3, 0x80), "NOLAYERS"},            // negative
      {patched(4 * 21, 6), "NCROP = 6 outside 0..5"},
      {patched(record_image_offset("KNAMES"), 43), "length 43"},
      {patched(record_image_offset("TBLOCK") + 154, 200), "capacity 153"},
      {patched(record_image_offset("FIRSTYEAR"), 2), "boolean"},
  };
  for (const auto& c : cases) {
    DATAREC target;
    target.NOLAYERS = 5;
    try {
      decode_record_image(c.image, target, "continue2.rec");
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const InOutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(e.file(), "continue2.rec");
    }
    EXPECT_EQ(target.NOLAYERS, 5);
  }
}

}  // namespace
}  // namespace kovalin
