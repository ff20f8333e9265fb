// Asks the system why a root cannot be scanned and keeps its own words for the person.
#include "core/scan/scan_root_check.h"

#include <filesystem>
#include <system_error>

#include "core/base/host_path.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

std::string reason_of(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

RootProblem problem_of(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return RootProblem::Missing;
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) return RootProblem::Denied;
  return RootProblem::Unreadable;
}

}  // namespace

std::optional<RootCheck> check_scan_root(const std::string& target) {
  if (target.empty()) {
    const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
    return RootCheck{RootProblem::Missing, reason_of(missing)};
  }
  const fs::path path = path_from_text(target);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A missing path is no error to status(); its type says so.
  if (status.type() == fs::file_type::not_found) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return RootCheck{problem_of(ec), reason_of(ec)};
  }
  if (ec) return RootCheck{problem_of(ec), reason_of(ec)};
  if (!fs::is_directory(status))
    return RootCheck{RootProblem::NotAFolder, reason_of(std::make_error_code(std::errc::not_a_directory))};
  // Listing is what the scan needs: a folder that can be entered but not read is refused here too.
  fs::directory_iterator listing(path, ec);
  if (ec) return RootCheck{problem_of(ec), reason_of(ec)};
  return std::nullopt;
}

std::string_view root_problem_name(RootProblem problem) {
  switch (problem) {
    case RootProblem::Missing: return "missing";
    case RootProblem::NotAFolder: return "not_folder";
    case RootProblem::Denied: return "denied";
    case RootProblem::Unreadable: return "unreadable";
  }
  return "unreadable";
}

}  // namespace ovelle
