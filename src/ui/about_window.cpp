#include "ui/about_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef KOVALIN_VERSION
#define KOVALIN_VERSION ""
#endif

namespace kovalin {

QString AboutWindow::label_text() {
  QString t = QStringLiteral("KovalinDEVELOP2.25.1");
  const QString version = QStringLiteral(KOVALIN_VERSION);
  if (!version.isEmpty()) t += QStringLiteral(" version: ") + version;
  return t;
}

AboutWindow::AboutWindow(const std::filesystem::path&, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About KovalinDEVELOP2.25.1"));
  auto* v = new QVBoxLayout(this);
  auto* label = new QLabel(label_text(), this);
  label->setObjectName(QStringLiteral("lblAbout"));
  v->addWidget(label);
  auto* memo = new QPlainTextEdit(this);
  memo->setReadOnly(true);
  memo->setPlainText(QStringLiteral(
      "Kovalin simulates the development of one soil profile from its parent material over "
      "1 to 35000 years, ending at the present (1950).\n\n"
      "Every simulated year a daily process model computes water flow, heat flow, solute "
      "transport, the chemical equilibrium of the soil solution with cation exchange and "
      "precipitation of calcite and gypsum, organic-carbon turnover with radiocarbon, CO2 "
      "production and diffusion, chemical weathering of primary minerals, clay migration and "
      "physical weathering. Between the years bioturbation, tillage, erosion and deposition, "
      "and the change of climate, vegetation, fertilization and atmospheric CO2 act on the "
      "profile.\n\n"
      "Results are written as time-depth files (one line per year, one value per compartment) "
      "next to the inputs in the working folder."));
  v->addWidget(memo);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  v->addWidget(ok);
  resize(520, 360);
}

}  // namespace kovalin
