// The program's start: the first word picks the door (window, server, invoke or the command line).
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <vector>
#endif

#include "core/commands/scan_state.h"
#include "core/snapshot/startup.h"
#include "platform/host_system.h"
#include "shell/cli/cli.h"
#include "shell/invoke/invoke_door.h"
#include "shell/server/serve_door.h"
#ifdef _WIN32
#include "platform/windows_text.h"
#include "shell/windows/browser_door.h"
#else
#include "shell/modules/door_loader.h"
#endif

namespace {

void usage() {
  std::cerr << "usage: ovelle [COMMAND] ...      (ovelle --help lists the commands)\n" << ovelle::door_usage() << "\n";
}

/// Start-up without a window: messages go to standard error. Returns false when the program
/// cannot run.
bool start_headless(ovelle::ScanState& state, ovelle::System& system) {
  std::optional<std::filesystem::path> data = ovelle::start_up_headless(system);
  if (data) state.app_data_dir = *data;
  return data.has_value();
}

std::optional<int> parse_port(const char* text) {
  char* end = nullptr;
  long port = std::strtol(text, &end, 10);
  if (!*text || *end || port < 0 || port > 65535) return std::nullopt;
  return static_cast<int>(port);
}

/// `--serve [--port N] [--allow-changes]` (the last word anywhere after `--serve`); the port and
/// whether changes are allowed, or nothing when the words do not fit.
std::optional<std::pair<int, bool>> serve_words(int argc, char** argv) {
  std::vector<const char*> words;
  bool allow_changes = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--allow-changes") == 0 && !allow_changes) allow_changes = true;
    else words.push_back(argv[i]);
  }
  if (words.empty()) return std::make_pair(ovelle::kDefaultServePort, allow_changes);
  if (words.size() == 2 && std::strcmp(words[0], "--port") == 0)
    if (std::optional<int> port = parse_port(words[1])) return std::make_pair(*port, allow_changes);
  return std::nullopt;
}

/// Takes `--fleet URL` out of the words when it stands at `at`, or anywhere from `at` on with
/// `anywhere`, so that the door reads its own words as before; the URL, or nothing.
std::optional<std::string> take_fleet_url(int& argc, char** argv, int at, bool anywhere) {
  for (int i = at; i + 1 < argc && (anywhere || i == at); ++i) {
    if (std::strcmp(argv[i], "--fleet") != 0) continue;
    std::string url = argv[i + 1];
    for (int k = i; k + 2 <= argc; ++k) argv[k] = argv[k + 2];
    argc -= 2;
    return url;
  }
  return std::nullopt;
}

/// Hands the fleet store to the page's commands; false, with the reason printed, when it cannot.
bool connect_fleet_store(ovelle::ScanState& state, const std::optional<std::string>& url) {
  if (!url) return true;
#ifdef _WIN32
  std::cerr << "ovelle: this build cannot read a fleet store (no PostgreSQL client); the Linux build can\n";
  return false;
#else
  return ovelle::connect_fleet(state, *url);
#endif
}

#ifdef _WIN32
/// The words of the command line in UTF-8: main's own are in the ANSI code page, which cannot
/// hold every path.
std::vector<std::string> utf8_arguments() {
  std::vector<std::string> out;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i)
    out.push_back(ovelle::to_utf8(words[i]));
  LocalFree(words);
  return out;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  std::vector<std::string> arguments = utf8_arguments();
  std::vector<char*> argument_pointers;
  for (std::string& a : arguments) argument_pointers.push_back(a.data());
  argument_pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = argument_pointers.data();
  // Answers, paths and progress are UTF-8; the console shows them as such.
  SetConsoleOutputCP(CP_UTF8);
#endif
#ifdef __GLIBC__
  // A fixed threshold: glibc raises it after the first large block is freed, and from then on
  // the chunks a scan builds its tree in, freed once joined, stay in the heap instead of going
  // back to the system, so a large scan peaks near twice its tree.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  ovelle::System& system = ovelle::host_system();
  // --fleet URL: the page's fleet commands read that store (right after invoke, anywhere after
  // --serve, or alone for the window).
  std::optional<std::string> fleet_url;
  if (argc >= 2 && std::strcmp(argv[1], "invoke") == 0) fleet_url = take_fleet_url(argc, argv, 2, false);
  else if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0) fleet_url = take_fleet_url(argc, argv, 2, true);
  else if (argc == 3) fleet_url = take_fleet_url(argc, argv, 1, false);
  if (argc >= 2 && std::strcmp(argv[1], "invoke") == 0) {
    if (argc < 3 || argc > 4) {
      usage();
      return 2;
    }
    ovelle::ScanState state;
    if (!start_headless(state, system)) return 1;
    if (!connect_fleet_store(state, fleet_url)) return 1;
    if (std::strcmp(argv[2], "-") == 0) return ovelle::invoke_session(state, system);
    return ovelle::invoke_once(state, system, argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (argc >= 2 && ovelle::is_cli_word(argv[1])) return ovelle::run_cli(argc, argv, system);
  ovelle::ScanState state;
  if (!connect_fleet_store(state, fleet_url)) return 1;
#ifdef _WIN32
  if (argc == 1) return ovelle::browser_door(state, system);
#else
  if (argc == 1)
    if (std::optional<int> status = ovelle::open_window(argc, argv, state, system)) return *status;
#endif
  std::optional<std::pair<int, bool>> serve = std::make_pair(ovelle::kDefaultServePort, false);
  if (argc >= 2) {
    serve = std::strcmp(argv[1], "--serve") == 0 ? serve_words(argc, argv) : std::nullopt;
    if (!serve) {
      usage();
      return 2;
    }
  }
  if (!start_headless(state, system)) return 1;
#ifdef _WIN32
  return ovelle::serve_door(state, system, serve->first, serve->second);
#else
  return ovelle::serve_page(state, system, serve->first, serve->second);
#endif
}
