// The commands on the shared state: every function that takes the ScanState lives here, and
// the modules below take plain data (a tree, a snapshot folder, a stem). The dispatcher and the
// command line both call these, so a command means the same through every door.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/base/system.h"
#include "core/commands/scan_state.h"
#include "core/query/file_types.h"
#include "core/query/items_below.h"
#include "core/query/largest_files.h"
#include "core/query/listing_page.h"
#include "core/query/name_search.h"
#include "core/query/space_change.h"
#include "core/scan/disk_walk.h"
#include "core/scan/progress_counter.h"
#include "core/snapshot/path_history.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// Walks `target` into a new tree and installs it; answers the root's view, compared with the
/// snapshot `snapshot_stem` when `snapshot_flag` is set. A failed scan keeps the previous tree,
/// and so does one that `state.scan_cancel` stops before it is installed. `scope` is what the
/// walk leaves out and whether it enters other file systems. With `usage`, the root's size is in
/// that basis and the view says which.
Result<DirView> scan_and_install(ScanState& state, System& system, const std::string& target,
                                 const std::string& snapshot_stem, bool snapshot_flag, const ProgressSink& progress,
                                 const ScanScope& scope = {}, std::optional<SizeBasis> usage = std::nullopt);

/// Installs the tree of the named snapshot `stem` as the current tree and answers its root's
/// view, as a scan without comparison would. A failure keeps the previous tree, and so does a
/// `cancel_scan` that arrives while the snapshot is read (answered scan_cancelled()).
Result<DirView> open_snapshot(ScanState& state, const std::string& stem, std::optional<SizeBasis> usage = std::nullopt);
Result<DirView> open_snapshot(ScanState& state, const std::string& stem, const CancelCheck& cancelled,
                              std::optional<SizeBasis> usage = std::nullopt);

/// Saves the current tree as the snapshot LETTER_STAMP_ROOTSIZE, the letter taken from
/// `selected_disk` and the stamp from the local time, and answers the stem it wrote. Holds the
/// tree lock throughout. No tree yet: nothing is written and nothing answered. A disk name that
/// gives no letter: GeneralLogicalErr, nothing opened. A database failure: SqliteError; a file
/// failure: FileSystemError; either way no file is left. The total and free bytes of the volume
/// holding the root (from `system`) go into the file for forecasts.
Result<std::optional<std::string>> save_snapshot(ScanState& state, System& system, const std::string& selected_disk);

/// Lists one directory of the current tree, largest first, compared with the snapshot
/// `prev_snapshot_stem` when `snapshot_flag` is set; `options` as ListingOptions says.
Result<DirListing> list_directory(ScanState& state, const std::vector<std::string>& path_list, bool snapshot_flag,
                                  const std::string& prev_snapshot_stem, const ListingOptions& options = {});
/// What list_page is asked: a folder as list_directory's, and which of its records in which order.
struct PageRequest {
  std::vector<std::string> path_list;
  bool snapshot_flag = false;
  std::string stem;
  PageSort sort = PageSort::Size;
  bool descending = true;
  uint64_t offset = 0;
  uint64_t limit = 0;
  std::optional<std::string> find;  // a record's name, whose place is answered
  ListingOptions options;           // usage and mounts; `largest` is not read
  bool changed_only = false;        // compared: only the records keep_changed keeps
};

/// One page of the folder's listing in the order asked (see cut_page). The whole listing and its
/// orders are kept for the next page of the same folder until the tree changes, another folder
/// or comparison is asked, or the compared file is written again.
Result<ListingPage> list_page(ScanState& state, const PageRequest& request);

/// The same cut to the `largest` records, in apparent sizes.
Result<DirListing> list_directory(ScanState& state, const std::vector<std::string>& path_list, bool snapshot_flag,
                                  const std::string& prev_snapshot_stem, std::optional<size_t> largest);

/// where_space_went: the current tree against the named snapshot `stem`. The snapshot is read
/// and rebuilt before the tree lock is taken, so directory queries are held up only for the
/// comparison itself.
Result<SpaceReport> where_space_went(ScanState& state, const std::string& stem, size_t limit);

/// largest_files: the largest files below the folder of the current tree at `path_list` (names
/// from the root). `limit` is held to 1..kLargestFilesCap. With `type`, only files of that type
/// (as get_file_types names it: ".iso", "no extension").
Result<std::vector<LargestFile>> largest_files(ScanState& state, const std::vector<std::string>& path_list,
                                               int64_t limit, const std::optional<std::string>& type = std::nullopt,
                                               SizeBasis basis = SizeBasis::Apparent);

/// find_entries: the entries below the folder of the current tree at `path_list` whose name
/// matches `pattern` (see NamePattern), the largest `limit` of them; `limit` is held to
/// 1..kNameSearchCap. An empty pattern is a GeneralLogicalErr.
Result<NameSearch> find_entries(ScanState& state, const std::vector<std::string>& path_list, const std::string& pattern,
                                bool case_sensitive, int64_t limit, SizeBasis basis = SizeBasis::Apparent);

/// get_file_types: size, count and share of every file type below the folder of the current
/// tree at `path_list`.
Result<std::vector<FileTypeTotal>> file_types(ScanState& state, const std::vector<std::string>& path_list,
                                              SizeBasis basis = SizeBasis::Apparent);

/// get_items_below: files and folders at any depth below the folder of the current tree at
/// `path_list`, and below each of its subfolders.
Result<ItemsBelow> items_below(ScanState& state, const std::vector<std::string>& path_list);

/// What the scan of the current tree and that of the snapshot `stem` walked: a comparison of
/// two scans that left out different things shows what one of them left out as added or deleted.
struct ScopeComparison {
  RecordedScope current;
  RecordedScope snapshot;
  bool same() const { return current == snapshot; }
};
/// No tree: GeneralLogicalErr as for list_directory; a stem that is not a file name:
/// GeneralLogicalErr; a file that cannot be read: SqliteError.
Result<ScopeComparison> compare_scan_scope(ScanState& state, const std::string& stem);

/// The folders the current scan could not read, and how many; none before a scan.
struct UnreadableFolders {
  uint64_t count = 0;
  std::vector<std::string> paths;
};
UnreadableFolders unreadable_folders(ScanState& state);

/// How many files and folders (the root left out) the current tree holds; zero before a scan.
struct TreeCounts {
  uint64_t files = 0;
  uint64_t folders = 0;
};
TreeCounts tree_counts(ScanState& state);

/// get_tree_root: the current tree's root view, its size in `usage` (the view says which) with
/// its mount when `mounts`. The page asks it when the size shown switches, instead of a scan.
Result<DirView> tree_root(ScanState& state, std::optional<SizeBasis> usage, bool mounts);

/// The current tree's root in both bases: its files' lengths and the bytes they take on disk
/// (as the apparent size when the tree does not know it). Zero before a scan.
struct RootSizes {
  uint64_t apparent = 0;
  uint64_t disk = 0;
  bool has_usage = false;
};
RootSizes root_sizes(ScanState& state);

/// The catalogue of the snapshot folder, in the folder's order (the page's own record).
Result<std::vector<SnapshotFileInfo>> list_snapshot_files(ScanState& state);

/// Every snapshot with what its name and info record say, newest first: one minute's by when
/// their scans ended, and by stem (the greater first) where a file does not record that.
Result<std::vector<CatalogueEntry>> snapshots_newest_first(ScanState& state);

/// Deletes the snapshot `stem` (delete_snapshot); a comparison still using it learns so once.
Status delete_snapshot_file(ScanState& state, const std::string& stem);

/// The entry's size in every snapshot that holds it (entry_history).
Result<std::vector<HistoryPoint>> path_history(ScanState& state, const std::string& absolute_path);

}  // namespace ovelle
