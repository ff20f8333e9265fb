#include "core/snapshot/startup.h"

#include "core/base/command_error.h"
#include "core/snapshot/snapshot_folder.h"

namespace ovelle {

namespace {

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
  if (!report.app_data_dir) {
    report.message = no_data_folder_message();
    return report;
  }
  Status swept = sweep_snapshot_folder(*report.app_data_dir);
  if (!swept) report.message = "An error has occured during app startup: " + swept.error().display_text();
  return report;
}

std::string fatal_startup_text() {
  return "error while setting up the application: " + CommandError::custom("Failed app startup").display_text();
}

}  // namespace ovelle
