#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/base/system.h"

namespace ovelle {

inline constexpr const char* kStartupErrorTitle = "Startup Error";

/// What start-up found. No data folder means the program cannot run: show `message`, then
/// stop. Otherwise `message`, when present, is shown and the program goes on.
struct StartupReport {
  std::optional<std::filesystem::path> app_data_dir;
  std::optional<std::string> message;
};

/// Resolves the data folder and sweeps the snapshot folder.
StartupReport prepare_startup(System& system);

/// The text of the fatal exit after the data folder could not be found.
std::string fatal_startup_text();

}  // namespace ovelle
