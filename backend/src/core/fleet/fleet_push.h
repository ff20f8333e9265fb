// Pushing a machine's snapshots to the fleet store: what the store lacks, oldest first, each in
// one transaction, folders written only where they changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/base/system.h"
#include "core/fleet/pg_connection.h"

namespace ovelle {

/// Who pushes: the machine's stable id and its host name as shown in the fleet.
struct HostIdentity {
  std::string machine_id;
  std::string host_name;
};

/// One snapshot stored by a push.
struct PushedSnapshot {
  std::string stem;
  std::string root;
  uint64_t changed_dirs = 0;  // folder rows written: new, changed or deleted since the last one
};

struct PushReport {
  std::vector<PushedSnapshot> pushed;
  uint64_t already_stored = 0;
  uint64_t older_than_store = 0;  // not pushed: the store holds a later snapshot of that root
  uint64_t without_names = 0;     // not pushed: saved by a version that kept no names
};

/// How many of the largest files and of the largest changes each snapshot keeps.
inline constexpr size_t kFleetTopRows = 100;

struct PushOptions {
  /// The volumes now: the newest snapshot of a disk's root records its total and free space.
  std::vector<Volume> volumes;
  /// Told of each snapshot once it is committed. Answering false stops the push there; what was
  /// committed stays.
  std::function<bool(const PushedSnapshot&)> stored;
  /// Called inside a snapshot's transaction after its rows went out, before the commit;
  /// answering false fails the push and rolls that snapshot back. For tests of a push that dies
  /// half way.
  std::function<bool()> before_commit;
};

/// Sends the snapshots of the snapshot folder `folder` that the store does not hold, per root
/// oldest first, creating the store's layout when it is missing. A snapshot older than the
/// store's newest of its root is left out (the store keeps only changes, in time order). Each
/// snapshot is one transaction: a failure or a killed process leaves nothing of it, and the
/// next push sends it again; a snapshot already stored is stored once. Fails with the first
/// error (DatabaseGeneralErr from the store, or the snapshot reader's errors), after the
/// snapshots before it were committed.
Result<PushReport> push_snapshots(PgConnection& db, const std::filesystem::path& folder, const HostIdentity& host,
                                  const PushOptions& options = {});

}  // namespace ovelle
