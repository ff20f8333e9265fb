// The commands that change files (trash, delete, restore), as the dispatcher calls them, and
// whether the door allows them.
#pragma once

#include "core/commands/dispatcher.h"
#include "core/commands/removal_commands.h"
#include "core/wire/call_args.h"

namespace ovelle {

/// `move_to_trash` {"paths": [...]}: each entry of the tree on screen to the user's trash.
CommandAnswer on_move_to_trash(CommandContext& ctx, const CallArgs& in);

/// `delete_permanently` {"paths": [...]}: each entry removed, links never followed.
CommandAnswer on_delete_permanently(CommandContext& ctx, const CallArgs& in);

/// `restore_from_trash` {"paths": [...]}: each entry trashed from there put back.
CommandAnswer on_restore_from_trash(CommandContext& ctx, const CallArgs& in);

/// `open_entry` {"path"}: the file of the tree on screen opened with the default application.
CommandAnswer on_open_entry(CommandContext& ctx, const CallArgs& in);

/// `changes_allowed` {}: true when this door lets the page change files.
CommandAnswer on_changes_allowed(CommandContext& ctx, const CallArgs& in);

/// The answer of the three commands above: {"entries": [...], "root": DirView or null}.
std::string removal_report_json(const RemovalReport& report, RemovalKind kind);

}  // namespace ovelle
