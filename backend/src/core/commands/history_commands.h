// The commands that drive the history from the results, apart from the tree commands because
// they only combine them with the snapshot folder.
#pragma once

#include "core/wire/call_args.h"
#include "core/commands/dispatcher.h"

namespace ovelle {

// The commands that let a person drive the history from the results: compare the tree on screen
// with a snapshot, spell a typed path as scans do, chart an entry with times of day, and count
// the walks (how a test proves that a comparison did not walk the disk again). Each is one row
// of the dispatcher's table.

/// `compare_current_tree` {"snapshot": STEM}: the root's view compared with STEM.
CommandAnswer on_compare_current_tree(CommandContext& ctx, const CallArgs& in);

/// `prepare_comparison` {"snapshot": STEM}: null at once; STEM's rows are read meanwhile.
CommandAnswer on_prepare_comparison(CommandContext& ctx, const CallArgs& in);

/// `resolve_path` {"path": TEXT}: the text a scan of that folder uses as its root.
CommandAnswer on_resolve_path(CommandContext& ctx, const CallArgs& in);

/// `get_path_history_points` {"absolutePath": TEXT}: the entry in every snapshot, with times.
CommandAnswer on_path_history_points(CommandContext& ctx, const CallArgs& in);

/// `get_scan_counts` {}: {"walks": N}, the walks of a disk since the program started.
CommandAnswer on_scan_counts(CommandContext& ctx, const CallArgs& in);

}  // namespace ovelle
