// The command line's commands, each printing its answer and returning the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/snapshot/snapshot_retention.h"
#include "shell/cli/cli_session.h"

namespace ovelle::cli {

// Each command prints its answer on standard output and returns the exit status: 0 done, 1
// failed (one line on standard error). Usage errors never get this far.

/// What the scanning commands leave out: the patterns of each exclude file, then `patterns`. A file
/// that cannot be read or a pattern that is refused is an error naming it.
Result<ScanScope> scan_scope(const std::vector<std::string>& patterns, const std::vector<std::string>& files,
                             bool cross_file_systems);

struct ScanOptions {
  std::string path;
  bool save = false;
  std::optional<std::string> compare;  // a snapshot name, or "latest"
  size_t top = 10;
};
int scan_command(Session& s, const ScanOptions& o);

struct LargestOptions {
  std::string path;
  size_t top = 20;
};
int largest_command(Session& s, const LargestOptions& o);

struct FindOptions {
  std::string path;
  std::string pattern;
  bool case_sensitive = false;
  size_t top = 100;
};
int find_command(Session& s, const FindOptions& o);

struct TypesOptions {
  std::string path;
  size_t top = 30;
};
int types_command(Session& s, const TypesOptions& o);

int snapshots_command(Session& s);

int history_command(Session& s, const std::string& path);

struct ForecastOptions {
  std::string path;
  int64_t window_days = 28;
};
int forecast_command(Session& s, const ForecastOptions& o);

/// Within this many days a disk's filling is worth a line in the output of saves and listings.
inline constexpr double kWarnWithinDays = 30;
/// "Warning: disk /data/: ... full in about 9 days (...)" when `path` is a disk's mount point
/// that fills within kWarnWithinDays at its snapshots' pace; nothing otherwise or on any error.
std::optional<std::string> disk_full_warning(Session& s, const std::string& path);

struct ChangesOptions {
  std::string from;
  std::optional<std::string> to;
  size_t top = 20;
};
int changes_command(Session& s, const ChangesOptions& o);

int delete_command(Session& s, const std::string& name);

int prune_command(Session& s, const RetentionPolicy& policy, bool dry_run);

struct RemoveOptions {
  std::vector<std::string> paths;
  bool permanently = false;  // rm: delete; trash: to the desktop's trash
  bool yes = false;          // do not ask: for scripts
};
/// `ovelle trash` and `ovelle rm`: asks first on a terminal; without one, only with --yes.
int remove_command(Session& s, const RemoveOptions& o);

/// Prints "ovelle: MESSAGE" on standard error and answers 1.
int fail(const std::string& message);

}  // namespace ovelle::cli
