// Start-up shared by every door: the data folder and the sweep, and the texts shown when they fail.
#include "core/snapshot/startup.h"

#include <iostream>

#include "core/base/command_error.h"
#include "core/snapshot/snapshot_folder.h"

namespace ovelle {

namespace {

// Gathers the outcome of start-up first and shows it afterwards, so one sequence serves callers
// with different ways of showing text. prepare_startup displays nothing itself; start_up passes
// the report's texts to its two callbacks, and start_up_headless supplies callbacks that write to
// standard error.
std::string no_data_folder_message() {
  const std::string indent(24, ' ');
  return "Fatal Error: An error has occured during app startup. \n" + indent +
         "The app cannot get it's local appdata path. \n" + indent +
         "This is likely due to a corrupted OS environment or missing environment variables. \n" + indent +
         "The application cannot function without this path and will now exit.";
}

}  // namespace

StartupReport prepare_startup(System& system) {
  StartupReport report;
  report.app_data_dir = system.app_data_folder();
  // Must come before the sweep, which dereferences the optional; the empty folder in the returned
  // report is what marks the failure as fatal.
  if (!report.app_data_dir) {
    report.message = no_data_folder_message();
    return report;
  }
  Status swept = sweep_snapshot_folder(*report.app_data_dir);
  // The folder stays set here, so a failed sweep costs a message but start_up still returns a
  // usable path.
  if (!swept) report.message = "An error has occured during app startup: " + swept.error().display_text();
  return report;
}

std::optional<std::filesystem::path> start_up(System& system, const std::function<void(const std::string&)>& show,
                                              const std::function<void(const std::string&)>& show_fatal) {
  StartupReport report = prepare_startup(system);
  // Without a data folder both callbacks run, the detailed message first; after a failed sweep
  // only this one does.
  if (report.message) show(*report.message);
  if (!report.app_data_dir) show_fatal(fatal_startup_text());
  return report.app_data_dir;
}

std::optional<std::filesystem::path> start_up_headless(System& system) {
  return start_up(
      system, [](const std::string& message) { std::cerr << kStartupErrorTitle << ": " << message << "\n"; },
      [](const std::string& text) { std::cerr << text << "\n"; });
}

std::string fatal_startup_text() {
  return "error while setting up the application: " + CommandError::custom("Failed app startup").display_text();
}

}  // namespace ovelle
