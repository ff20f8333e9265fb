// Reading the fleet store: the hosts with their roots and pace, one folder's history, and what
// changed between two snapshots of a root. Read only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/fleet/pg_connection.h"

namespace ovelle {

/// A root of a host as its newest snapshot left it, with its pace over the snapshots of the
/// last `window` days (the forecast's fit).
struct FleetRoot {
  std::string path;
  int64_t snapshots = 0;
  std::string last_stem;
  int64_t last_snapshot = 0;  // ns since 1970, UTC
  int64_t size = 0;
  std::optional<int64_t> disk_total;  // when the root is a disk and was pushed with its space
  std::optional<int64_t> disk_free;
  std::optional<double> growth_per_week;  // bytes; nothing until the fit has enough snapshots
  std::optional<double> full_in_days;     // growing disks only
};

struct FleetHost {
  std::string host_name;
  std::string machine_id;
  int64_t last_push = 0;
  std::vector<FleetRoot> roots;  // by path
};

/// Every host by name, each with its roots. DatabaseGeneralErr when the store cannot answer
/// (no layout yet included: "not a fleet store").
Result<std::vector<FleetHost>> fleet_hosts(PgConnection& db, int64_t window_days = 28);

/// One folder's size in every snapshot of the root that holds it, oldest first.
struct FolderPoint {
  std::string stem;
  int64_t time = 0;
  std::optional<int64_t> size;  // nothing when the folder did not exist then
};

struct FolderHistory {
  std::string host_name;
  std::string root;
  std::string path;
  std::vector<FolderPoint> points;
};

/// The history of the folder `path` of the host `host` (its name or machine id): the root is the
/// host's longest root that holds the path. GeneralLogicalErr for an unknown host or a path
/// under none of its roots.
Result<FolderHistory> folder_history(PgConnection& db, const std::string& host, const std::string& path);

enum class FolderChangeKind { New, Deleted, Grown, Shrunk };
std::string_view folder_change_kind_name(FolderChangeKind k);

struct FolderChange {
  std::string path;
  FolderChangeKind kind = FolderChangeKind::Grown;
  int64_t size = 0;       // 0 when deleted
  int64_t prev_size = 0;  // 0 when new
  int64_t change() const { return size - prev_size; }
};

struct FleetChanges {
  std::string host_name;
  std::string root;
  std::string from_stem;
  int64_t from_time = 0;
  std::string to_stem;
  int64_t to_time = 0;
  int64_t size = 0;
  int64_t prev_size = 0;
  uint64_t new_folders = 0;
  uint64_t deleted_folders = 0;
  uint64_t changed_folders = 0;
  std::vector<FolderChange> items;  // largest change first, at most the limit
};

/// What changed in the folders of `root` of `host` between the snapshots `from` and `to`
/// (stems; nothing: the root's last two). New and deleted folders are listed at their top
/// only; a folder that grew or shrank only through its changed subfolders is left to them.
/// GeneralLogicalErr for an unknown host, root or stem.
Result<FleetChanges> fleet_changes(PgConnection& db, const std::string& host, const std::string& root,
                                   const std::optional<std::string>& from, const std::optional<std::string>& to,
                                   size_t limit);

/// A folder of the fleet that grew the most over a time.
struct GrowingFolder {
  std::string host_name;
  std::string path;
  int64_t size = 0;
  int64_t growth = 0;
};

/// The `limit` folders of the whole fleet that grew most in the `days` before the newest
/// snapshot, a folder that is new in that time counting whole.
Result<std::vector<GrowingFolder>> fastest_growing(PgConnection& db, int64_t days, size_t limit);

void write_json(JsonWriter& w, const FleetHost& h);
void write_json(JsonWriter& w, const FolderHistory& h);
void write_json(JsonWriter& w, const FleetChanges& c);
void write_json(JsonWriter& w, const GrowingFolder& g);

}  // namespace ovelle
