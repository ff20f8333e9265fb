// Why a path cannot be scanned, in the system's own words. The scan answers one fixed text for
// every unreadable root; this tells a person which case it is, for the page and the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ovelle {

enum class RootProblem { Missing, NotAFolder, Denied, Unreadable };

struct RootCheck {
  RootProblem problem;
  /// The system's message and error number: "Permission denied (os error 13)".
  std::string reason;
};

/// Nothing when `target` is a folder this process can list, a link to one followed as the scan
/// follows it. Otherwise the first thing in the way: the path missing (or a file above it), the
/// path a file, the folder not readable, or another failure of the system.
std::optional<RootCheck> check_scan_root(const std::string& target);

/// The problem's name on the wire: "missing", "not_folder", "denied", "unreadable".
std::string_view root_problem_name(RootProblem problem);

}  // namespace ovelle
