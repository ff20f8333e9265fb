// A directory compared with a snapshot: found, new and deleted children, and folders only the
// snapshot still has.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/base/result.h"
#include "core/tree/scan_tree.h"
#include "core/snapshot/snapshot_children_cache.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// The children of `dir`, at `path`, each marked found (with its stored size and counts) or new against
/// the snapshot `stem`, plus one deleted record for every row of the snapshot under `dir` that
/// the tree no longer has; largest first. A deleted record carries its stored name and times
/// when the snapshot is `named`, else "[deleted folder]" or "[deleted file]" and epoch times.
/// `folder` is the snapshot folder. Fails with GeneralLogicalErr for a stem that is not a plain file name and with SqliteError
/// when the snapshot cannot be read (a missing one is not created).
/// Sizes are in `basis` when both the tree and the snapshot know it, else apparent; the
/// answer's `basis` says which. Folders where a mount begins carry it with `mounts`.
Result<DirListing> compare_children(const std::filesystem::path& folder, const ScanTree& tree, const Dir& dir,
                                    const std::string& path, const std::string& stem, SnapshotChildrenCache& cache,
                                    bool named = false, SizeBasis basis = SizeBasis::Apparent, bool mounts = false);

/// The children of the folder that the named snapshot `stem` had below `from` (at `from_path`) along `words`
/// (the first word a folder the tree no longer has in `from`), all as deleted records with
/// their stored names, figures and times; largest first. Nothing when a word leads nowhere (the
/// caller answers as for any unknown word); SqliteError when the snapshot cannot be read.
std::optional<Result<DirListing>> list_deleted_folder(const std::filesystem::path& folder, const ScanTree& tree,
                                                      const Dir& from, const std::string& from_path,
                                                      std::span<const std::string> words,
                                                      const std::string& stem, SnapshotChildrenCache& cache,
                                                      SizeBasis basis = SizeBasis::Apparent);

/// The root's view with its diff against the snapshot `stem` of `folder`. Never fails: a snapshot that is
/// missing, unreadable, unsafely named or without the root's row counts as an empty root.
/// The root is never new.
/// With `basis`, as compare_children: the view's `basis` says which sizes it carries.
DirView compare_root(const std::filesystem::path& folder, const ScanTree& tree, const std::string& stem,
                     SizeBasis basis = SizeBasis::Apparent);

/// The refusal of comparing a snapshot of `snapshot_root` with a tree of `tree_root`.
CommandError other_root_error(const std::string& stem, const std::string& snapshot_root, const std::string& tree_root);

}  // namespace ovelle
