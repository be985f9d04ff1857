// The main window's rules without a display (offscreen platform): the
// reading chain, the batch start, the screen-variable list, the series
// boxes, the soft-constants save and the closing message.
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/test_support.h"
#include "ui/main_window.h"
#include "ui/numeric_locale.h"
#include "ui/series_editor.h"
#include "ui/soft_constants_window.h"

namespace fs = std::filesystem;
using kovalin::MainWindow;
using kovalin::test::ScratchDir;

namespace {

// A scenario folder holding a copy of the example (without its batch file
// unless asked for).
void copy_example(const fs::path& to, bool with_batch) {
  for (const auto& e : fs::directory_iterator(kovalin::test::example_dir("loess"))) {
    if (!with_batch && e.path().filename() == "KovalinBatch.txt") continue;
    fs::copy(e.path(), to / e.path().filename());
  }
}

// A window whose dialogs answer from a list and whose messages are kept.
struct Harness {
  explicit Harness(const fs::path& dir) : w(std::make_unique<MainWindow>(dir)) {
    w->choose_file = [this](const QString&, const QString&) {
      if (answers.isEmpty()) return QString();
      return answers.takeFirst();
    };
    w->show_message = [this](const QString& t) { messages << t; };
  }
  template <class T>
  T* get(const char* name) const {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
  }
  QPushButton* button(const char* name) const { return get<QPushButton>(name); }
  QStringList answers;
  QStringList messages;
  std::unique_ptr<MainWindow> w;
};

const char* const kReadButtons[4] = {"btbttnOpenDefaultPercol", "btbttnOpenEquilibrium",
                                     "btbttnOpenDefaultCModel", "btbttnOpenWeathering"};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { kovalin::use_c_numeric_locale(); }

  // Whatever the desktop's language, numbers are read and written with a
  // decimal point (a comma would corrupt every file of the run).
  void numbersUseTheDecimalPoint() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(QLocale().toString(0.5), QStringLiteral("0,5"));
    kovalin::use_c_numeric_locale();
    QCOMPARE(QLocale().toString(0.5), QStringLiteral("0.5"));
    bool ok = false;
    QCOMPARE(QLocale().toDouble(QStringLiteral("2.25"), &ok), 2.25);
    QVERIFY(ok);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 2.5);
    QCOMPARE(QString::fromLatin1(buf), QStringLiteral("2.5"));
    QCOMPARE(std::strtod("2.5", nullptr), 2.5);
  }

  // Each read enables the next button only when it succeeds; a failed read
  // leaves the chain where it was; the run button needs all four.
  void readingChainEnablesStepByStep() {
    ScratchDir dir("ui-chain");
    copy_example(dir.path(), false);
    kovalin::test::write_text(dir / "Broken.txt", "not an equilibrium-constants file\n");
    Harness h(dir.path());
    h.w->FORMACTIVATE();
    auto enabled = [&] {
      QString s;
      for (const char* b : kReadButtons) s += h.button(b)->isEnabled() ? '1' : '0';
      return s;
    };
    QCOMPARE(enabled(), QStringLiteral("1000"));
    QVERIFY(!h.button("btbttnEditSoilData")->isEnabled());

    struct Step {
      int button;
      const char* file;
      const char* after;  // enabled read buttons afterwards
      bool ok;
    };
    const Step steps[] = {
        {0, "LoessSoilWater.txt", "1100", true},
        {1, "Broken.txt", "1100", false},
        {1, "EquilibriumConstants.txt", "1110", true},
        {2, "LoessCarbon.txt", "1111", true},
        {3, "LoessMineralogy.txt", "1111", true},
    };
    for (const Step& s : steps) {
      h.answers << QString::fromStdString((dir / s.file).string());
      const int before = static_cast<int>(h.messages.size());
      h.button(kReadButtons[s.button])->click();
      QCOMPARE(enabled(), QString::fromLatin1(s.after));
      // A failed read tells the user why.
      QCOMPARE(h.messages.size() > before, !s.ok);
    }
    QVERIFY(h.button("btbttnEditSoilData")->isEnabled());
    // A cancelled dialog changes nothing.
    h.button(kReadButtons[0])->click();
    QCOMPARE(enabled(), QStringLiteral("1111"));

    auto* tabs = h.get<QTabWidget>("tbcntrlSHELL");
    QVERIFY(!h.button("bttnRun")->isEnabled());
    tabs->setCurrentIndex(1);
    QVERIFY(h.button("bttnRun")->isEnabled());
    QVERIFY(!h.w->batch_mode());

    // The input messages stay readable after an activation moved
    // "Messages.txt" aside.
    QVERIFY(!h.button("bttnErrorInputs")->isHidden());
    h.w->FORMACTIVATE();
    QVERIFY(fs::exists(dir / "MessagesOLD.txt"));
    h.button("bttnErrorInputs")->click();
    QPlainTextEdit* shown = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == QStringLiteral("frmNonFatal")) shown = qobject_cast<QPlainTextEdit*>(t);
    QVERIFY(shown);
    QCOMPARE(shown->windowTitle(), QStringLiteral("Non-fatal error messages"));
    QVERIFY(shown->toPlainText().contains(QStringLiteral("Soil data file checked")));
    shown->close();
  }

  // The batch file reads the four files, sets the years, the site values
  // (nearest integers in the spin edits, exact in the record) and the six
  // screen variables, and opens the multiple-year page.
  void batchStartPreloadsEverything() {
    ScratchDir dir("ui-batch");
    copy_example(dir.path(), true);
    Harness h(dir.path());
    h.w->FORMACTIVATE();
    QVERIFY(h.w->batch_mode());
    QCOMPARE(h.get<QTabWidget>("tbcntrlSHELL")->currentIndex(), 1);
    QVERIFY(h.button("bttnRun")->isEnabled());
    QCOMPARE(h.get<QSpinBox>("spndtMultipleYears")->value(), 11700);
    QCOMPARE(h.get<QSpinBox>("spndtSlopeAngle")->value(), 2);
    QCOMPARE(h.get<QSpinBox>("spndtSlopeBearing")->value(), 180);
    QCOMPARE(h.get<QSpinBox>("spndtWindBearing")->value(), 250);
    QCOMPARE(h.get<QSpinBox>("spndtLatitude")->value(), 51);
    QCOMPARE(h.w->state().DATAINIT->LATITUDE, 50.8);
    auto* list = h.get<QListWidget>("lstbxScreenVariables");
    QCOMPARE(list->count(), 6);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Clay (mass% fine earth)"));
    QCOMPARE(list->item(5)->text(), QStringLiteral("pH    (-log mol per l)"));
    QVERIFY(!h.button("btbttnSelect1")->isEnabled());
    QVERIFY(h.messages.isEmpty());
    // A second activation with the same batch file does not read it again.
    h.get<QSpinBox>("spndtMultipleYears")->setValue(3);
    h.w->FORMACTIVATE();
    QCOMPARE(h.get<QSpinBox>("spndtMultipleYears")->value(), 3);
  }

  // With a dump waiting the batch file is ignored and the dump command is
  // offered; with continuation files the batch start says so.
  void batchStartCases() {
    {
      ScratchDir dir("ui-batch-dump");
      copy_example(dir.path(), true);
      kovalin::test::write_text(dir / "dump.txt", "1 Year:1\n");
      Harness h(dir.path());
      h.w->FORMACTIVATE();
      QVERIFY(!h.w->batch_mode());
      QVERIFY(!h.button("btbttnOpenEquilibrium")->isEnabled());
      QAction* dump = h.w->findChild<QAction*>(QStringLiteral("Showmemorydump1"));
      QVERIFY(dump && dump->isVisible());
      QCOMPARE(dump->text(), QStringLiteral("memory dump (A previous run)"));
    }
    {
      ScratchDir dir("ui-batch-continue");
      copy_example(dir.path(), true);
      kovalin::test::write_text(dir / "continue.rec", "");
      Harness h(dir.path());
      h.w->FORMACTIVATE();
      QCOMPARE(h.messages.size(), 1);
      QVERIFY(h.messages[0].startsWith(QStringLiteral("Kovalin found continuation files.")));
    }
    {
      // A batch line that is not a number stops the batch start with a
      // message; the window stays usable.
      ScratchDir dir("ui-batch-bad");
      copy_example(dir.path(), false);
      kovalin::test::write_text(dir / "KovalinBatch.txt",
                                "LoessSoilWater.txt\nEquilibriumConstants.txt\nLoessCarbon.txt\n"
                                "LoessMineralogy.txt\nmany\n2.0\n180.0\n250.0\n50.8\n");
      Harness h(dir.path());
      h.w->FORMACTIVATE();
      QCOMPARE(h.messages.size(), 1);
      QVERIFY(h.button("btbttnOpenDefaultPercol")->isEnabled());
    }
  }

  // "Add" takes the shown name unless it is "(none)", up to six names;
  // "Remove" deletes the last selected one.
  void screenVariablesLimitOfSix() {
    ScratchDir dir("ui-six");
    Harness h(dir.path());
    h.w->FORMACTIVATE();
    auto* combo = h.get<QComboBox>("cmbbxScreenVariables");
    auto* list = h.get<QListWidget>("lstbxScreenVariables");
    QPushButton* add = h.button("btbttnSelect1");
    QPushButton* remove = h.button("btbttnRemove1");
    QCOMPARE(combo->currentText(), QStringLiteral("Alkalinity (mmol- per l)"));
    QVERIFY(add->isEnabled());
    QVERIFY(!remove->isEnabled());
    combo->setCurrentIndex(combo->findText(QStringLiteral("(none)")));
    add->click();
    QCOMPARE(list->count(), 0);
    for (int i = 1; i <= 6; ++i) {
      combo->setCurrentIndex(i);
      add->click();
    }
    QCOMPARE(list->count(), 6);
    QVERIFY(!add->isEnabled());
    QVERIFY(remove->isEnabled());
    QCOMPARE(static_cast<int>(h.w->settings_from_controls().screen_variables.size()), 6);
    list->item(2)->setSelected(true);
    const QString third = list->item(2)->text();
    remove->click();
    QCOMPARE(list->count(), 5);
    QVERIFY(list->findItems(third, Qt::MatchExactly).isEmpty());
    QVERIFY(add->isEnabled());
    // Without a selection "Remove" removes nothing.
    list->clearSelection();
    remove->click();
    QCOMPARE(list->count(), 5);
  }

  // The series boxes follow the files present; a box ticked disables its
  // editor button, unticked enables it; the run settings follow the boxes.
  void seriesBoxesFollowTheFiles() {
    ScratchDir dir("ui-series");
    kovalin::test::write_text(dir / "Climate.txt", "header\n");
    kovalin::test::write_text(dir / "Events.txt", "header\n");
    Harness h(dir.path());
    h.w->FORMACTIVATE();
    struct Box {
      const char* box;
      const char* button;
      bool present;
    };
    const Box boxes[] = {{"chckbxClimate", "btbttnClimateChange", true},
                         {"chckbxBioturbation", "btbttnBioTurbation", false},
                         {"chckbxFertilization", "btbttnFertilizationChange", false},
                         {"chckbxEvents", "btbttnEventsChange", true}};
    for (const Box& b : boxes) {
      auto* box = h.get<QCheckBox>(b.box);
      QCOMPARE(box->isChecked(), b.present);
      QCOMPARE(box->isEnabled(), b.present);
    }
    auto* climate = h.get<QCheckBox>("chckbxClimate");
    climate->click();
    QVERIFY(!climate->isChecked());
    QVERIFY(h.button("btbttnClimateChange")->isEnabled());
    climate->click();
    QVERIFY(!h.button("btbttnClimateChange")->isEnabled());
    kovalin::RunSettings s = h.w->settings_from_controls();
    QVERIFY(s.climate && s.events && !s.bioturbation && !s.fertilization);
    // A file added later is seen at the next activation.
    kovalin::test::write_text(dir / "Fertilization.txt", "header\n");
    h.w->FORMACTIVATE();
    QVERIFY(h.get<QCheckBox>("chckbxFertilization")->isChecked());
  }

  // A field that is not a number turns into "number!", nothing is written
  // and the old file stays; a clean save writes the file and keeps a copy
  // of the old one.
  void softConstantsSaveChecksNumbers() {
    ScratchDir dir("ui-soft");
    kovalin::test::write_text(dir / "SoftConstants.txt", "5 rate for decomposable plant material pool\n");
    Harness h(dir.path());
    QCOMPARE(h.w->state().soft.K_DPM, 5.0);
    auto* sw = h.w->findChild<kovalin::SoftConstantsWindow*>(QStringLiteral("frmSoftConstants"));
    QVERIFY(sw);
    QStringList shown;
    sw->show_message = [&](const QString& t) { shown << t; };
    sw->open_from(h.w->state());
    QCOMPARE(sw->scalar_field(16)->text().toDouble(), 5.0);
    const std::string before = kovalin::test::slurp(dir / "SoftConstants.txt");

    sw->scalar_field(17)->setText(QStringLiteral("0,3"));
    sw->mineral_grid()->item(0, 0)->setText(QStringLiteral("abc"));
    QVERIFY(!sw->save());
    QCOMPARE(sw->scalar_field(17)->text(), QStringLiteral("number!"));
    QCOMPARE(sw->mineral_grid()->item(0, 0)->text(), QStringLiteral("number!"));
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].startsWith(QStringLiteral("Only numbers allowed!")));
    QCOMPARE(kovalin::test::slurp(dir / "SoftConstants.txt"), before);
    QVERIFY(!fs::exists(dir / "OldSoftConstants.txt"));
    QCOMPARE(h.w->state().soft.K_RPM, 0.3);

    shown.clear();
    sw->scalar_field(17)->setText(QStringLiteral("0.25"));
    sw->mineral_grid()->item(0, 0)->setText(QStringLiteral("-9.7"));
    QVERIFY(sw->save());
    QCOMPARE(h.w->state().soft.K_RPM, 0.25);
    QCOMPARE(kovalin::test::slurp(dir / "OldSoftConstants.txt"), before);
    QVERIFY(kovalin::test::slurp(dir / "SoftConstants.txt").find("rate for resistant plant material pool") !=
            std::string::npos);
  }

  // The closing message names the monitor file when it exists, and adds
  // the problems and the dump when their files exist.
  void closingMessage() {
    struct Case {
      bool monitor, messages, dump;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {true, true, false},
                          {false, false, true},  {true, true, true}};
    for (const Case& c : cases) {
      ScratchDir dir("ui-close");
      Harness h(dir.path());
      if (c.monitor) kovalin::test::write_text(dir / "Kovalin.txt", "x\n");
      if (c.messages) kovalin::test::write_text(dir / "Messages.txt", "x\n");
      if (c.dump) kovalin::test::write_text(dir / "dump.txt", "x\n");
      QString expected = c.monitor ? QStringLiteral(
                                         "KovalinDEVELOP2.25.1 has finished. For scenario settings "
                                         "read <Kovalin.txt>")
                                   : QStringLiteral("KovalinDEVELOP2.25.1 has finished.");
      if (c.messages)
        expected += QStringLiteral(
            "\r\n\r\nSome problems were encountered during runtime;\r\nRead the file "
            "<Messages.txt> for details");
      if (c.dump)
        expected += QStringLiteral(
            "\r\n\r\nA memory dump exists. Re-start Kovalin and use menu\r\nto display the "
            "variable values at the time of the crash.");
      h.w->close();
      QCOMPARE(h.messages.size(), 1);
      QCOMPARE(h.messages[0], expected);
    }
  }

  // A click on the console makes it large (150 pixels), the next one small
  // again (20 pixels).
  void consoleClickTogglesItsSize() {
    ScratchDir dir("ui-console");
    Harness h(dir.path());
    auto* console = h.w->findChild<QPlainTextEdit*>("mmDOS");
    QVERIFY(console);
    QCOMPARE(console->maximumHeight(), 20);
    QTest::mouseClick(console->viewport(), Qt::LeftButton);
    QVERIFY(h.w->large_console());
    QCOMPARE(console->maximumHeight(), 150);
    QCOMPARE(console->minimumHeight(), 150);
    QTest::mouseClick(console->viewport(), Qt::LeftButton);
    QVERIFY(!h.w->large_console());
    QCOMPARE(console->maximumHeight(), 20);
  }

  // A series table is saved only when the series reader accepts it: for
  // each of the four series a good line is written, a line with a wrong
  // field is refused with the reader's complaint and the file stays.
  void seriesEditorChecksFields() {
    struct Case {
      kovalin::SeriesKind kind;
      const char* file;
      const char* header;  // nullptr: the file has none
      const char* good;
      int bad_column;
      const char* bad_value;
    };
    const Case cases[] = {
        {kovalin::SeriesKind::Climate, "Climate.txt", "YearsBP P EP Tjan Tjul plantC manureC veg",
         "100 700 500 1 17 2 0 grassscrub", 1, "seven"},
        {kovalin::SeriesKind::Climate, "Climate.txt", "YearsBP P EP Tjan Tjul plantC manureC veg",
         "100 700 500 1 17 2 0 grassscrub", 2, "-5"},
        {kovalin::SeriesKind::Bioturbation, "bioturbSET.txt", nullptr, "1 0 100 300 10 5 1", 1,
         "400"},
        {kovalin::SeriesKind::Fertilization, "Fertilization.txt", "YearsBP Ca Mg Na K Cl SO4 HCO3 CO3",
         "100 1 0 0 0 0 0 0 0 lime", 3, "x"},
        {kovalin::SeriesKind::Events, "Events.txt", "Year Event Compartments Values",
         "3 Plowing 4 0.5", 2, "four"},
    };
    for (const Case& c : cases) {
      ScratchDir dir("ui-series-edit");
      const std::string original =
          (c.header ? std::string(c.header) + "\n" : std::string()) + c.good + "\n";
      kovalin::test::write_text(dir / c.file, original);
      kovalin::SeriesEditor e(dir.path(), c.kind);
      QStringList shown;
      e.show_message = [&](const QString& t) { shown << t; };
      QCOMPARE(QString::fromStdString(e.file_name()), QString::fromLatin1(c.file));
      QCOMPARE(e.table()->rowCount(), 1);
      // Saved unchanged, the file reads as before.
      QVERIFY2(e.save(), qPrintable(shown.join(QLatin1Char('|'))));
      QCOMPARE(kovalin::test::slurp(dir / c.file), original);
      const QString good = e.table()->item(0, c.bad_column)->text();
      e.table()->item(0, c.bad_column)->setText(QString::fromLatin1(c.bad_value));
      QVERIFY(!e.save());
      QCOMPARE(shown.size(), 1);
      QVERIFY2(shown[0].contains(QString::fromLatin1(c.file)), qPrintable(shown[0]));
      QCOMPARE(kovalin::test::slurp(dir / c.file), original);
      QVERIFY(!fs::exists(dir / (std::string(c.file) + ".edit")));
      e.table()->item(0, c.bad_column)->setText(good);
      QVERIFY(e.save());
    }
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
