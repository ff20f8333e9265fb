// The command line's trash and rm: the same checks and calls as the page's commands, with a
// question on a terminal first.
#include <cstdio>
#include <iostream>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "core/base/host_path.h"
#include "core/commands/removal_commands.h"
#include "core/commands/removal_handlers.h"
#include "platform/host_removal.h"
#include "shell/cli/cli_commands.h"

namespace ovelle::cli {

namespace {

bool has_dot_dot(const std::string& typed) {
  size_t start = 0;
  for (size_t i = 0; i <= typed.size(); ++i) {
    if (i < typed.size() && !is_path_separator(typed[i])) continue;
    if (typed.compare(start, i - start, "..") == 0 && i - start == 2) return true;
    start = i + 1;
  }
  return false;
}

/// True when the person answers yes to `question` on the terminal.
bool confirmed(const std::string& question) {
  std::cout << question << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

}  // namespace

int remove_command(Session& s, const RemoveOptions& o) {
  std::vector<std::string> paths;
  for (const std::string& typed : o.paths) {
    // Refused as the page's paths are: a ".." could reach further than the person reads.
    if (has_dot_dot(typed)) return fail(typed + " has a \"..\" in it; give the path without it. Nothing was changed");
    std::string path = s.scan_path(typed);
    // A disk is spelled with its trailing separator: its top is never removed.
    if (path.empty() || is_path_separator(path.back()))
      return fail(typed + " is the top of a disk; nothing was changed");
    paths.push_back(std::move(path));
  }
  const bool terminal = isatty(fileno(stdin)) && isatty(fileno(stdout));
  if (!o.yes) {
    if (!terminal) return fail("not asking without a terminal: add --yes to go ahead. Nothing was changed");
    for (const std::string& p : paths) std::cout << "  " << visible_text(p) << "\n";
    const std::string count = paths.size() == 1 ? "1 item" : std::to_string(paths.size()) + " items";
    const std::string question = o.permanently ? "Delete " + count + " permanently? This cannot be undone."
                                               : "Move " + count + " to the trash?";
    if (!confirmed(question)) {
      std::cout << "Nothing was changed.\n";
      return 1;
    }
  }
  const RemovalKind kind = o.permanently ? RemovalKind::Delete : RemovalKind::Trash;
  Result<RemovalReport> report =
      change_entries(s.state(), s.system(), host_removal(), paths, kind, RemovalScope::TypedPaths);
  if (!report) return fail(error_message(report.error()));
  bool all_done = true;
  for (const RemovalOutcome& e : report->entries) all_done = all_done && e.done;
  if (s.style().json) {
    std::cout << removal_report_json(*report, kind) << "\n";
    return all_done ? 0 : 1;
  }
  for (const RemovalOutcome& e : report->entries) {
    if (e.done) {
      std::cout << (o.permanently ? "Deleted " : "Moved to the trash: ") << visible_text(e.path) << "\n";
      continue;
    }
    std::cerr << "ovelle: " << visible_text(e.path) << " was not " << (o.permanently ? "deleted" : "moved to the trash")
              << ": " << visible_text(e.error) << "\n";
    for (const auto& [path, reason] : e.left.kept) std::cerr << "  left: " << visible_text(path) << ": " << reason << "\n";
  }
  return all_done ? 0 : 1;
}

}  // namespace ovelle::cli
