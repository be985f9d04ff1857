// kovalin-run --png: the depth-time image of the calcite content after ten
// years of the loess example shows the decalcification front: the top of the
// profile light (least calcite) over dark calcareous loess, the front deeper
// in the last year than in the first.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include "app/depth_time_png.h"
#include "integration/run_program.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;

// First row from the top whose cell in year `year` is darker than mid-grey.
int front_row(const QImage& img, const TimeDepthTable& t, int year) {
  for (int r = 1; r <= t.rows; ++r)
    if (qGray(img.pixel(png_cell(t, year, r).center())) < 128) return r;
  return t.rows + 1;
}

TEST(DepthTimePng, TenYearsOfTheLoessExampleShowTheCalciteFront) {
  ScratchDir dir("pngrun"), logs("pnglogs");
  fs::copy(test::example_dir("loess"), dir.path(), fs::copy_options::recursive);
  const test::RunResult r = test::run_program(
      {"--years", "10", "--quiet", "--png", "Calcite (mass fraction)", dir.path().string()}, logs.path());
  ASSERT_EQ(r.status, 0) << r.err;
  QImage img;
  ASSERT_TRUE(img.load(QString::fromStdString((dir / "Calcite(massfraction).png").string()), "PNG"));
  const PngLayout l;
  EXPECT_EQ(img.width(), l.width);
  EXPECT_EQ(img.height(), l.height);
  const TimeDepthTable t = read_time_depth_file(dir / "Calcite(massfraction).tdd");
  ASSERT_EQ(t.lines.size(), 10u);
  ASSERT_EQ(t.rows, 80);

  auto grey = [&](int year, int row) { return qGray(img.pixel(png_cell(t, year, row).center())); };
  // The loess holds 12 % calcite (examples/loess/README.md); the leached top
  // is the lightest cell, the unleached parent material below dark.
  EXPECT_GT(grey(10, 1), 230);
  EXPECT_LT(grey(10, 80), 60);
  EXPECT_LT(grey(1, 1), grey(10, 1));
  const int first = front_row(img, t, 1), last = front_row(img, t, 10);
  EXPECT_GT(last, 1);
  EXPECT_LT(last, 40) << "the front stays in the upper half of the profile after ten years";
  EXPECT_GE(last, first);
  // The calcite values behind the image: the top lost calcite, depth kept it.
  EXPECT_LT(t.lines[9][0], t.lines[9][79]);

  // Grey scale bar: the highest value (dark) at the top.
  const int bx = l.width - l.right + 30 + 15;
  EXPECT_LT(qGray(img.pixel(bx, l.top + 2)), 20);
  EXPECT_GT(qGray(img.pixel(bx, l.height - l.bottom - 3)), 235);
}

}  // namespace
}  // namespace kovalin
