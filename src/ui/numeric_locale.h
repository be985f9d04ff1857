// Numbers in every file use a decimal point, whatever the desktop's
// language: the C numeric locale for the C and C++ libraries and for Qt.
#pragma once

namespace kovalin {

// Call after the application object is created (it adopts the user's
// locale).
void use_c_numeric_locale();

}  // namespace kovalin
