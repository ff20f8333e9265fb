// The error box shown when start-up went wrong, before the window opens.
#pragma once

#include <string>

namespace ovelle {

/// Shows a start-up problem: an error message box titled "Startup Error" with one button when a
/// display is open, else the same text on standard error. Returns once the user closed it.
void show_startup_message(const std::string& text, bool have_display);

}  // namespace ovelle
