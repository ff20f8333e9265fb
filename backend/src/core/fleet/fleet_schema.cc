// The fleet store's layout, version and partitions.
#include "core/fleet/fleet_schema.h"

#include <charconv>
#include <cstdio>

namespace ovelle {

namespace {

// Directory rows are written only when a folder changed; a folder's size at time T is its
// newest row at or before T, so every reader asks "the latest row of (root, dir) up to T", which
// the (root_id, dir_id, taken_at) index answers with one descent. `dirs` holds each folder's name,
// parent and newest state, the base the next push compares against without reading history.
// The folder tables name their root without a foreign key: a first push writes hundreds of
// thousands of rows, and a key checks each one; only the push writes them, under the root's lock.
// Each row also keeps its change since the folder's row before, so growth over any time is a sum
// over that time's rows alone, with no look-up of where each folder stood when it began.
// Pushes arrive in time order, so a block-range index on taken_at (a few pages a month) finds the
// rows of the last days for questions over the whole fleet.
// The three large tables are partitioned by month of taken_at: a year is twelve partitions per
// table, old months can be detached or dropped whole, and a query over a time range reads only
// its months. `snapshots` stays one table: it is small (one row per scan) and holds the unique
// key that makes a second push of a snapshot store nothing.
constexpr const char* kCreateV1 = R"sql(
CREATE SCHEMA IF NOT EXISTS ovelle;
CREATE TABLE ovelle.schema_version (
  version integer NOT NULL,
  upgraded_at timestamptz NOT NULL DEFAULT now());
CREATE TABLE ovelle.hosts (
  host_id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  machine_id text NOT NULL UNIQUE,
  host_name text NOT NULL,
  first_push timestamptz NOT NULL DEFAULT now(),
  last_push timestamptz NOT NULL DEFAULT now());
CREATE TABLE ovelle.roots (
  root_id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  host_id bigint NOT NULL REFERENCES ovelle.hosts,
  path text NOT NULL,
  UNIQUE (host_id, path));
CREATE TABLE ovelle.snapshots (
  snapshot_id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  root_id bigint NOT NULL REFERENCES ovelle.roots,
  stem text NOT NULL,
  taken_at timestamptz NOT NULL,
  finished_ns bigint NOT NULL,
  size bigint NOT NULL,
  entry_count bigint NOT NULL,
  dir_count bigint NOT NULL,
  changed_dirs bigint NOT NULL,
  disk_total bigint,
  disk_free bigint,
  pushed_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (root_id, finished_ns));
CREATE TABLE ovelle.dirs (
  root_id bigint NOT NULL,
  dir_id bigint NOT NULL,
  parent_id bigint,
  name text NOT NULL,
  size bigint,
  folders bigint,
  files bigint,
  present boolean NOT NULL,
  PRIMARY KEY (root_id, dir_id));
CREATE INDEX dirs_by_parent ON ovelle.dirs (root_id, parent_id);
CREATE TABLE ovelle.dir_sizes (
  root_id bigint NOT NULL,
  dir_id bigint NOT NULL,
  taken_at timestamptz NOT NULL,
  size bigint,
  folders bigint,
  files bigint,
  change bigint NOT NULL
) PARTITION BY RANGE (taken_at);
CREATE INDEX dir_sizes_by_dir ON ovelle.dir_sizes (root_id, dir_id, taken_at);
CREATE INDEX dir_sizes_by_time ON ovelle.dir_sizes USING brin (taken_at);
CREATE TABLE ovelle.largest_files (
  snapshot_id bigint NOT NULL,
  taken_at timestamptz NOT NULL,
  rank integer NOT NULL,
  path text NOT NULL,
  size bigint NOT NULL,
  modified timestamptz NOT NULL
) PARTITION BY RANGE (taken_at);
CREATE INDEX largest_files_by_snapshot ON ovelle.largest_files (snapshot_id);
CREATE TABLE ovelle.space_changes (
  snapshot_id bigint NOT NULL,
  taken_at timestamptz NOT NULL,
  rank integer NOT NULL,
  path text NOT NULL,
  is_dir boolean NOT NULL,
  kind text NOT NULL,
  size bigint NOT NULL,
  prev_size bigint NOT NULL,
  merged bigint NOT NULL
) PARTITION BY RANGE (taken_at);
CREATE INDEX space_changes_by_snapshot ON ovelle.space_changes (snapshot_id);
INSERT INTO ovelle.schema_version (version) VALUES (1);
)sql";

constexpr const char* kPartitionedTables[] = {"dir_sizes", "largest_files", "space_changes"};

// Any fixed number works; every program that changes the layout takes the same one.
constexpr const char* kLayoutLock = "SELECT pg_advisory_xact_lock(7308332140641469772)";

struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days).
CivilDate civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

std::string pg_timestamp(int64_t ns) {
  const int64_t micros = floor_div(ns, 1000);
  const int64_t secs = floor_div(micros, 1000000);
  const int64_t days = floor_div(secs, 86400);
  const int64_t in_day = secs - days * 86400;
  const CivilDate date = civil_from_days(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld.%06lld+00", static_cast<long long>(date.year),
                date.month, date.day, static_cast<long long>(in_day / 3600), static_cast<long long>(in_day / 60 % 60),
                static_cast<long long>(in_day % 60), static_cast<long long>(micros - secs * 1000000));
  return text;
}

int64_t parse_pg_timestamp(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS[.ffffff]+00
  auto number = [&](size_t at, size_t len) {
    int64_t n = 0;
    if (at + len <= text.size()) std::from_chars(text.data() + at, text.data() + at + len, n);
    return n;
  };
  if (text.size() < 19) return 0;
  const int64_t days = days_from_civil(number(0, 4), static_cast<unsigned>(number(5, 2)), static_cast<unsigned>(number(8, 2)));
  int64_t ns = (days * 86400 + number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2)) * 1000000000;
  if (text.size() > 20 && text[19] == '.') {
    size_t end = 20;
    int64_t frac = 0;
    int64_t scale = 1000000000;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      frac = frac * 10 + (text[end] - '0');
      scale /= 10;
      ++end;
    }
    ns += frac * scale;
  }
  return ns;
}

Result<int64_t> init_fleet_store(PgConnection& db) {
  int64_t found = 0;
  Status done = in_transaction(db, [&]() -> Status {
    if (Status s = db.run(kLayoutLock); !s) return s;
    Result<PgRows> exists = db.query("SELECT to_regclass('ovelle.schema_version') IS NOT NULL");
    if (!exists) return exists.error();
    if (exists->text(0, 0) == "t") {
      Result<PgRows> version = db.query("SELECT max(version) FROM ovelle.schema_version");
      if (!version) return version.error();
      found = version->maybe_integer(0, 0).value_or(0);
    }
    if (found > kFleetSchemaVersion)
      return CommandError{ErrorKind::DatabaseGeneralErr,
                          "The fleet store has layout version " + std::to_string(found) + ", newer than this program's " +
                              std::to_string(kFleetSchemaVersion) + ": update Ovelle to push to it"};
    if (found == 0) return db.run(kCreateV1);
    // Later layouts add their steps here, each from the version before it.
    return success();
  });
  if (!done) return done.error();
  return found;
}

Status ensure_fleet_partitions(PgConnection& db, int64_t taken_ns) {
  const CivilDate date = civil_from_days(floor_div(floor_div(taken_ns, 1000000000), 86400));
  const int64_t next_year = date.year + (date.month == 12);
  const unsigned next_month = date.month == 12 ? 1 : date.month + 1;
  char suffix[32], from[32], to[32];
  std::snprintf(suffix, sizeof suffix, "_%04lld_%02u", static_cast<long long>(date.year), date.month);
  std::snprintf(from, sizeof from, "%04lld-%02u-01 00:00:00+00", static_cast<long long>(date.year), date.month);
  std::snprintf(to, sizeof to, "%04lld-%02u-01 00:00:00+00", static_cast<long long>(next_year), next_month);
  for (const char* table : kPartitionedTables) {
    const std::string name = std::string("ovelle.") + table + suffix;
    Result<PgRows> exists = db.query("SELECT to_regclass($1) IS NOT NULL", {pg_param(name)});
    if (!exists) return exists.error();
    if (exists->text(0, 0) == "t") continue;
    // DDL takes no parameters; the name and bounds are formed above from integers only.
    Status made = in_transaction(db, [&] {
      if (Status s = db.run(kLayoutLock); !s) return s;
      return db.run("CREATE TABLE IF NOT EXISTS " + name + " PARTITION OF ovelle." + table + " FOR VALUES FROM ('" +
                    from + "') TO ('" + to + "')");
    });
    if (!made) return made;
  }
  return success();
}

}  // namespace ovelle
