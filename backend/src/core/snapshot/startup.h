// Start-up shared by every door: the data folder and the sweep, and the texts shown when they fail.
#pragma once

#include <filesystem>
#include <functional>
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

/// Start-up as every door does it: prepare_startup, then `show` with its message if any, and
/// `show_fatal` with fatal_startup_text() when there is no data folder. The data folder, or
/// nothing when the program cannot run.
std::optional<std::filesystem::path> start_up(System& system, const std::function<void(const std::string&)>& show,
                                              const std::function<void(const std::string&)>& show_fatal);

/// The same for a door without a window: both go to standard error, the message under
/// kStartupErrorTitle.
std::optional<std::filesystem::path> start_up_headless(System& system);

}  // namespace ovelle
