// Pushing snapshots: the store's newest state of each root is compared with the snapshot, and
// only the folders that differ are written, by COPY, in one transaction per snapshot.
#include "core/fleet/fleet_push.h"

#include <algorithm>
#include <charconv>
#include <future>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/base/utf8.h"
#include "core/fleet/fleet_schema.h"
#include "core/fleet/push_source.h"
#include "core/snapshot/snapshot_catalogue.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace {

/// A snapshot of the folder that can be pushed.
struct LocalSnapshot {
  std::string stem;
  int64_t finished_ns = 0;
  std::string saved_for;
};

/// What the store holds of one folder: its newest sizes.
struct StoredDir {
  int64_t id = 0;
  int64_t size = 0;
  int64_t folders = 0;
  int64_t files = 0;
};

void append_number(std::string& row, int64_t n) {
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, n);
  row.append(text, end);
}

/// Feeds `count` rows to a COPY in pieces of about a megabyte, so a large first push never
/// holds its whole text at once.
std::function<bool(std::string&)> rows_of(size_t count, std::function<void(std::string&, size_t)> row) {
  auto next = std::make_shared<size_t>(0);
  return [=](std::string& buffer) {
    while (*next < count && buffer.size() < (1u << 20)) row(buffer, (*next)++);
    return *next < count;
  };
}

Result<int64_t> host_row(PgConnection& db, const HostIdentity& host) {
  Result<PgRows> r = db.query(
      "INSERT INTO ovelle.hosts (machine_id, host_name) VALUES ($1, $2) "
      "ON CONFLICT (machine_id) DO UPDATE SET host_name = EXCLUDED.host_name RETURNING host_id",
      {pg_param(host.machine_id), pg_param(to_lossy_utf8(host.host_name))});
  if (!r) return r.error();
  return r->integer(0, 0);
}

Result<int64_t> root_row(PgConnection& db, int64_t host_id, const std::string& root) {
  Result<PgRows> r = db.query(
      "INSERT INTO ovelle.roots (host_id, path) VALUES ($1, $2) ON CONFLICT (host_id, path) DO NOTHING", 
      {pg_param(host_id), pg_param(root)});
  if (!r) return r.error();
  r = db.query("SELECT root_id FROM ovelle.roots WHERE host_id = $1 AND path = $2", {pg_param(host_id), pg_param(root)});
  if (!r) return r.error();
  return r->integer(0, 0);
}

Result<std::optional<int64_t>> newest_stored(PgConnection& db, int64_t root_id) {
  Result<PgRows> r = db.query("SELECT max(finished_ns) FROM ovelle.snapshots WHERE root_id = $1", {pg_param(root_id)});
  if (!r) return r.error();
  return r->maybe_integer(0, 0);
}

struct SnapshotPush {
  int64_t root_id = 0;
  int64_t host_id = 0;
  const LocalSnapshot* local = nullptr;
  const PushSource* now = nullptr;
  const PushSource* previous = nullptr;  // the snapshot before this one, when at hand
  PushTops* tops = nullptr;
  int64_t previous_ns = 0;             // its scan end
  std::optional<Volume> disk;
};

enum class Outcome { Stored, AlreadyStored, Older };

/// One snapshot in one transaction. The root's row is locked first, so two pushes of one
/// machine at once take turns and the second finds the snapshot stored.
Result<Outcome> push_one(PgConnection& db, const SnapshotPush& p, const PushOptions& options, uint64_t& changed) {
  Outcome outcome = Outcome::Stored;
  const PushSource& now = *p.now;
  const std::string taken_at = pg_timestamp(p.local->finished_ns);
  Status done = in_transaction(db, [&]() -> Status {
    if (Result<PgRows> r = db.query("SELECT 1 FROM ovelle.roots WHERE root_id = $1 FOR UPDATE", {pg_param(p.root_id)}); !r)
      return r.error();
    Result<std::optional<int64_t>> newest = newest_stored(db, p.root_id);
    if (!newest) return newest.error();
    if (*newest && **newest >= p.local->finished_ns) {
      outcome = **newest == p.local->finished_ns ? Outcome::AlreadyStored : Outcome::Older;
      return success();
    }

    // The state to compare with, in ascending folder id: the store's newest snapshot of the
    // root. When that is the snapshot at hand (a daily push), its rows say the same as the
    // store's, without reading a row per folder from the server.
    std::vector<StoredDir> stored;
    if (p.previous && *newest && **newest == p.previous_ns) {
      for (const PushRow& r : p.previous->rows())
        if (r.dir) stored.push_back({r.id, static_cast<int64_t>(r.size), r.folders, r.files});
    } else if (*newest) {
      Result<PgRows> state = db.query(
          "SELECT dir_id, size, folders, files FROM ovelle.dirs WHERE root_id = $1 AND present", {pg_param(p.root_id)});
      if (!state) return state.error();
      stored.reserve(static_cast<size_t>(state->size()));
      for (int i = 0; i < state->size(); ++i)
        stored.push_back({state->integer(i, 0), state->integer(i, 1), state->integer(i, 2), state->integer(i, 3)});
      std::sort(stored.begin(), stored.end(), [](const StoredDir& a, const StoredDir& b) { return a.id < b.id; });
    }

    // Both sides in ascending id, so one pass finds what is new, changed and gone, and the rows
    // go out in that order: to the right edge of every index on (root, folder, ...), where the
    // ids, being hashes, would otherwise land all over them, a page split each.
    std::vector<const PushRow*> changed_dirs;
    std::vector<int64_t> changes;          // each one's change of size since its row before
    std::vector<int64_t> new_ids;          // those the store has no row of: they need a name
    std::vector<std::pair<int64_t, int64_t>> deleted;  // id, size before
    size_t k = 0;
    for (const PushRow& r : now.rows()) {
      if (!r.dir) continue;
      for (; k < stored.size() && stored[k].id < r.id; ++k) deleted.emplace_back(stored[k].id, stored[k].size);
      const int64_t size = static_cast<int64_t>(r.size);
      if (k < stored.size() && stored[k].id == r.id) {
        const StoredDir& was = stored[k++];
        if (was.size != size || was.folders != r.folders || was.files != r.files) {
          changed_dirs.push_back(&r);
          changes.push_back(size - was.size);
        }
        continue;
      }
      changed_dirs.push_back(&r);
      changes.push_back(size);
      new_ids.push_back(r.id);
    }
    for (; k < stored.size(); ++k) deleted.emplace_back(stored[k].id, stored[k].size);
    changed = changed_dirs.size() + deleted.size();
    // The names were looked for with the largest files, for the folders the snapshot before did
    // not have; the store's state may lack others.
    std::unordered_map<int64_t, PushName>& names = p.tops->names;
    std::vector<int64_t> unnamed;
    for (int64_t id : new_ids)
      if (!names.count(id)) unnamed.push_back(id);
    if (!unnamed.empty()) {
      Result<std::unordered_map<int64_t, PushName>> more = now.names(unnamed);
      if (!more) return more.error();
      names.merge(*more);
    }

    const PushRow* root = now.find(stored_id(path_id(now.info().root_path)));
    if (!root) return CommandError::sqlite("The snapshot " + p.local->stem + " has no row for its root");
    size_t dir_count = 0;
    for (const PushRow& r : now.rows()) dir_count += r.dir;
    std::vector<PgParam> snapshot{pg_param(p.root_id),
                                  pg_param(p.local->stem),
                                  pg_param(taken_at),
                                  pg_param(p.local->finished_ns),
                                  pg_param(static_cast<int64_t>(root->size)),
                                  pg_param(static_cast<int64_t>(now.rows().size())),
                                  pg_param(static_cast<int64_t>(dir_count)),
                                  pg_param(static_cast<int64_t>(changed)),
                                  p.disk ? pg_param(static_cast<int64_t>(p.disk->total_bytes)) : PgParam{},
                                  p.disk ? pg_param(static_cast<int64_t>(p.disk->free_bytes)) : PgParam{}};
    Result<PgRows> inserted = db.query(
        "INSERT INTO ovelle.snapshots (root_id, stem, taken_at, finished_ns, size, entry_count, dir_count, "
        "changed_dirs, disk_total, disk_free) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING snapshot_id",
        snapshot);
    if (!inserted) return inserted.error();
    const int64_t snapshot_id = inserted->integer(0, 0);

    std::string root_text;
    append_number(root_text, p.root_id);
    Status s = db.copy_in(
        "COPY ovelle.dir_sizes (root_id, dir_id, taken_at, size, folders, files, change) FROM STDIN",
        rows_of(changed_dirs.size() + deleted.size(), [&](std::string& row, size_t k) {
          row += root_text;
          row += '\t';
          if (k < changed_dirs.size()) {
            const PushRow& d = *changed_dirs[k];
            append_number(row, d.id);
            row.append("\t").append(taken_at).append("\t");
            append_number(row, static_cast<int64_t>(d.size));
            row += '\t';
            append_number(row, d.folders);
            row += '\t';
            append_number(row, d.files);
            row += '\t';
            append_number(row, changes[k]);
          } else {
            const auto& [id, before] = deleted[k - changed_dirs.size()];
            append_number(row, id);
            row.append("\t").append(taken_at).append("\t\\N\t\\N\t\\N\t");
            append_number(row, -before);
          }
          row += '\n';
        }));
    if (!s) return s;

    // The newest state, and the names of folders met for the first time. A root's first
    // snapshot has nothing to merge with (its row is locked), so its rows go straight in; later
    // ones merge their few changed rows through a temporary table.
    const bool first = !*newest;
    if (!first) {
      s = db.run("CREATE TEMP TABLE dir_updates (dir_id bigint, parent_id bigint, name text, size bigint, "
                 "folders bigint, files bigint) ON COMMIT DROP");
      if (!s) return s;
    }
    s = db.copy_in(first ? "COPY ovelle.dirs (root_id, dir_id, parent_id, name, size, folders, files, present) FROM STDIN"
                         : "COPY dir_updates FROM STDIN",
                   rows_of(changed_dirs.size(), [&](std::string& row, size_t k) {
                     const PushRow& d = *changed_dirs[k];
                     if (first) row.append(root_text).append("\t");
                     append_number(row, d.id);
                     row += '\t';
                     if (&d == root) {
                       row += "\\N";
                     } else {
                       append_number(row, d.parent);
                     }
                     row += '\t';
                     // A folder the store has a row of keeps its name there.
                     auto name = names.find(d.id);
                     append_copy_text(row, name == names.end() ? std::string() : to_lossy_utf8(name->second.name()));
                     row += '\t';
                     append_number(row, static_cast<int64_t>(d.size));
                     row += '\t';
                     append_number(row, d.folders);
                     row += '\t';
                     append_number(row, d.files);
                     row += first ? "\tt\n" : "\n";
                   }));
    if (!s) return s;
    Result<PgRows> r = PgRows(nullptr);
    if (!first) {
      r = db.query(
          "INSERT INTO ovelle.dirs (root_id, dir_id, parent_id, name, size, folders, files, present) "
          "SELECT $1, dir_id, parent_id, name, size, folders, files, true FROM dir_updates "
          "ON CONFLICT (root_id, dir_id) DO UPDATE SET size = EXCLUDED.size, folders = EXCLUDED.folders, "
          "files = EXCLUDED.files, present = true",
          {pg_param(p.root_id)});
      if (!r) return r.error();
    }
    if (!deleted.empty()) {
      std::string array = "{";
      for (size_t k = 0; k < deleted.size(); ++k) {
        if (k) array += ',';
        append_number(array, deleted[k].first);
      }
      array += '}';
      r = db.query(
          "UPDATE ovelle.dirs SET present = false, size = NULL, folders = NULL, files = NULL "
          "WHERE root_id = $1 AND dir_id = ANY($2::bigint[])",
          {pg_param(p.root_id), pg_param(array)});
      if (!r) return r.error();
    }

    std::string snapshot_text;
    append_number(snapshot_text, snapshot_id);
    const std::vector<LargestFile>& largest = p.tops->largest;
    s = db.copy_in("COPY ovelle.largest_files (snapshot_id, taken_at, rank, path, size, modified) FROM STDIN",
                   rows_of(largest.size(), [&](std::string& row, size_t k) {
                     const LargestFile& f = largest[k];
                     row.append(snapshot_text).append("\t").append(taken_at).append("\t");
                     append_number(row, static_cast<int64_t>(k + 1));
                     row += '\t';
                     append_copy_text(row, to_lossy_utf8(f.path));
                     row += '\t';
                     append_number(row, static_cast<int64_t>(f.size));
                     row.append("\t").append(pg_timestamp(f.modified)).append("\n");
                   }));
    if (!s) return s;

    if (p.previous) {
      const std::vector<SpaceItem>& items = p.tops->changes;
      s = db.copy_in(
          "COPY ovelle.space_changes (snapshot_id, taken_at, rank, path, is_dir, kind, size, prev_size, merged) FROM STDIN",
          rows_of(items.size(), [&](std::string& row, size_t k) {
            const SpaceItem& item = items[k];
            row.append(snapshot_text).append("\t").append(taken_at).append("\t");
            append_number(row, static_cast<int64_t>(k + 1));
            row += '\t';
            append_copy_text(row, to_lossy_utf8(item.path));
            row.append(item.is_dir ? "\tt\t" : "\tf\t").append(space_change_kind_name(item.kind)).append("\t");
            append_number(row, static_cast<int64_t>(item.size));
            row += '\t';
            append_number(row, static_cast<int64_t>(item.prev_size));
            row += '\t';
            append_number(row, static_cast<int64_t>(item.merged));
            row += '\n';
          }));
      if (!s) return s;
    }

    r = db.query("UPDATE ovelle.hosts SET last_push = now() WHERE host_id = $1", {pg_param(p.host_id)});
    if (!r) return r.error();
    if (options.before_commit && !options.before_commit())
      return CommandError{ErrorKind::DatabaseGeneralErr, "The push was stopped before " + p.local->stem + " was stored"};
    return success();
  });
  if (!done) return done.error();
  return outcome;
}

}  // namespace

Result<PushReport> push_snapshots(PgConnection& db, const std::filesystem::path& folder, const HostIdentity& host,
                                  const PushOptions& options) {
  if (Result<int64_t> layout = init_fleet_store(db); !layout) return layout.error();
  Result<std::vector<CatalogueEntry>> catalogue = catalogue_snapshots(folder);
  if (!catalogue) return catalogue.error();

  PushReport report;
  std::map<std::string, std::vector<LocalSnapshot>> by_root;
  for (const CatalogueEntry& e : *catalogue) {
    if (!e.info) {
      ++report.without_names;
      continue;
    }
    by_root[e.info->root_path].push_back({e.name.stem, e.info->scan_finished, e.info->saved_for});
  }
  if (by_root.empty()) return report;

  Result<int64_t> host_id = host_row(db, host);
  if (!host_id) return host_id.error();

  for (auto& [root, snapshots] : by_root) {
    std::sort(snapshots.begin(), snapshots.end(),
              [](const LocalSnapshot& a, const LocalSnapshot& b) { return a.finished_ns < b.finished_ns; });
    Result<int64_t> root_id = root_row(db, *host_id, to_lossy_utf8(root));
    if (!root_id) return root_id.error();
    Result<std::optional<int64_t>> newest = newest_stored(db, *root_id);
    if (!newest) return newest.error();

    // The snapshot the store's newest state came from, kept to find the largest changes.
    std::optional<PushSource> previous;
    const LocalSnapshot* previous_local = nullptr;
    auto read_local = [&](const std::string& stem) -> Result<PushSource> {
      if (!is_safe_stem(stem))
        return CommandError::general("The snapshot name " + stem + " is not a file name in the snapshot folder");
      return PushSource::read(snapshot_file_path(folder, stem));
    };
    for (const LocalSnapshot& local : snapshots) {
      if (*newest && local.finished_ns <= **newest) {
        if (local.finished_ns == **newest) {
          ++report.already_stored;
          previous_local = &local;
        } else {
          ++report.older_than_store;
        }
        continue;
      }
      // The snapshot before is read beside this one, on a second core. Without it the snapshot
      // is still pushed, only without its list of largest changes.
      std::future<Result<PushSource>> loading;
      if (previous_local && !previous) loading = std::async(std::launch::async, read_local, previous_local->stem);
      Result<PushSource> now = read_local(local.stem);
      if (loading.valid())
        if (auto loaded = loading.get()) previous = std::move(*loaded);
      if (!now) return now.error();
      // Names are looked for once: the largest files, the largest changes, and the folders the
      // snapshot before did not have (all of them without one), which the store may lack.
      std::vector<int64_t> new_folders;
      const std::vector<PushRow> none;
      const std::vector<PushRow>& before = previous ? previous->rows() : none;
      size_t k = 0;
      for (const PushRow& r : now->rows()) {
        if (!r.dir) continue;
        while (k < before.size() && before[k].id < r.id) ++k;
        if (k == before.size() || before[k].id != r.id || !before[k].dir) new_folders.push_back(r.id);
      }
      Result<PushTops> tops = push_tops(*now, previous ? &*previous : nullptr, kFleetTopRows, std::move(new_folders));
      if (!tops) return tops.error();
      if (Status s = ensure_fleet_partitions(db, local.finished_ns); !s) return s.error();

      SnapshotPush p;
      p.root_id = *root_id;
      p.host_id = *host_id;
      p.local = &local;
      p.now = &*now;
      p.previous = previous ? &*previous : nullptr;
      p.tops = &*tops;
      p.previous_ns = previous_local ? previous_local->finished_ns : 0;
      if (&local == &snapshots.back()) {
        for (const Volume& v : options.volumes)
          if (v.mount_path == root || v.mount_path == local.saved_for) p.disk = v;
      }
      uint64_t changed = 0;
      Result<Outcome> outcome = push_one(db, p, options, changed);
      if (!outcome) return outcome.error();
      if (*outcome == Outcome::Older) {
        ++report.older_than_store;
        continue;
      }
      if (*outcome == Outcome::AlreadyStored) {  // another push of this machine got there first
        ++report.already_stored;
        previous = std::move(*now);
        previous_local = &local;
        continue;
      }
      PushedSnapshot pushed{local.stem, to_lossy_utf8(root), changed};
      report.pushed.push_back(pushed);
      previous = std::move(*now);
      previous_local = &local;
      if (options.stored && !options.stored(pushed)) return report;
    }
  }
  return report;
}

}  // namespace ovelle
