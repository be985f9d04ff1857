#include "core/textio.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/numerics.h"

namespace kovalin {
namespace {

TEST(TextFormat, FixedFieldsArePascalLike) {
  struct Case { double x; int w, d; const char* out; };
  const Case cases[] = {
      {3.14159, 8, 3, "   3.142"},
      {-2.5, 6, 1, "  -2.5"},
      {123456.0, 4, 0, "123456"},   // wider when the value needs it
      {0.0, 5, 2, " 0.00"},
      {1e-9, 9, 4, "   0.0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_f(c.x, c.w, c.d), c.out) << c.x;
  EXPECT_EQ(fmt_i(42, 5), "   42");
  EXPECT_EQ(fmt_i(-7), "-7");
  EXPECT_EQ(fmt_i(123456, 3), "123456");
}

TEST(TextFormat, DefaultRealFormIs24Characters) {
  EXPECT_EQ(fmt_real(0.67), " 6.7000000000000004E-001");
  EXPECT_EQ(fmt_real(-1500.0), "-1.5000000000000000E+003");
  EXPECT_EQ(fmt_real(0.0), " 0.0000000000000000E+000");
  EXPECT_EQ(fmt_real(1e-300).size(), 24u);
  EXPECT_EQ(fmt_real(1e-300).substr(19), "E-300");
  EXPECT_EQ(fmt_e(12.5, 12), " 1.2500E+001");
}

TEST(Numerics, RoundingIsHalfToEven) {
  EXPECT_EQ(round_even(2.5), 2);
  EXPECT_EQ(round_even(3.5), 4);
  EXPECT_EQ(round_even(-2.5), -2);
  EXPECT_EQ(round_even(2.4999), 2);
}

TEST(Numerics, SinglePrecisionKeepsTheNearestFloat) {
  EXPECT_EQ(single(0.1), 0.100000001490116119384765625);  // nearest float to 0.1
  EXPECT_EQ(single(1.5), 1.5);                            // exact in float
  EXPECT_EQ(single(1.0 + 1e-9), 1.0);
  EXPECT_EQ(single(-3e38), -3e38f);
}

// A section starts after the first line, from the reader's position on,
// that contains the key; a key that no later line holds means the file is
// incomplete.
TEST(TextReader, SectionSearchFromTheCurrentLine) {
  TextReader r("title [b]\n[a] first\n1 2\n[b] second\n3\n", "s.txt");
  find_section(r, "[b]");
  EXPECT_EQ(r.line(), 2);
  find_section(r, "[b]");
  EXPECT_EQ(r.read_real(), 3);
  try {
    find_section(r, "[a]");
    FAIL() << "no [a] after line 4";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.message(), "File incomplete");
  }
  r.rewind();
  find_section(r, "[a]");
  EXPECT_EQ(r.read_real(), 1);
}

TEST(TextReader, ReadsNumbersAcrossBlanksAndLineEnds) {
  TextReader r("  1 2.5\r\n\n  -3e2 x\nlast line\n", "t.txt");
  EXPECT_EQ(r.read_int(), 1);
  EXPECT_DOUBLE_EQ(r.read_real(), 2.5);
  EXPECT_DOUBLE_EQ(r.read_real(), -300.0);
  EXPECT_EQ(r.line(), 3);
  r.readln();  // skips " x"
  EXPECT_EQ(r.read_line(), "last line");
  EXPECT_TRUE(r.seek_eof());
  EXPECT_EQ(r.line_count(), 4);
}

TEST(TextReader, ReadLineAfterNumberGivesRestOfLine) {
  TextReader r("5 comment here\nnext\n", "t.txt");
  EXPECT_EQ(r.read_int(), 5);
  EXPECT_EQ(r.read_line(), " comment here");
  EXPECT_EQ(r.read_line(), "next");
}

TEST(TextReader, ErrorsNameFileLineAndToken) {
  TextReader r("1\n2\nabc\n", "soil.txt");
  r.read_int();
  r.read_int();
  try {
    r.read_real();
    FAIL() << "no error";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.file(), "soil.txt");
    EXPECT_EQ(e.line(), 3);
    EXPECT_NE(std::string(e.what()).find("abc"), std::string::npos);
  }
  TextReader empty("", "e.txt");
  EXPECT_THROW(empty.read_real(), InOutError);
  TextReader frac("2.5", "f.txt");
  EXPECT_THROW(frac.read_int(), InOutError);
  TextReader whole("4.0", "f.txt");
  EXPECT_EQ(whole.read_int(), 4);
}

}  // namespace
}  // namespace kovalin
