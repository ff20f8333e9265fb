// Reading the fleet store. Every query names its values as parameters; sizes at a time are the
// newest row at or before it.
#include "core/fleet/fleet_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "core/fleet/fleet_schema.h"
#include "core/forecast/growth_fit.h"
#include "core/tree/path_id.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

namespace {

constexpr int64_t kNsPerDay = kSecondsPerDay * 1000000000LL;

/// A store without the layout answers "no such table"; say what that means.
CommandError store_error(const CommandError& e) {
  if (e.text.find("does not exist") != std::string::npos)
    return {ErrorKind::DatabaseGeneralErr, "This database is not a fleet store yet: ovelle push --to URL fills it"};
  return e;
}

struct HostRef {
  int64_t host_id = 0;
  std::string host_name;
};

/// A host by name or machine id.
Result<HostRef> find_host(PgConnection& db, const std::string& host) {
  Result<PgRows> r = db.query(
      "SELECT host_id, host_name FROM ovelle.hosts WHERE machine_id = $1 OR host_name = $1 ORDER BY machine_id = $1 DESC, "
      "last_push DESC LIMIT 1",
      {pg_param(host)});
  if (!r) return store_error(r.error());
  if (r->size() == 0) return CommandError::general("No host " + host + " in the fleet store");
  return HostRef{r->integer(0, 0), r->text(0, 1)};
}

/// The id a scan gives the folder `path` below `root`, when `path` is `root` or lies below it.
std::optional<uint64_t> folder_id(const std::string& root, std::string path) {
  while (path.size() > 1 && path.back() == '/' && path != root) path.pop_back();
  if (path == root || path + "/" == root) return ScanTree::dir_id(root);
  if (!path.starts_with(root)) return std::nullopt;
  std::string_view rest = std::string_view(path).substr(root.size());
  if (!root.ends_with('/')) {
    if (!rest.starts_with('/')) return std::nullopt;
    rest.remove_prefix(1);
  }
  std::string formed = root;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    std::string_view word = rest.substr(0, slash);
    if (!word.empty()) append_path(formed, word);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return ScanTree::dir_id(formed);
}

struct SnapshotRef {
  std::string stem;
  int64_t finished_ns = 0;
  std::string taken_at;
  int64_t size = 0;
};

struct RootRef {
  std::string host_name;
  int64_t root_id = 0;
  std::string path;
};

/// A host's root by its path, given with or without the trailing separator it was stored with.
Result<RootRef> find_root(PgConnection& db, const std::string& host, const std::string& root) {
  Result<HostRef> h = find_host(db, host);
  if (!h) return h.error();
  Result<PgRows> r = db.query("SELECT root_id, path FROM ovelle.roots WHERE host_id = $1 AND (path = $2 OR path = $2 || '/')",
                              {pg_param(h->host_id), pg_param(root)});
  if (!r) return store_error(r.error());
  if (r->size() == 0) return CommandError::general("No root " + root + " of " + h->host_name + " in the fleet store");
  return RootRef{h->host_name, r->integer(0, 0), r->text(0, 1)};
}

}  // namespace

Result<std::vector<FleetHost>> fleet_hosts(PgConnection& db, int64_t window_days) {
  Result<PgRows> hosts = db.query(
      "SELECT h.host_id, h.host_name, h.machine_id, h.last_push, r.root_id, r.path, l.stem, l.finished_ns, l.size, "
      "l.disk_total, l.disk_free, (SELECT count(*) FROM ovelle.snapshots c WHERE c.root_id = r.root_id) "
      "FROM ovelle.hosts h JOIN ovelle.roots r USING (host_id) "
      "JOIN LATERAL (SELECT * FROM ovelle.snapshots s WHERE s.root_id = r.root_id ORDER BY s.finished_ns DESC LIMIT 1) l ON true "
      "ORDER BY h.host_name, h.machine_id, r.path");
  if (!hosts) return store_error(hosts.error());
  // The sizes of each root's recent snapshots, for its pace: a range of the (root, time) key per
  // root. OFFSET 0 keeps the planner from folding the range into one pass over every snapshot
  // of the fleet, which it estimates cheaper and which grows with every day kept.
  Result<PgRows> recent = db.query(
      "SELECT r.root_id, s.finished_ns, s.size FROM ovelle.roots r "
      "JOIN LATERAL (SELECT finished_ns, size FROM ovelle.snapshots s WHERE s.root_id = r.root_id AND s.finished_ns >= "
      "(SELECT max(finished_ns) FROM ovelle.snapshots m WHERE m.root_id = r.root_id) - $1 OFFSET 0) s ON true "
      "ORDER BY r.root_id, s.finished_ns",
      {pg_param(window_days * kNsPerDay)});
  if (!recent) return store_error(recent.error());
  std::unordered_map<int64_t, std::vector<SizePoint>> series;
  for (int i = 0; i < recent->size(); ++i)
    series[recent->integer(i, 0)].push_back({recent->integer(i, 1) / 1000000000, recent->integer(i, 2)});

  GrowthWindow window;
  window.days = window_days;
  std::vector<FleetHost> out;
  int64_t last_host = -1;
  for (int i = 0; i < hosts->size(); ++i) {
    if (hosts->integer(i, 0) != last_host) {
      last_host = hosts->integer(i, 0);
      out.push_back({hosts->text(i, 1), hosts->text(i, 2), parse_pg_timestamp(hosts->text(i, 3)), {}});
    }
    FleetRoot root;
    root.path = hosts->text(i, 5);
    root.last_stem = hosts->text(i, 6);
    root.last_snapshot = hosts->integer(i, 7);
    root.size = hosts->integer(i, 8);
    root.disk_total = hosts->maybe_integer(i, 9);
    root.disk_free = hosts->maybe_integer(i, 10);
    root.snapshots = hosts->integer(i, 11);
    const std::vector<SizePoint>& points = series[hosts->integer(i, 4)];
    const GrowthFit fit = fit_growth(points, window);
    if (fit.trend != Trend::NeedsMore) {
      root.growth_per_week = fit.per_day * 7;
      if (root.disk_free)
        if (auto full = days_until_full(fit, static_cast<uint64_t>(std::max<int64_t>(0, *root.disk_free))))
          root.full_in_days = full->days;
    }
    out.back().roots.push_back(std::move(root));
  }
  return out;
}

Result<FolderHistory> folder_history(PgConnection& db, const std::string& host, const std::string& path) {
  // The host and its roots in one statement, the snapshots and the folder's rows in another: a
  // history is a handful of index entries, and each statement's trip costs as much as its work.
  Result<PgRows> roots = db.query(
      "SELECT h.host_name, r.root_id, r.path FROM (SELECT host_id, host_name FROM ovelle.hosts WHERE machine_id = $1 OR "
      "host_name = $1 ORDER BY machine_id = $1 DESC, last_push DESC LIMIT 1) h LEFT JOIN ovelle.roots r USING (host_id)",
      {pg_param(host)});
  if (!roots) return store_error(roots.error());
  if (roots->size() == 0) return CommandError::general("No host " + host + " in the fleet store");
  const std::string host_name = roots->text(0, 0);
  int64_t root_id = -1;
  std::string root;
  uint64_t id = 0;
  for (int i = 0; i < roots->size(); ++i) {
    if (roots->is_null(i, 1)) continue;
    const std::string candidate = roots->text(i, 2);
    if (auto found = folder_id(candidate, path); found && candidate.size() > root.size()) {
      root_id = roots->integer(i, 1);
      root = candidate;
      id = *found;
    }
  }
  if (root_id < 0) return CommandError::general("No root of " + host_name + " in the fleet store holds " + path);

  FolderHistory out{host_name, root, path, {}};
  // Snapshots and the folder's rows (few: one per change) in one time order, each row before a
  // snapshot of its time, so each snapshot takes the size of the last row before it.
  Result<PgRows> merged = db.query(
      "SELECT taken_at, true AS is_row, NULL AS stem, NULL::bigint AS finished_ns, size FROM ovelle.dir_sizes "
      "WHERE root_id = $1 AND dir_id = $2 UNION ALL "
      "SELECT taken_at, false, stem, finished_ns, NULL FROM ovelle.snapshots WHERE root_id = $1 "
      "ORDER BY taken_at, is_row DESC, finished_ns",
      {pg_param(root_id), pg_param(static_cast<int64_t>(id))});
  if (!merged) return store_error(merged.error());
  std::optional<int64_t> size;
  for (int i = 0; i < merged->size(); ++i) {
    if (merged->text(i, 1) == "t")
      size = merged->maybe_integer(i, 4);
    else
      out.points.push_back({merged->text(i, 2), merged->integer(i, 3), size});
  }
  return out;
}

Result<FleetChanges> fleet_changes(PgConnection& db, const std::string& host, const std::string& root,
                                   const std::optional<std::string>& from, const std::optional<std::string>& to,
                                   size_t limit) {
  Result<RootRef> r = find_root(db, host, root);
  if (!r) return r.error();
  const int64_t root_id = r->root_id;
  FleetChanges out;
  out.host_name = r->host_name;
  out.root = r->path;

  Result<PgRows> snaps = db.query(
      "SELECT stem, finished_ns, taken_at, size FROM ovelle.snapshots WHERE root_id = $1 ORDER BY finished_ns DESC",
      {pg_param(root_id)});
  if (!snaps) return store_error(snaps.error());
  std::vector<SnapshotRef> all;
  for (int i = 0; i < snaps->size(); ++i)
    all.push_back({snaps->text(i, 0), snaps->integer(i, 1), snaps->text(i, 2), snaps->integer(i, 3)});
  auto pick = [&](const std::optional<std::string>& stem, size_t fallback) -> Result<SnapshotRef> {
    if (!stem) {
      if (fallback >= all.size())
        return CommandError::general("The fleet store holds fewer than two snapshots of " + out.root);
      return all[fallback];
    }
    for (const SnapshotRef& s : all)
      if (s.stem == *stem) return s;
    return CommandError::general("No snapshot " + *stem + " of " + out.root + " in the fleet store");
  };
  Result<SnapshotRef> later = pick(to, 0);
  if (!later) return later.error();
  Result<SnapshotRef> earlier = pick(from, from || !to ? 1 : 0);
  if (!earlier) return earlier.error();
  if (!from && to) {  // TO alone: compare with the snapshot before it
    auto it = std::find_if(all.begin(), all.end(), [&](const SnapshotRef& s) { return s.finished_ns < later->finished_ns; });
    if (it == all.end()) return CommandError::general("No snapshot of " + out.root + " comes before " + later->stem);
    earlier = *it;
  }
  if (earlier->finished_ns > later->finished_ns) std::swap(*earlier, *later);
  out.from_stem = earlier->stem;
  out.from_time = earlier->finished_ns;
  out.to_stem = later->stem;
  out.to_time = later->finished_ns;
  out.size = later->size;
  out.prev_size = earlier->size;

  // Every folder with a row in (from, to]: its newest such row, and its size at `from`.
  Result<PgRows> changed = db.query(
      "SELECT c.dir_id, c.size, p.size, d.parent_id FROM "
      "(SELECT DISTINCT ON (dir_id) dir_id, size FROM ovelle.dir_sizes WHERE root_id = $1 AND taken_at > $2 "
      " AND taken_at <= $3 ORDER BY dir_id, taken_at DESC) c "
      "LEFT JOIN LATERAL (SELECT size FROM ovelle.dir_sizes b WHERE b.root_id = $1 AND b.dir_id = c.dir_id "
      " AND b.taken_at <= $2 ORDER BY b.taken_at DESC LIMIT 1) p ON true "
      "JOIN ovelle.dirs d ON d.root_id = $1 AND d.dir_id = c.dir_id",
      {pg_param(root_id), pg_param(earlier->taken_at), pg_param(later->taken_at)});
  if (!changed) return store_error(changed.error());

  struct Row {
    int64_t id;
    std::optional<int64_t> parent;
    FolderChange change;
  };
  std::vector<Row> rows;
  std::unordered_map<int64_t, size_t> index;
  for (int i = 0; i < changed->size(); ++i) {
    const std::optional<int64_t> now = changed->maybe_integer(i, 1);
    const std::optional<int64_t> before = changed->maybe_integer(i, 2);
    if (!now && !before) continue;  // came and went between the two
    FolderChange c;
    c.size = now.value_or(0);
    c.prev_size = before.value_or(0);
    c.kind = !before ? FolderChangeKind::New
             : !now  ? FolderChangeKind::Deleted
             : c.size >= c.prev_size ? FolderChangeKind::Grown
                                     : FolderChangeKind::Shrunk;
    if (c.kind == FolderChangeKind::New) ++out.new_folders;
    if (c.kind == FolderChangeKind::Deleted) ++out.deleted_folders;
    if (c.kind == FolderChangeKind::Grown || c.kind == FolderChangeKind::Shrunk) {
      if (c.size == c.prev_size) continue;  // only its counts changed
      ++out.changed_folders;
    }
    index[changed->integer(i, 0)] = rows.size();
    rows.push_back({changed->integer(i, 0), changed->maybe_integer(i, 3), c});
  }
  // A new or deleted folder below another is part of it; a folder whose change is wholly its
  // subfolders' is explained by them, and only they are listed.
  std::unordered_map<int64_t, int64_t> child_changes;  // parent: the sum of its subfolders' changes
  for (const Row& row : rows)
    if (row.parent) child_changes[*row.parent] += row.change.change();
  std::vector<const Row*> shown;
  for (const Row& row : rows) {
    const bool whole = row.change.kind == FolderChangeKind::New || row.change.kind == FolderChangeKind::Deleted;
    if (whole && row.parent) {
      auto p = index.find(*row.parent);
      if (p != index.end() && rows[p->second].change.kind == row.change.kind) continue;
    }
    if (!whole) {
      auto c = child_changes.find(row.id);
      if (c != child_changes.end() && c->second == row.change.change()) continue;
    }
    shown.push_back(&row);
  }
  std::sort(shown.begin(), shown.end(), [](const Row* a, const Row* b) {
    const int64_t x = std::llabs(a->change.change()), y = std::llabs(b->change.change());
    return x != y ? x > y : a->id < b->id;
  });
  if (shown.size() > limit) shown.resize(limit);
  if (shown.empty()) return out;

  // Paths of the shown folders only, climbing their parents in the store.
  std::string ids = "{";
  for (const Row* row : shown) {
    if (ids.size() > 1) ids += ',';
    ids += std::to_string(row->id);
  }
  ids += "}";
  Result<PgRows> names = db.query(
      "WITH RECURSIVE up(start, parent_id, name, depth) AS ("
      " SELECT dir_id, parent_id, name, 0 FROM ovelle.dirs WHERE root_id = $1 AND dir_id = ANY($2::bigint[])"
      " UNION ALL SELECT up.start, d.parent_id, d.name, up.depth + 1 FROM up JOIN ovelle.dirs d"
      " ON d.root_id = $1 AND d.dir_id = up.parent_id WHERE up.depth < 100000)"
      "SELECT start, name FROM up ORDER BY start, depth DESC",
      {pg_param(root_id), pg_param(ids)});
  if (!names) return store_error(names.error());
  std::unordered_map<int64_t, std::string> paths;
  for (int i = 0; i < names->size(); ++i) {
    std::string& p = paths[names->integer(i, 0)];
    p = p.empty() ? names->text(i, 1) : join_path(p, names->text(i, 1));
  }
  for (const Row* row : shown) {
    FolderChange c = row->change;
    c.path = paths[row->id];
    out.items.push_back(std::move(c));
  }
  return out;
}

namespace {

/// Folders (root, folder) and their growth since a time.
struct Growth {
  int64_t root_id;
  int64_t dir_id;
  int64_t growth;
};

std::string bigint_array(const std::vector<int64_t>& values) {
  std::string out = "{";
  for (int64_t v : values) out.append(out.size() > 1 ? "," : "").append(std::to_string(v));
  return out + "}";
}

/// The growth since `since` of each folder asked for, from its own rows (one index range each).
Result<std::vector<Growth>> growth_of(PgConnection& db, const std::string& since, const std::vector<std::pair<int64_t, int64_t>>& folders) {
  std::vector<int64_t> roots, dirs;
  for (const auto& [root, dir] : folders) {
    roots.push_back(root);
    dirs.push_back(dir);
  }
  Result<PgRows> r = db.query(
      "SELECT u.root_id, u.dir_id, (SELECT coalesce(sum(change), 0) FROM ovelle.dir_sizes d WHERE d.root_id = u.root_id "
      "AND d.dir_id = u.dir_id AND d.taken_at > $1) FROM unnest($2::bigint[], $3::bigint[]) u (root_id, dir_id)",
      {pg_param(since), pg_param(bigint_array(roots)), pg_param(bigint_array(dirs))});
  if (!r) return store_error(r.error());
  std::vector<Growth> out;
  for (int i = 0; i < r->size(); ++i) out.push_back({r->integer(i, 0), r->integer(i, 1), r->integer(i, 2)});
  std::sort(out.begin(), out.end(), [](const Growth& a, const Growth& b) { return a.growth > b.growth; });
  return out;
}

/// The `limit` fastest-growing folders without summing every folder's rows, when that can be
/// shown to give the same answer; nothing when it cannot. The rows of the time with the largest
/// changes are read first; the exact growth of the first folders among them gives a bar T that
/// `limit` folders reach. A folder has at most one row per snapshot of its root, R at most in
/// the time, so a folder that reaches T has a row of at least T / R: when every such row is
/// among those read, only their folders can be in the answer, and only theirs are summed.
Result<std::optional<std::vector<Growth>>> growing_from_largest_rows(PgConnection& db, const std::string& since,
                                                                     int64_t since_ns, size_t limit) {
  constexpr int64_t kRowsRead = 4096;
  Result<PgRows> rows = db.query(
      "SELECT root_id, dir_id, change FROM ovelle.dir_sizes WHERE taken_at > $1 ORDER BY change DESC LIMIT $2",
      {pg_param(since), pg_param(kRowsRead)});
  if (!rows) return store_error(rows.error());
  std::vector<std::pair<int64_t, int64_t>> first;
  std::set<std::pair<int64_t, int64_t>> seen;
  for (int i = 0; i < rows->size() && first.size() < std::max<size_t>(64, 2 * limit); ++i)
    if (seen.insert({rows->integer(i, 0), rows->integer(i, 1)}).second) first.push_back({rows->integer(i, 0), rows->integer(i, 1)});
  if (first.size() < limit) return std::optional<std::vector<Growth>>();
  Result<std::vector<Growth>> sample = growth_of(db, since, first);
  if (!sample) return sample.error();
  const int64_t bar = (*sample)[limit - 1].growth;
  if (bar <= 0) return std::optional<std::vector<Growth>>();
  // Snapshots are counted from a microsecond before the bound, so none with rows in the time
  // is missed; counting one more only lowers the bar.
  Result<PgRows> most = db.query(
      "SELECT coalesce(max(c), 0) FROM ovelle.roots r CROSS JOIN LATERAL (SELECT count(*) AS c FROM ovelle.snapshots s "
      "WHERE s.root_id = r.root_id AND s.finished_ns > $1) x",
      {pg_param(since_ns - 1000)});
  if (!most) return store_error(most.error());
  const int64_t per_root = std::max<int64_t>(1, most->integer(0, 0));
  const int64_t least = bar / per_root + (bar % per_root != 0);
  const bool all_read = rows->size() < kRowsRead || rows->integer(rows->size() - 1, 2) < least;
  if (!all_read) return std::optional<std::vector<Growth>>();
  std::vector<std::pair<int64_t, int64_t>> candidates;
  seen.clear();
  for (int i = 0; i < rows->size() && rows->integer(i, 2) >= least; ++i)
    if (seen.insert({rows->integer(i, 0), rows->integer(i, 1)}).second) candidates.push_back({rows->integer(i, 0), rows->integer(i, 1)});
  Result<std::vector<Growth>> exact = growth_of(db, since, candidates);
  if (!exact) return exact.error();
  if (exact->size() > limit) exact->resize(limit);
  return std::optional<std::vector<Growth>>(std::move(*exact));
}

}  // namespace

Result<std::vector<GrowingFolder>> fastest_growing(PgConnection& db, int64_t days, size_t limit) {
  Result<PgRows> newest = db.query("SELECT max(taken_at) FROM ovelle.snapshots");
  if (!newest) return store_error(newest.error());
  if (newest->is_null(0, 0) || limit == 0) return std::vector<GrowingFolder>{};
  const int64_t since_ns = parse_pg_timestamp(newest->text(0, 0)) - days * kNsPerDay;
  const std::string since = pg_timestamp(since_ns);
  // Growth over the time is the sum of the changes its rows carry; the bound is a value, so only
  // the partitions of those days are read.
  Result<std::optional<std::vector<Growth>>> quick = growing_from_largest_rows(db, since, since_ns, limit);
  if (!quick) return quick.error();
  std::vector<Growth> top;
  if (*quick) {
    top = std::move(**quick);
  } else {
    Result<PgRows> all = db.query(
        "SELECT root_id, dir_id, sum(change) AS growth FROM ovelle.dir_sizes WHERE taken_at > $1 "
        "GROUP BY root_id, dir_id ORDER BY growth DESC LIMIT $2",
        {pg_param(since), pg_param(static_cast<int64_t>(limit))});
    if (!all) return store_error(all.error());
    for (int i = 0; i < all->size(); ++i) top.push_back({all->integer(i, 0), all->integer(i, 1), all->integer(i, 2)});
  }
  std::vector<int64_t> roots, dirs, growths;
  for (const Growth& g : top) {
    roots.push_back(g.root_id);
    dirs.push_back(g.dir_id);
    growths.push_back(g.growth);
  }
  Result<PgRows> r = db.query(
      "SELECT h.host_name, g.root_id, g.dir_id, coalesce(d.size, 0), g.growth FROM "
      "unnest($1::bigint[], $2::bigint[], $3::bigint[]) g (root_id, dir_id, growth) "
      "JOIN ovelle.dirs d ON d.root_id = g.root_id AND d.dir_id = g.dir_id "
      "JOIN ovelle.roots r ON r.root_id = g.root_id JOIN ovelle.hosts h ON h.host_id = r.host_id "
      "ORDER BY g.growth DESC, h.host_name",
      {pg_param(bigint_array(roots)), pg_param(bigint_array(dirs)), pg_param(bigint_array(growths))});
  if (!r) return store_error(r.error());
  std::vector<GrowingFolder> out;
  for (int i = 0; i < r->size(); ++i) {
    Result<PgRows> names = db.query(
        "WITH RECURSIVE up(parent_id, name, depth) AS ("
        " SELECT parent_id, name, 0 FROM ovelle.dirs WHERE root_id = $1 AND dir_id = $2"
        " UNION ALL SELECT d.parent_id, d.name, up.depth + 1 FROM up JOIN ovelle.dirs d"
        " ON d.root_id = $1 AND d.dir_id = up.parent_id WHERE up.depth < 100000)"
        "SELECT name FROM up ORDER BY depth DESC",
        {pg_param(r->integer(i, 1)), pg_param(r->integer(i, 2))});
    if (!names) return store_error(names.error());
    std::string path;
    for (int k = 0; k < names->size(); ++k) path = path.empty() ? names->text(k, 0) : join_path(path, names->text(k, 0));
    out.push_back({r->text(i, 0), path, r->integer(i, 3), r->integer(i, 4)});
  }
  return out;
}

Result<FleetTree> fleet_tree(PgConnection& db, const std::string& host, const std::string& root, const std::string& stem,
                             const std::optional<std::string>& path, const std::optional<std::string>& compare_to) {
  Result<RootRef> r = find_root(db, host, root);
  if (!r) return r.error();
  const int64_t root_id = r->root_id;
  FleetTree out;
  out.host_name = r->host_name;
  out.root = r->path;

  auto snapshot = [&](const std::string& wanted) -> Result<SnapshotRef> {
    Result<PgRows> s = db.query("SELECT stem, finished_ns, taken_at, size FROM ovelle.snapshots WHERE root_id = $1 AND stem = $2",
                                {pg_param(root_id), pg_param(wanted)});
    if (!s) return store_error(s.error());
    if (s->size() == 0) return CommandError::general("No snapshot " + wanted + " of " + out.root + " in the fleet store");
    return SnapshotRef{s->text(0, 0), s->integer(0, 1), s->text(0, 2), s->integer(0, 3)};
  };
  Result<SnapshotRef> shown = snapshot(stem);
  if (!shown) return shown.error();
  out.stem = shown->stem;
  out.time = shown->finished_ns;
  std::optional<SnapshotRef> before;
  if (compare_to) {
    Result<SnapshotRef> other = snapshot(*compare_to);
    if (!other) return other.error();
    before = *other;
    out.compare_stem = other->stem;
    out.compare_time = other->finished_ns;
  }

  const std::string folder_path = path.value_or(out.root);
  const std::optional<uint64_t> id = folder_id(out.root, folder_path);
  if (!id) return CommandError::general(folder_path + " is not below " + out.root);
  // The folder and its subfolders, each at both times: the newest row at or before each. Without
  // a comparison the second time is NULL, which no row matches.
  const PgParam compare_at = before ? pg_param(before->taken_at) : PgParam{};
  Result<PgRows> rows = db.query(
      "SELECT d.dir_id = $2, d.name, t.size, t.folders, t.files, c.size, c.folders, c.files FROM ovelle.dirs d "
      "LEFT JOIN LATERAL (SELECT size, folders, files FROM ovelle.dir_sizes s WHERE s.root_id = $1 AND s.dir_id = d.dir_id "
      " AND s.taken_at <= $3::timestamptz ORDER BY s.taken_at DESC LIMIT 1) t ON true "
      "LEFT JOIN LATERAL (SELECT size, folders, files FROM ovelle.dir_sizes s WHERE s.root_id = $1 AND s.dir_id = d.dir_id "
      " AND s.taken_at <= $4::timestamptz ORDER BY s.taken_at DESC LIMIT 1) c ON true "
      "WHERE d.root_id = $1 AND (d.dir_id = $2 OR d.parent_id = $2)",
      {pg_param(root_id), pg_param(static_cast<int64_t>(*id)), pg_param(shown->taken_at), compare_at});
  if (!rows) return store_error(rows.error());

  bool found = false;
  for (int i = 0; i < rows->size(); ++i) {
    FleetFolder f;
    f.size = rows->maybe_integer(i, 2);
    if (before) f.prev_size = rows->maybe_integer(i, 5);
    if (!f.size && !f.prev_size) continue;  // not there in either snapshot
    // A folder deleted since shows its counts from before.
    const int counts = f.size ? 3 : 6;
    f.folders = rows->maybe_integer(i, counts).value_or(0);
    f.files = rows->maybe_integer(i, counts + 1).value_or(0);
    if (before) {
      if (!f.prev_size) f.kind = FolderChangeKind::New;
      else if (!f.size) f.kind = FolderChangeKind::Deleted;
      else if (*f.size > *f.prev_size) f.kind = FolderChangeKind::Grown;
      else if (*f.size < *f.prev_size) f.kind = FolderChangeKind::Shrunk;
    }
    if (rows->text(i, 0) == "t") {
      found = true;
      f.name = f.path = folder_path;
      out.folder = std::move(f);
    } else {
      f.name = rows->text(i, 1);
      f.path = join_path(folder_path, f.name);
      out.children.push_back(std::move(f));
    }
  }
  if (!found)
    return CommandError::general("No folder " + folder_path + " in the snapshot " + out.stem +
                                 (before ? " or " + before->stem : std::string()) + " of " + r->host_name);
  // Largest first; a deleted folder ranks by what it held.
  auto weight = [](const FleetFolder& f) { return f.size.value_or(f.prev_size.value_or(0)); };
  std::sort(out.children.begin(), out.children.end(), [&](const FleetFolder& a, const FleetFolder& b) {
    return weight(a) != weight(b) ? weight(a) > weight(b) : a.name < b.name;
  });
  return out;
}

}  // namespace ovelle
