// Moving entries to the trash, deleting them and restoring them, with the tree on screen updated
// in place: the commands that change files, and the only ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/entry_removal.h"
#include "core/base/result.h"
#include "core/base/system.h"
#include "core/commands/scan_state.h"
#include "core/wire/wire_records.h"

namespace ovelle {

enum class RemovalKind { Trash, Delete, Restore };

/// Which paths may be touched: those of the tree on screen (the page), or any a person typed
/// (the command line, where no tree is on screen). Either way a ".." word, the root of a file
/// system and the snapshot folder (or a folder holding it, or a file in it) are refused.
enum class RemovalScope { TreeOnScreen, TypedPaths };

/// What became of one path.
struct RemovalOutcome {
  std::string path;  // as it was asked for
  bool done = false;
  std::string error;      // why not, when not done
  DeleteLeftovers left;   // a delete: what could not be removed
};

struct RemovalReport {
  std::vector<RemovalOutcome> entries;  // in the order asked, each path once
  std::optional<DirView> root;          // the tree's root after the change; none without a tree
};

/// The text of the answer when a door does not allow changes to files.
CommandError changes_not_allowed();

/// Moves `paths` to the trash, deletes them or restores them, then takes them out of (or puts
/// them back into) the current tree, every folder above changing by exactly their size. Any
/// refused path refuses the whole call (GeneralLogicalErr naming it) before anything is touched;
/// past that, each path is answered on its own and the others still go. A partly deleted folder
/// is walked again, so the tree shows what is left of it.
Result<RemovalReport> change_entries(ScanState& state, System& system, EntryRemoval& removal,
                                     const std::vector<std::string>& paths, RemovalKind kind, RemovalScope scope);

/// The text of the answer when a door does not allow opening files.
CommandError opening_not_allowed();

/// Opens the file `path` of the tree on screen with the desktop's default application. Refused
/// as a trash refuses it, and also for a folder (the page opens those itself) and for an entry
/// that is a link by now, or lies below one: opening must not lead out of the tree.
Status open_entry(ScanState& state, EntryRemoval& desktop, const std::string& path);

}  // namespace ovelle
