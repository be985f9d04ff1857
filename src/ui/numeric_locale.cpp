#include "ui/numeric_locale.h"

#include <QLocale>

#include <clocale>
#include <locale>
#include <stdexcept>

namespace kovalin {

void use_c_numeric_locale() {
  std::setlocale(LC_NUMERIC, "C");
  // The C++ streams keep the user's character handling but read and write
  // numbers the C way.
  try {
    std::locale::global(std::locale(std::locale(""), std::locale::classic(), std::locale::numeric));
  } catch (const std::runtime_error&) {
    std::locale::global(std::locale::classic());
  }
  QLocale::setDefault(QLocale::c());
}

}  // namespace kovalin
