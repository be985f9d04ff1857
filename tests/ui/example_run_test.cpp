// The window runs the example scenario for two years on its worker thread:
// the window keeps answering while the years run, the progress of the year
// arrives every 30 simulated days, and each panel shows the grey levels of
// the end-of-year values. With KOVALIN_SCREENSHOT set, the window is saved
// to that file after the run (the README's picture).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"
#include "ui/dump_viewer.h"
#include "ui/main_window.h"
#include "ui/numeric_locale.h"
#include "ui/screen_variables.h"

namespace fs = std::filesystem;
using namespace kovalin;

class ExampleRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { use_c_numeric_locale(); }

  // "Abort after current year" is read at the start of every year: ticked
  // before the first year, the run stops before simulating one, leaves the
  // continuation files and the dump, and the window closes with a message.
  void abortBeforeTheFirstYear() {
    test::ScratchDir dir("ui-abort");
    for (const auto& e : fs::directory_iterator(test::example_dir("loess")))
      fs::copy(e.path(), dir / e.path().filename().string());
    MainWindow w(dir.path());
    QStringList messages;
    w.show_message = [&](const QString& t) { messages << t; };
    w.show();
    w.FORMACTIVATE();
    w.findChild<QSpinBox*>(QStringLiteral("spndtMultipleYears"))->setValue(3);
    w.findChild<QCheckBox*>(QStringLiteral("chckbxAbortNOW"))->setChecked(true);
    QSignalSpy finished(&w, &MainWindow::runFinished);
    w.findChild<QPushButton*>(QStringLiteral("bttnRun"))->click();
    QVERIFY(finished.wait(120 * 1000));
    QVERIFY(!w.outcome().ok);
    QVERIFY(w.outcome().aborted);
    QCOMPARE(w.outcome().years_done, 0);
    for (const char* f : {"LC2BCont.", "RC2BCont.", "WE2BCont.", "dump.txt"})
      QVERIFY2(fs::exists(dir / f), f);
    QVERIFY(!w.isVisible());
    QVERIFY(messages.size() >= 2);
    QVERIFY(messages.front().contains(QStringLiteral("Program aborted by user!")));
    QVERIFY(messages.back().contains(QStringLiteral("A memory dump exists.")));

    // The dump viewer shows the 173 quantities of every compartment; the
    // initial record holds the profile as read.
    DumpViewer viewer(dir.path());
    QVERIFY2(viewer.load(), qPrintable(viewer.error()));
    const int layers = w.state().DATAINIT->NOLAYERS;
    QCOMPARE(viewer.grid()->rowCount(), 173);
    QCOMPARE(viewer.grid()->columnCount(), layers);
    QCOMPARE(viewer.grid()->verticalHeaderItem(0)->text(),
             QStringLiteral("Clay percentage (from c+s+s+om)"));
    QVERIFY(viewer.windowTitle().startsWith(QStringLiteral("Contents of variables at time of crash: ")));
    viewer.show_record(0);
    for (int i : {1, layers}) {
      const double clay = viewer.grid()->item(0, i - 1)->text().toDouble();
      QVERIFY(std::abs(clay - w.state().DATAINIT->CLAY[i]) <= 1e-6 * std::abs(clay));
    }
  }

  void runsTwoYearsAndDrawsThePanels() {
    test::ScratchDir dir("ui-run");
    for (const auto& e : fs::directory_iterator(test::example_dir("loess")))
      fs::copy(e.path(), dir / e.path().filename().string());
    MainWindow w(dir.path());
    QStringList messages;
    w.show_message = [&](const QString& t) { messages << t; };
    w.resize(1180, 820);
    w.show();
    w.FORMACTIVATE();
    QVERIFY(w.batch_mode());
    const int years = 2;
    w.findChild<QSpinBox*>(QStringLiteral("spndtMultipleYears"))->setValue(years);
    // The last panel shows a weathering index instead of the pH.
    auto* list = w.findChild<QListWidget*>(QStringLiteral("lstbxScreenVariables"));
    list->item(5)->setSelected(true);
    w.findChild<QPushButton*>(QStringLiteral("btbttnRemove1"))->click();
    auto* combo = w.findChild<QComboBox*>(QStringLiteral("cmbbxScreenVariables"));
    combo->setCurrentIndex(combo->findText(QStringLiteral("CIA (% Corvane+Feldro 1982)")));
    w.findChild<QPushButton*>(QStringLiteral("btbttnSelect1"))->click();
    QCOMPARE(list->count(), 6);
    auto* day_bar = w.findChild<QProgressBar*>(QStringLiteral("ggProgressCurrentYear"));
    std::vector<int> days_seen;
    connect(day_bar, &QProgressBar::valueChanged, this, [&](int d) { days_seen.push_back(d); });

    // The event loop must keep running during the run: a timer of 50 ms
    // measures the longest gap between its ticks.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest_gap = 0;
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
      const qint64 now = clock.elapsed();
      longest_gap = std::max(longest_gap, now - last);
      last = now;
      ++ticks;
    });
    timer.start(50);

    QSignalSpy finished(&w, &MainWindow::runFinished);
    w.findChild<QPushButton*>(QStringLiteral("bttnRun"))->click();
    QVERIFY(w.running());
    QVERIFY(w.findChild<QCheckBox*>(QStringLiteral("chckbxAbortNOW"))->isVisible());
    QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("bttnRun"))->isEnabled());
    QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("btbttnOpenDefaultPercol"))->isEnabled());
    // The window cannot be closed during the run.
    w.close();
    QVERIFY(w.isVisible());
    last = clock.elapsed();
    QVERIFY(finished.wait(1700 * 1000));
    timer.stop();
    QVERIFY2(w.outcome().ok, w.outcome().detail.c_str());
    QVERIFY(!w.running());
    // Responsive: ticks all through the run, never a gap of a second.
    QVERIFY(ticks > 20);
    QVERIFY2(longest_gap < 1000, qPrintable(QStringLiteral("longest gap %1 ms").arg(longest_gap)));
    // Progress of the year in steps of 30 days (and back to 0 at the year's end).
    QVERIFY(!days_seen.empty());
    for (int d : days_seen) QCOMPARE(d % 30, 0);
    QCOMPARE(w.findChild<QProgressBar*>(QStringLiteral("ggProgressMultipleYears"))->value(), years);
    QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("tbcntrlSHELL"))->currentIndex(), 2);

    // Every panel: the last year's column carries the grey level of the
    // end-of-year value of each compartment in the variable's default range;
    // the first year's column is drawn too (no white cell left).
    const ShellState& st = w.state();
    const RunSettings set = w.settings_from_controls();
    QCOMPARE(static_cast<int>(set.screen_variables.size()), 6);
    ScreenSource src;
    src.out = st.DATAYEAROUT.get();
    src.PHLAB = &st.PHLAB;
    src.pm = st.pm.get();
    src.FK = &st.driver.FK;
    src.INDICES = &st.driver.INDICES;
    src.YEARAD = st.driver.YEARAD;
    const int layers = st.DATAYEAROUT->NOLAYERS;
    QVERIFY(layers > 0);
    int dark_cells = 0;
    for (int n = 0; n < 6; ++n) {
      const int k = screen_variable_number(set.screen_variables[static_cast<size_t>(n)]);
      QVERIFY(k > 0);
      const ValueRange r = default_range(k);
      const DepthTimePanel& p = w.panel(n);
      QCOMPARE(p.DMINVALUE(), r.min);
      QCOMPARE(p.DMAXVALUE(), r.max);
      for (int j = 1; j <= layers; ++j) {
        const double v = screen_value(src, k, j);
        QVERIFY(std::isfinite(v));
        // The chemical index of alteration is a percentage of the oxides
        // (Nesbitt and Young 1982).
        if (k == 48) QVERIFY(v >= 0 && v <= 100);
        const QColor c = p.image().pixelColor(p.cell(years, j).center());
        const int expected = grey_level(v, r.min, r.max);
        QCOMPARE(c, QColor(expected, expected, expected));
        const QColor first = p.image().pixelColor(p.cell(1, j).center());
        QCOMPARE(first.red(), first.blue());
        if (expected < 250) ++dark_cells;
      }
      // A panel written as PNG reads back the same.
      const QString png = QString::fromStdString((dir / ("panel" + std::to_string(n + 1) + ".png")).string());
      QVERIFY(w.save_panel_png(n, png));
      QImage back(png);
      QCOMPARE(back.convertToFormat(QImage::Format_RGB32), p.image());
    }
    // The profile is not blank: clay, base saturation and bulk density shade it.
    QVERIFY(dark_cells > layers);

    if (const char* shot = std::getenv("KOVALIN_SCREENSHOT")) {
      QVERIFY(w.grab().save(QString::fromLocal8Bit(shot), "PNG"));
    }
  }
};

// A run of the example takes minutes on a busy machine: QTest's own limit of
// five minutes per test function is raised unless the caller set one.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
    qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
  QApplication app(argc, argv);
  ExampleRunTest t;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&t, argc, argv);
}
#include "example_run_test.moc"
