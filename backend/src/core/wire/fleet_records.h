// The records the fleet store answers (hosts and their roots, a folder's history, the changes
// between two snapshots, a folder listing of a stored snapshot) and their JSON. Plain data: the
// store's reader (PostgreSQL) lives in a module of its own, the dispatcher only writes these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_writer.h"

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

/// A folder of the fleet that grew the most over a time.
struct GrowingFolder {
  std::string host_name;
  std::string path;
  int64_t size = 0;
  int64_t growth = 0;
};

/// A subfolder in a stored snapshot; with a comparison, also what it was then. A folder that
/// exists in only one of the two has no size (or no previous size) there.
struct FleetFolder {
  std::string name;
  std::string path;
  std::optional<int64_t> size;  // nothing: deleted since the compared snapshot
  int64_t folders = 0;          // direct subfolders and files, in the snapshot (or, deleted, before)
  int64_t files = 0;
  std::optional<int64_t> prev_size;       // with a comparison: nothing when new
  std::optional<FolderChangeKind> kind;   // with a comparison: nothing when unchanged
};

/// The subfolders of one folder of a root in one stored snapshot, largest first.
struct FleetTree {
  std::string host_name;
  std::string root;
  std::string stem;
  int64_t time = 0;
  std::optional<std::string> compare_stem;
  int64_t compare_time = 0;
  FleetFolder folder;                 // the folder itself (its name is its path)
  std::vector<FleetFolder> children;  // deleted ones included when compared
};

void write_json(JsonWriter& w, const FleetHost& h);
void write_json(JsonWriter& w, const FolderHistory& h);
void write_json(JsonWriter& w, const FleetChanges& c);
void write_json(JsonWriter& w, const GrowingFolder& g);
void write_json(JsonWriter& w, const FleetTree& t);

}  // namespace ovelle
