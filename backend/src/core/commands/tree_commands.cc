// The commands on the shared state: each takes the lock or the cancel generation it needs,
// gathers the plain data (the tree, the snapshot folder) and calls the modules below.
#include "core/commands/tree_commands.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <tuple>

#include "core/base/local_time.h"
#include "core/query/dir_compare.h"
#include "core/query/dir_query.h"
#include "core/query/listing_page.h"
#include "core/tree/path_id.h"
#include "core/scan/disk_list.h"
#include "core/scan/disk_scan.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_tree.h"
#include "core/snapshot/snapshot_writer.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

// An upper bound, not a fixed number: scan_and_install takes the smaller of this and the default,
// so a default of 2 stays 2 and one of 16 drops to 4.
constexpr unsigned kWalkersBesideComparison = 4;

fs::path folder_of(const ScanState& state) { return snapshot_folder(state.app_data_dir); }

// The wording is repeated as kNoTree in tree_comparison.cc, so a change here has to be made there
// too for both to answer alike.
CommandError no_tree() { return CommandError::general("There is no root Dir object in backend memory state"); }

}  // namespace

// The new tree belongs to this call alone until replace_tree, so the walk and the root's view need
// no lock, and every return before that point leaves the installed tree as it was.
Result<DirView> scan_and_install(ScanState& state, System& system, const std::string& target,
                                 const std::string& snapshot_stem, bool snapshot_flag, const ProgressSink& progress,
                                 const ScanScope& scope, std::optional<SizeBasis> usage) {
  const fs::path folder = folder_of(state);
  unsigned workers = default_walk_workers();
  // With a stem that is not safe, both the root check and the early read are skipped and the walk
  // keeps its full number of workers.
  if (snapshot_flag && is_safe_stem(snapshot_stem)) {
    const fs::path file = snapshot_file_path(folder, snapshot_stem);
    // Refused before walking: a scan of one folder compared with a snapshot of another would
    // show every entry as new. Files without names do not know their root and are compared.
    Result<std::optional<SnapshotInfo>> info = read_snapshot_info(file);
    if (info && *info && (*info)->root_path != target) return other_root_error(snapshot_stem, (*info)->root_path, target);
    // Reading the snapshot's rows takes about as long as a walk of a large tree, so it runs
    // beside the walk: the first compared directory query then finds them ready.
    if (info) {
      // Reached only when the info could be read. An unreadable snapshot does not stop the scan
      // here: nothing is prepared, and compare_root meets the file after the walk.
      state.snapshot_children.prepare_in_background(file);
      // That reading is one thread among the walkers: beside 16 of them it got a seventeenth of
      // two cores, and the first compared query waited 80 to 650 ms for its end; beside 4 it
      // ends before the walk. A cold walk with 4 still takes 0.39 of du's time.
      workers = std::min(workers, kWalkersBesideComparison);
    }
  }
  // For a cancel, the scan starts here. If it remembers 7 and a cancel raises the count to 8, each
  // later check is true; a scan that begins afterwards remembers 8 and goes on.
  const uint64_t since = state.scan_cancel.begin();
  state.walks_started.fetch_add(1);
  CancelCheck cancelled = [&] { return state.scan_cancel.cancelled(since); };
  Result<std::unique_ptr<ScanTree>> tree = scan_directory(system, target, progress, workers, cancelled, &state.scan_folder, scope);
  if (!tree) return tree.error();
  const ScanTree& t = **tree;
  const SizeBasis basis = usage.value_or(SizeBasis::Apparent);
  DirView root = snapshot_flag ? compare_root(folder, t, snapshot_stem, basis) : to_dir_view(t, t.root(), t.root_id_path(), basis);
  // A caller that named no basis gets a view without one. Otherwise the basis compare_root may
  // have set stands, and the tree's own answer for the requested basis fills in when it set none.
  root.basis = usage ? std::optional(root.basis.value_or(t.basis(basis))) : std::nullopt;
  // A cancel can also arrive after the walk's last look at it, while the root is being compared,
  // so it is asked once more just before the tree would be installed.
  if (cancelled()) return scan_cancelled();
  // From here the state owns the tree, and another command may replace and free it at any moment.
  // `t` must not be read after this line, which is why `root` is completed above.
  state.replace_tree(std::move(*tree));
  return root;
}

// Ties the other overload to `cancel_scan`: the generation is taken before the file is opened, so
// a cancel at any point of the read is noticed.
Result<DirView> open_snapshot(ScanState& state, const std::string& stem, std::optional<SizeBasis> usage) {
  const uint64_t since = state.scan_cancel.begin();
  return open_snapshot(state, stem, [&] { return state.scan_cancel.cancelled(since); }, usage);
}

Result<DirView> open_snapshot(ScanState& state, const std::string& stem, const CancelCheck& cancelled,
                              std::optional<SizeBasis> usage) {
  Result<std::unique_ptr<ScanTree>> tree =
      load_snapshot_tree(folder_of(state), stem, "cannot be opened as a tree; it can still be compared with");
  // The load itself is not given the check, so a cancel takes effect once the file has been read.
  // It is asked before the load's error, so a cancelled open answers scan_cancelled() even if the
  // load failed too. An empty CancelCheck means the open cannot be cancelled.
  if (cancelled && cancelled()) return scan_cancelled();
  if (!tree) return tree.error();
  const ScanTree& t = **tree;
  DirView root = to_dir_view(t, t.root(), t.root_id_path(), usage.value_or(SizeBasis::Apparent));
  if (usage) root.basis = t.basis(*usage);
  state.replace_tree(std::move(*tree));
  return root;
}

Result<std::optional<std::string>> save_snapshot(ScanState& state, System& system, const std::string& selected_disk) {
  // Listed before the tree is locked: a slow disk must not hold the tree's queries.
  const std::vector<Volume> volumes = system.list_volumes();
  // One lock spans the check, the name and the write, so the size in the stem and the entries in
  // the file come from the same tree.
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  // A tree without entries counts as no tree here: the answer is a success holding no stem, not an
  // error.
  if (!state.current_tree || state.current_tree->empty()) return std::optional<std::string>();
  const ScanTree& tree = *state.current_tree;
  Result<std::string> stem = snapshot_stem(selected_disk, local_now(), tree.root().size);
  if (!stem) return stem.error();
  Status saved = save_tree(tree, snapshot_file_path(folder_of(state), *stem), selected_disk,
                           volume_holding(volumes, tree.root_path));
  if (!saved) return saved.error();
  // The stem may have been deleted earlier and still be marked as dropped. The mark is lifted only
  // after the file is written, so a failed save leaves it in place.
  state.dropped_comparisons.restore(*stem);
  return std::optional<std::string>(*stem);
}

namespace {

/// What a compared query does now that `stem` may have been dropped meanwhile.
enum class CompareMode { Plain, Compared, ComparedReportingDrop };

// Both callers ask this once per request under the tree lock and hand the mode down, so one
// request acts on one answer. Without the flag the dropped stems are not consulted at all.
CompareMode compare_mode(ScanState& state, bool snapshot_flag, const std::string& stem) {
  if (!snapshot_flag) return CompareMode::Plain;
  switch (state.dropped_comparisons.next(stem)) {
    case DroppedComparisons::Next::Compare: return CompareMode::Compared;
    case DroppedComparisons::Next::Uncompared: return CompareMode::Plain;
    case DroppedComparisons::Next::ReportOnce: return CompareMode::ComparedReportingDrop;
  }
  return CompareMode::Compared;
}

/// list_directory with the tree lock held and the tree there.
Result<DirListing> list_locked(ScanState& state, const fs::path& folder, const std::vector<std::string>& path_list,
                               CompareMode mode, const std::string& stem, const ListingOptions& options) {
  auto query = [&](bool compare) {
    return query_directory(*state.current_tree, folder, state.snapshot_children, path_list, compare, stem, options);
  };
  if (mode != CompareMode::ComparedReportingDrop) return query(mode == CompareMode::Compared);
  // The comparison is tried although the snapshot was deleted: its own failure is the message the
  // caller gets about the drop.
  Result<DirListing> compared = query(true);
  // Only the snapshot's own failure tells of the drop; a wrong path is no answer about it.
  const bool snapshot_failed = !compared && compared.error().kind != ErrorKind::GeneralLogicalErr;
  // Three outcomes: a listing is recorded with false, a failure of the snapshot with true, and a
  // GeneralLogicalErr such as a wrong path is not recorded, so the drop is still to be told by a
  // later query.
  if (compared || snapshot_failed) state.dropped_comparisons.reported(stem, snapshot_failed);
  return compared;
}

}  // namespace

Result<DirListing> list_directory(ScanState& state, const std::vector<std::string>& path_list, bool snapshot_flag,
                                  const std::string& prev_snapshot_stem, const ListingOptions& options) {
  const fs::path folder = folder_of(state);
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  return list_locked(state, folder, path_list, compare_mode(state, snapshot_flag, prev_snapshot_stem),
                     prev_snapshot_stem, options);
}

// Works in two steps under one lock: make sure the cache holds the folder for this key, then order
// it and cut out the page. The lock must last to the end, because the cache and the tree it refers
// to are both guarded by it.
Result<ListingPage> list_page(ScanState& state, const PageRequest& request) {
  const fs::path folder = folder_of(state);
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  const CompareMode mode = compare_mode(state, request.snapshot_flag, request.stem);
  const bool compared = mode != CompareMode::Plain;
  // Sort, direction, filter, offset and search are left out of the key, so changing them reuses
  // the kept listing. An uncompared listing does not depend on the stem, so the stem is left out
  // there, and requests naming different stems share one entry.
  PagedListingKey key{.tree_generation = state.tree_generation,
                      .path = request.path_list,
                      .compared = compared,
                      .stem = compared ? request.stem : std::string(),
                      .usage = request.options.usage,
                      .mounts = request.options.mounts};
  if (key.compared && is_safe_stem(request.stem)) {
    std::error_code ec;
    const fs::path file = snapshot_file_path(folder, request.stem);
    // These overloads report failure through `ec` and return a fixed value instead of throwing. A
    // file that has been deleted or written again therefore gives a different key from the one its
    // old listing was kept under.
    key.snapshot_size = fs::file_size(file, ec);
    key.snapshot_written = fs::last_write_time(file, ec);
  }
  const ScanTree& tree = *state.current_tree;
  PagedListingCache& cache = state.paged_listing;
  // A drop still to be told goes through the query that tells it, never through memory.
  if (mode == CompareMode::ComparedReportingDrop || !cache.holds(key)) {
    if (compared) {
      ListingOptions whole = request.options;
      // The kept listing must serve every page: cut to 10 records, it would have nothing for a
      // page at offset 50.
      whole.largest.reset();
      Result<DirListing> listing = list_locked(state, folder, request.path_list, mode, request.stem, whole);
      // Returned before `keep`, so a failed query does not put its error in place of the listing
      // already held.
      if (!listing) return listing.error();
      if (!request.options.usage) listing->basis.reset();
      cache.keep(std::move(key), std::move(*listing));
    } else {
      // Walked as query_directory walks: ids are formed from the names as found on disk.
      const Dir* dir = &tree.root();
      std::string path = tree.root_id_path();
      // An empty list stays at the root; {"a", "b"} goes down two levels. A word that is not found
      // returns before `keep`, leaving the cache as it was.
      for (const std::string& word : request.path_list) {
        dir = tree.find_subdir(*dir, word);
        if (!dir)
          return CommandError::general("Requested query path has word " + word + " which was not found in that directory");
        append_path(path, tree.name(*dir));
      }
      // Only the folder's place in the tree is kept, as an index into `dirs`, and cut_tree_page
      // reads the records from the tree. The index means something for this tree alone, which the
      // generation in the key ensures.
      cache.keep(std::move(key), TreeFolder{.dir = static_cast<uint32_t>(dir - tree.dirs.data()),
                                            .path = std::move(path),
                                            .basis = request.options.basis(),
                                            .mounts = request.options.mounts});
    }
  }
  // The filter is in the order: switched, the same listing serves.
  const std::vector<uint32_t>& order = cache.order(tree, request.sort, request.descending, request.changed_only);
  // Null when the cache holds a compared listing, which carries its own records and is cut without
  // the tree.
  if (const TreeFolder* plain = cache.folder()) {
    ListingPage page = cut_tree_page(tree, *plain, order, request.offset, request.limit, request.find);
    if (request.options.usage) page.rows.basis = tree.basis(request.options.basis());
    return page;
  }
  return cut_page(*cache.listing(), order, request.offset, request.limit, request.find);
}

Result<DirListing> list_directory(ScanState& state, const std::vector<std::string>& path_list, bool snapshot_flag,
                                  const std::string& prev_snapshot_stem, std::optional<size_t> largest) {
  ListingOptions options;
  options.largest = largest;
  return list_directory(state, path_list, snapshot_flag, prev_snapshot_stem, options);
}

Result<SpaceReport> where_space_went(ScanState& state, const std::string& stem, size_t limit) {
  Result<std::unique_ptr<ScanTree>> before = load_snapshot_tree(folder_of(state), stem, "cannot tell where the space went");
  if (!before) return before.error();
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  const ScanTree& now = *state.current_tree;
  // The roots can be compared only under the lock, since a scan may have installed another tree
  // while the snapshot was loading.
  if ((*before)->root_path != now.root_path) return other_root_error(stem, (*before)->root_path, now.root_path);
  return compare_space(now, **before, limit);
}

Result<std::vector<LargestFile>> largest_files(ScanState& state, const std::vector<std::string>& path_list,
                                               int64_t limit, const std::optional<std::string>& type, SizeBasis basis) {
  // Clamped while still signed: 0 and -5 both become 1, whereas -5 converted first would turn into
  // a huge count.
  const size_t held = static_cast<size_t>(std::clamp<int64_t>(limit, 1, kLargestFilesCap));
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  return largest_files_below(*state.current_tree, path_list, held, type, basis);
}

Result<NameSearch> find_entries(ScanState& state, const std::vector<std::string>& path_list, const std::string& pattern,
                                bool case_sensitive, int64_t limit, SizeBasis basis) {
  if (pattern.empty()) return CommandError::general("The search pattern is empty");
  const size_t held = static_cast<size_t>(std::clamp<int64_t>(limit, 1, kNameSearchCap));
  // Built before the lock is taken, so other queries do not wait for it.
  const NamePattern matcher(pattern, case_sensitive);
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  return search_names_below(*state.current_tree, path_list, matcher, held, basis);
}

Result<std::vector<FileTypeTotal>> file_types(ScanState& state, const std::vector<std::string>& path_list,
                                              SizeBasis basis) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  return file_types_below(*state.current_tree, path_list, basis);
}

Result<ItemsBelow> items_below(ScanState& state, const std::vector<std::string>& path_list) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  // Not a recursion: the first argument is a ScanTree, which selects the overload that works on
  // plain data.
  return items_below(*state.current_tree, path_list);
}

Result<ScopeComparison> compare_scan_scope(ScanState& state, const std::string& stem) {
  if (!is_safe_stem(stem))
    return CommandError::general("The snapshot name " + stem + " is not a file name in the snapshot folder");
  Result<RecordedScope> recorded = read_snapshot_scope(snapshot_file_path(folder_of(state), stem));
  if (!recorded) return recorded.error();
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return no_tree();
  // The current scope is copied while the lock is held, so the answer stays valid after the tree
  // is replaced.
  return ScopeComparison{state.current_tree->scope, std::move(*recorded)};
}

UnreadableFolders unreadable_folders(ScanState& state) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  const ScanTree* t = state.current_tree.get();
  if (!t) return {};
  return {t->unreadable_count, t->unreadable_paths};
}

TreeCounts tree_counts(ScanState& state) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  const ScanTree* t = state.current_tree.get();
  // The check on `dirs` also protects the subtraction below: the root is one of the entries, so 4
  // entries give 3 folders, but 0 minus 1 would wrap to a huge number.
  if (!t || t->dirs.empty()) return {};
  return {t->files.size(), t->dirs.size() - 1};
}

Result<DirView> tree_root(ScanState& state, std::optional<SizeBasis> usage, bool mounts) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree || state.current_tree->empty()) return no_tree();
  const ScanTree& t = *state.current_tree;
  DirView root = to_dir_view(t, t.root(), t.root_id_path(), usage.value_or(SizeBasis::Apparent), mounts);
  if (usage) root.basis = t.basis(*usage);
  return root;
}

RootSizes root_sizes(ScanState& state) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  const ScanTree* t = state.current_tree.get();
  if (!t || t->empty()) return {};
  return {t->root().size, t->size_of(t->root(), SizeBasis::Disk), t->has_usage};
}

Result<std::vector<SnapshotFileInfo>> list_snapshot_files(ScanState& state) { return list_snapshots(folder_of(state)); }

Result<std::vector<CatalogueEntry>> snapshots_newest_first(ScanState& state) {
  Result<std::vector<CatalogueEntry>> all = catalogue_snapshots(folder_of(state));
  if (!all) return all.error();
  // Names tell the minute only: within one, the recorded scan times decide, and names only
  // for files that do not record theirs.
  auto finished = [](const CatalogueEntry& e) { return e.info ? e.info->scan_finished : FileTime{0}; };
  std::stable_sort(all->begin(), all->end(), [&](const CatalogueEntry& a, const CatalogueEntry& b) {
    // std::tie binds references, so the two times need named variables. Comparing with > gives the
    // descending order.
    const FileTime fa = finished(a), fb = finished(b);
    return std::tie(a.name.stamp, fa, a.name.stem) > std::tie(b.name.stamp, fb, b.name.stem);
  });
  return all;
}

Status delete_snapshot_file(ScanState& state, const std::string& stem) {
  Status deleted = delete_snapshot(folder_of(state), stem);
  // Marked only after a successful delete, so a file that could not be removed goes on being
  // compared. The mark is what compare_mode later reads.
  if (deleted) state.dropped_comparisons.drop(stem);
  return deleted;
}

// Reads the snapshot folder alone, so it needs neither the lock nor a scanned tree.
Result<std::vector<HistoryPoint>> path_history(ScanState& state, const std::string& absolute_path) {
  return entry_history(folder_of(state), absolute_path);
}

}  // namespace ovelle
