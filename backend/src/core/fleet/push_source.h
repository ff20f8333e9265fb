// What a push reads of a snapshot file: every row of its snapshot table, and the names of only
// the entries it stores, without rebuilding the tree. A daily push changes a few folders of a
// large tree; reading the rows is a fraction of rebuilding it, and the names are looked for once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/result.h"
#include "core/query/largest_files.h"
#include "core/query/space_change.h"
#include "core/snapshot/snapshot_schema.h"

namespace ovelle {

/// One row of a snapshot's table.
struct PushRow {
  int64_t id = 0;      // as stored
  int64_t parent = 0;  // the folder holding it, as stored; 0 for the root
  uint64_t size = 0;
  uint32_t folders = 0;
  uint32_t files = 0;
  bool dir = false;
};

/// An entry's full path, where its own name begins in it, and its last-write time.
struct PushName {
  std::string path;
  size_t name_at = 0;  // 0 for the root: its name is its path
  FileTime modified = 0;

  std::string_view name() const { return std::string_view(path).substr(name_at); }
};

/// A snapshot file as a push reads it.
class PushSource {
 public:
  /// The info record and every row in ascending stored id. GeneralLogicalErr for a file saved
  /// without names or by a newer version; SqliteError for a missing or damaged file.
  static Result<PushSource> read(const std::filesystem::path& file);

  const SnapshotInfo& info() const { return info_; }
  const std::vector<PushRow>& rows() const { return rows_; }
  /// The row of `id`, or nullptr.
  const PushRow* find(int64_t id) const;
  /// The paths of the entries `ids` (as stored), found in one walk of the file's names; an id the
  /// walk does not meet is left out. SqliteError for names that do not lead through the rows.
  Result<std::unordered_map<int64_t, PushName>> names(const std::vector<int64_t>& ids) const;

 private:
  std::filesystem::path file_;
  SnapshotInfo info_;
  std::vector<PushRow> rows_;
  std::vector<int64_t> ids_;  // the rows' ids alone: a search touches fewer cache lines
  int shift_ = 63;
  std::vector<uint32_t> buckets_;  // where the rows whose ids share their top bits begin
};

/// What a push keeps of a snapshot besides its folders: its `limit` largest files (as
/// find_largest_files answers from the root: largest first, equal sizes by path) and, given the
/// snapshot before, the `limit` largest changes since (compare_space's items); and the paths of
/// the entries `names_of`. All from one walk of each file's names.
struct PushTops {
  std::vector<LargestFile> largest;
  std::vector<SpaceItem> changes;
  std::unordered_map<int64_t, PushName> names;
};
Result<PushTops> push_tops(const PushSource& now, const PushSource* before, size_t limit, std::vector<int64_t> names_of);

}  // namespace ovelle
