// Reading the fleet store: the hosts with their roots and pace, one folder's history, what
// changed between two snapshots of a root, and a folder's listing in a stored snapshot. Read only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/fleet/pg_connection.h"
#include "core/wire/fleet_records.h"

namespace ovelle {

/// Every host by name, each with its roots. DatabaseGeneralErr when the store cannot answer
/// (no layout yet included: "not a fleet store").
Result<std::vector<FleetHost>> fleet_hosts(PgConnection& db, int64_t window_days = 28);

/// The history of the folder `path` of the host `host` (its name or machine id): the root is the
/// host's longest root that holds the path. GeneralLogicalErr for an unknown host or a path
/// under none of its roots.
Result<FolderHistory> folder_history(PgConnection& db, const std::string& host, const std::string& path);

/// What changed in the folders of `root` of `host` between the snapshots `from` and `to`
/// (stems; nothing: the root's last two). New and deleted folders are listed at their top
/// only; a folder that grew or shrank only through its changed subfolders is left to them.
/// GeneralLogicalErr for an unknown host, root or stem.
Result<FleetChanges> fleet_changes(PgConnection& db, const std::string& host, const std::string& root,
                                   const std::optional<std::string>& from, const std::optional<std::string>& to,
                                   size_t limit);

/// The `limit` folders of the whole fleet that grew most in the `days` before the newest
/// snapshot, a folder that is new in that time counting whole.
Result<std::vector<GrowingFolder>> fastest_growing(PgConnection& db, int64_t days, size_t limit);

/// The subfolders of the folder `path` (nothing: the root) of `root` of `host` in its snapshot
/// `stem`: each one's newest row at or before the snapshot. With `compare_to` (another stem of
/// the root), each says how it changed since, and the folders deleted since are listed too.
/// GeneralLogicalErr for an unknown host, root, stem, or a folder in neither snapshot.
Result<FleetTree> fleet_tree(PgConnection& db, const std::string& host, const std::string& root, const std::string& stem,
                             const std::optional<std::string>& path, const std::optional<std::string>& compare_to);

}  // namespace ovelle
