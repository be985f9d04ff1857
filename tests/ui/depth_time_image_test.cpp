// The depth-time panel drawn without a window: grey levels, the legend bar,
// rows above the surface, cells of many years, and the variable table.
#include <QTest>

#include <cmath>

#include "ui/depth_time_image.h"
#include "ui/screen_variables.h"

using namespace kovalin;

namespace {

int grey_at(const QImage& img, QPoint p) {
  const QColor c = img.pixelColor(p);
  if (c.red() != c.green() || c.green() != c.blue()) return -1;
  return c.red();
}

}  // namespace

class DepthTimeImageTest : public QObject {
  Q_OBJECT

 private slots:
  // High values dark, low values light; outside the range limited to it;
  // never 0 (the darkest level is 1).
  void greyLevels() {
    struct Case {
      double v, lo, hi;
      int grey;
    };
    const Case cases[] = {{0, 0, 100, 255},   {100, 0, 100, 1},  {50, 0, 100, 128},
                          {-5, 0, 100, 255},  {250, 0, 100, 1},  {6.5, 3, 10, 128},
                          {-50, -100, 0, 128}, {0.25, 0, 0.5, 128}, {0.1, 0, 0.5, 204}};
    for (const Case& c : cases) QCOMPARE(grey_level(c.v, c.lo, c.hi), c.grey);
  }

  // The legend runs from white at the bottom to black at the top.
  void legendBar() {
    DepthTimePanel p;
    p.start(QStringLiteral("pH    (-log mol per l)"), {10, 20, 50});
    const QImage& img = p.image();
    QCOMPARE(grey_at(img, {215, 220 - 190}), 0);
    QCOMPARE(grey_at(img, {215, 220 - 31}), legend_grey_level(31));
    QCOMPARE(legend_grey_level(31), 253);
    QCOMPARE(grey_at(img, {215, 220 - 110}), legend_grey_level(110));
    // The frame is black, the field white before the first year.
    QCOMPARE(grey_at(img, {9, 100}), 0);
    QCOMPARE(grey_at(img, {100, 100}), 255);
    QCOMPARE(img.size(), QSize(PANEL_WIDTH, PANEL_HEIGHT));
  }

  // Each year's column shades every compartment; a profile thinner than
  // the largest one shows light blue above its surface.
  void yearColumns() {
    DepthTimePanel p;
    const int years = 4, rows = 10;
    p.start(QStringLiteral("Clay (mass% fine earth)"), {years, rows, 50});
    p.set_range(0, 40);
    std::vector<double> full(rows), eroded(rows - 3);
    for (int j = 0; j < rows; ++j) full[static_cast<size_t>(j)] = 4.0 * j;
    for (int j = 0; j < rows - 3; ++j) eroded[static_cast<size_t>(j)] = 40.0;
    p.draw_year(1, rows, full);
    p.draw_year(3, rows - 3, eroded);
    for (int j = 1; j <= rows; ++j) {
      const QRect c1 = p.cell(1, j);
      QCOMPARE(grey_at(p.image(), c1.center()), grey_level(4.0 * (j - 1), 0, 40));
      const QColor c3 = p.image().pixelColor(p.cell(3, j).center());
      if (j <= 3) QCOMPARE(c3, above_surface_colour());
      else QCOMPARE(grey_at(p.image(), p.cell(3, j).center()), 1);
      // Year 2 was not drawn: still white.
      QCOMPARE(grey_at(p.image(), p.cell(2, j).center()), 255);
    }
    // Columns tile the field: year 1 starts at x 10, year 4 ends at x 210.
    QCOMPARE(p.cell(1, 1).left(), 10);
    QCOMPARE(p.cell(4, 1).right() + 1, 210);
    QCOMPARE(p.cell(1, 1).top(), 11);
    QCOMPARE(p.cell(1, rows).bottom() + 1, 210);
  }

  // With thousands of years a year is narrower than a pixel; every year
  // still covers a pixel column, shared with its neighbours.
  void manyYears() {
    DepthTimePanel p;
    p.start(QStringLiteral("x"), {15000, 5, 50});
    for (int y : {1, 2, 7500, 15000}) {
      const QRect c = p.cell(y, 1);
      QCOMPARE(c.width(), 1);
      QVERIFY(c.left() >= 10 && c.right() < 211);
    }
    QCOMPARE(p.cell(1, 1).left(), p.cell(2, 1).left());
  }

  void rangeTexts() {
    QCOMPARE(range_text(0.5), QStringLiteral("0.50"));
    QCOMPARE(range_text(0.02), QStringLiteral("0.02"));
    QCOMPARE(range_text(1), QStringLiteral("1"));
    QCOMPARE(range_text(500), QStringLiteral("500"));
    QCOMPARE(range_text(-20), QStringLiteral("-20"));
  }

  // The variable table: 88 names, the first and last fixed, units text from
  // the first "(", default ranges by number.
  void variableTable() {
    const auto& n = screen_variable_names();
    QCOMPARE(QString::fromStdString(n[1]), QStringLiteral("Alkalinity (mmol- per l)"));
    QCOMPARE(QString::fromStdString(n[88]), QStringLiteral("Pedogenic-Si (mol per m2)"));
    QCOMPARE(QString::fromStdString(n[72]).back(), QChar(' '));
    for (int k = 1; k <= NSCREENVARIABLES; ++k) {
      QVERIFY(!n[k].empty());
      QCOMPARE(screen_variable_number(n[k]), k);
    }
    QCOMPARE(QString::fromStdString(units_text(n[46])), QStringLiteral("(ppt)"));
    QCOMPARE(QString::fromStdString(blank_free_name(n[8])), QStringLiteral("Diss.Ca+Mg+Na+K(mmol+perl)"));
    struct R {
      int k;
      double lo, hi;
    };
    const R ranges[] = {{1, 0, 100}, {3, 0, 50}, {13, -20, 20}, {22, 3, 10}, {23, -100, 0},
                        {28, 0.5, 2}, {33, 0.1, 0.6}, {36, -5, 25}, {42, 0, 0.02}, {55, 0, 2},
                        {65, 0, 700}, {72, 0, 150}, {83, 0, 75}, {87, 0, 100}};
    for (const R& r : ranges) {
      QCOMPARE(default_range(r.k).min, r.lo);
      QCOMPARE(default_range(r.k).max, r.hi);
    }
  }

  // Values computed from the record: the fine-earth texture without the
  // organic matter, and the calcite mass fraction.
  void computedValues() {
    auto d = std::make_unique<DATAREC>();
    d->NOLAYERS = 1;
    d->DLZ = 50;
    d->CLAY[1] = 20;
    d->SILT[1] = 60;
    d->OC[1] = 10;  // 17 % organic matter
    d->RHO[1] = 1.2;
    d->CALCITEA[1] = 6;  // per 60 of soil mass
    ScreenSource s;
    s.out = d.get();
    const double t = 20 + 60 + (100 - 17 - 60 - 20);
    QCOMPARE(screen_value(s, 29, 1), 100 * 20 / t);
    QCOMPARE(screen_value(s, 31, 1), 100 * 3 / t);
    QCOMPARE(screen_value(s, 4, 1), 0.1);
    // An index without its source is not a number, never a silent 0.
    QVERIFY(std::isnan(screen_value(s, 48, 1)));
    QVERIFY(std::isnan(screen_value(s, 89, 1)));
  }
};

QTEST_MAIN(DepthTimeImageTest)
#include "depth_time_image_test.moc"
