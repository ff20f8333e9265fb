// The command line's words for the fleet store: ovelle push --to URL and ovelle fleet ... --db URL.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/cli/cli_session.h"

namespace ovelle::cli {

/// One fleet command as typed, handed to the fleet module (fleet_commands.cc).
struct FleetCall {
  enum class Command { Push, Init, Hosts, History, Changes, Growing };
  Command command = Command::Push;
  std::string url;  // --to of push, --db of the others
  std::string host;
  std::string path;
  std::optional<std::string> from;
  std::optional<std::string> to;
  size_t top = 20;
  int64_t days = 7;
  std::optional<std::string> machine_id;  // push: in place of this machine's own
  std::optional<std::string> host_name;
};

/// The fleet subcommands, added to the program's command line, and what the user typed for them.
class FleetCli {
 public:
  /// `wants(name)`: whether a command's options are built (only the typed command's are).
  FleetCli(CLI::App& app, const std::function<bool(std::string_view)>& wants);

  /// Runs the fleet command that was typed and answers its exit status; nothing when the typed
  /// command is not one of them. The fleet module is loaded here: no other command needs the
  /// PostgreSQL client.
  std::optional<int> run(Session& s);

 private:
  CLI::App* push_ = nullptr;
  CLI::App* fleet_ = nullptr;
  CLI::App* init_ = nullptr;
  CLI::App* hosts_ = nullptr;
  CLI::App* history_ = nullptr;
  CLI::App* changes_ = nullptr;
  CLI::App* growing_ = nullptr;
  std::string push_url_;
  std::string db_url_;
  std::string host_;
  std::string path_;
  std::optional<std::string> from_;
  std::optional<std::string> to_;
  size_t top_ = 20;
  int64_t days_ = 7;
  std::optional<std::string> machine_id_;
  std::optional<std::string> host_name_;
};

}  // namespace ovelle::cli

/// The fleet module's entry point (fleet_commands.cc): runs `call` and answers its exit status.
/// Weak: a program linked with the module's code (the tests) calls it directly; `ovelle` loads
/// the module (shell/modules/module_loader.h).
extern "C" __attribute__((weak)) int ovelle_fleet_main(const ovelle::cli::FleetCall* call, ovelle::cli::Session* session);
