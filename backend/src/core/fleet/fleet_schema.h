// The fleet store's tables: created and upgraded by the program, with a version, and their
// monthly partitions made before a snapshot lands in them.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/result.h"
#include "core/fleet/pg_connection.h"

namespace ovelle {

/// The layout this program writes and reads. A store of a later version is refused: an older
/// program must not write rows a newer layout would misread.
inline constexpr int64_t kFleetSchemaVersion = 1;

/// Creates the schema "ovelle" and its tables when they are missing, upgrades an older version,
/// and answers the version found before (0: a new store). Safe to run from several machines at
/// once (an advisory lock orders them). A newer store is a DatabaseGeneralErr.
Result<int64_t> init_fleet_store(PgConnection& db);

/// Makes the monthly partitions that a snapshot taken at `taken_ns` (ns since 1970, UTC) writes
/// into, each in a short transaction of its own: creating one locks its parent table, which
/// must not be held for the length of a push.
Status ensure_fleet_partitions(PgConnection& db, int64_t taken_ns);

/// "2026-12-16 20:34:42.123456+00": a time in the form PostgreSQL reads, to the microsecond.
std::string pg_timestamp(int64_t ns);

/// The time of a timestamptz answer (as the session prints it, in UTC) as ns since 1970.
int64_t parse_pg_timestamp(std::string_view text);

}  // namespace ovelle
