// The page's read-only fleet commands, as the dispatcher calls them: each asks the fleet store
// the program was started with (--fleet URL) through its FleetReader.
#pragma once

#include "core/commands/dispatcher.h"
#include "core/wire/call_args.h"

namespace ovelle {

/// What every fleet command but fleet_store answers when the program has no store.
inline constexpr const char* kNoFleetStore =
    "No fleet store is connected: start Ovelle with --fleet URL (a PostgreSQL connection string)";

/// `fleet_store` {}: {"connected": false}, or true with the store's host, database and user.
CommandAnswer on_fleet_store(CommandContext& ctx, const CallArgs& in);

/// `fleet_hosts` {}: every host with its roots.
CommandAnswer on_fleet_hosts(CommandContext& ctx, const CallArgs& in);

/// `fleet_history` {"host", "path"}: one folder's size over the stored snapshots.
CommandAnswer on_fleet_history(CommandContext& ctx, const CallArgs& in);

/// `fleet_changes` {"host", "root", "from"?, "to"?, "limit"?}: what changed between two snapshots.
CommandAnswer on_fleet_changes(CommandContext& ctx, const CallArgs& in);

/// `fleet_tree` {"host", "root", "stem", "path"?, "compareTo"?}: a folder's subfolders in a
/// stored snapshot, compared with another when asked.
CommandAnswer on_fleet_tree(CommandContext& ctx, const CallArgs& in);

}  // namespace ovelle
