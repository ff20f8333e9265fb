// Reading snapshot files: one row, a directory's rows, every row, the info record and the names;
// nothing is ever created by a read.
#include "core/snapshot/snapshot_reader.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/snapshot/entry_chunks.h"
#include "core/snapshot/file_version.h"
#include "core/snapshot/sqlite_connection.h"
#include "core/tree/child_records.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace fs = std::filesystem;

using namespace snapshot_sql;

namespace {

std::string type_name(int type) {
  switch (type) {
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    case SQLITE_NULL: return "Null";
    default: return "Integer";
  }
}

/// The row under the statement, its first five columns taken by position, each an integer.
Result<SnapshotRow> decode_row(sqlite3_stmt* stmt) {
  std::array<int64_t, 5> v{};
  const int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < static_cast<int>(v.size()); ++i) {
    if (i >= columns) return CommandError::sqlite("Invalid column index: " + std::to_string(i));
    int type = sqlite3_column_type(stmt, i);
    if (type != SQLITE_INTEGER)
      return CommandError::sqlite("Invalid column type " + type_name(type) + " at index: " + std::to_string(i) +
                                  ", name: " + sqlite3_column_name(stmt, i));
    v[i] = sqlite3_column_int64(stmt, i);
  }
  return SnapshotRow{v[0], v[1], v[2] != 0, v[3], v[4]};
}

/// A reading connection and one statement with its key bound.
struct KeyedQuery {
  static Result<KeyedQuery> start(const fs::path& file, const char* sql, uint64_t key) {
    Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
    if (!c) return c.error();
    Result<sqlite3_stmt*> stmt = c->prepare(sql);
    if (!stmt) return stmt.error();
    if (sqlite3_bind_int64(*stmt, 1, stored_id(key)) != SQLITE_OK) return c->error();
    return KeyedQuery{std::move(*c), *stmt};
  }
  SqliteConnection connection;
  sqlite3_stmt* stmt;
};

std::string column_text(sqlite3_stmt* st, int column) {
  const char* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, column));
  return p ? std::string(p, sqlite3_column_bytes(st, column)) : std::string();
}

/// Whether the file was saved with names; nothing else tells the two kinds apart.
Result<bool> has_names(SqliteConnection& c) {
  Result<sqlite3_stmt*> q = c.prepare(kHasInfo);
  if (!q) return q.error();
  return c.step(*q);
}

Result<SnapshotInfo> read_info(SqliteConnection& c) {
  Result<sqlite3_stmt*> q = c.prepare(kSelectInfo);
  if (!q) return q.error();
  Result<bool> row = c.step(*q);
  if (!row) return row.error();
  if (!*row) return CommandError::sqlite("The snapshot's information record is missing");
  sqlite3_stmt* st = *q;
  if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 1) != SQLITE_TEXT ||
      sqlite3_column_type(st, 2) != SQLITE_TEXT || sqlite3_column_type(st, 3) != SQLITE_INTEGER ||
      sqlite3_column_type(st, 4) != SQLITE_INTEGER)
    return CommandError::sqlite("The snapshot's information record is damaged");
  SnapshotInfo info;
  info.format_version = sqlite3_column_int64(st, 0);
  info.root_path = column_text(st, 1);
  info.saved_for = column_text(st, 2);
  info.scan_finished = sqlite3_column_int64(st, 3);
  info.entry_count = static_cast<uint64_t>(sqlite3_column_int64(st, 4));
  Result<sqlite3_stmt*> disk = c.prepare(kSelectInfoDisk);
  Result<bool> disk_row = disk ? c.step(*disk) : Result<bool>(false);
  if (disk_row && *disk_row && sqlite3_column_type(*disk, 0) == SQLITE_TEXT &&
      sqlite3_column_type(*disk, 1) == SQLITE_INTEGER && sqlite3_column_type(*disk, 2) == SQLITE_INTEGER) {
    const int64_t total = sqlite3_column_int64(*disk, 1);
    const int64_t free = sqlite3_column_int64(*disk, 2);
    // Figures no disk can have are left out rather than trusted by a forecast.
    if (total > 0 && free >= 0 && free <= total) {
      info.disk_mount_path = column_text(*disk, 0);
      info.disk_total_bytes = static_cast<uint64_t>(total);
      info.disk_free_bytes = static_cast<uint64_t>(free);
    }
  }
  return info;
}

}  // namespace

namespace {

/// The one row a lookup by id started in `q` finds.
Result<SnapshotRow> only_row(KeyedQuery& q) {
  Result<bool> has_row = q.connection.step(q.stmt);
  if (!has_row) return has_row.error();
  if (!*has_row) return CommandError::sqlite("Query returned no rows");
  return decode_row(q.stmt);
}

}  // namespace

Result<SnapshotRow> read_snapshot_row(const fs::path& file, uint64_t id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectById, id);
  if (!q) return q.error();
  return only_row(*q);
}

Result<RowWithInfo> read_snapshot_row_with_info(const fs::path& file, uint64_t id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectById, id);
  if (!q) return q.error();
  Result<SnapshotRow> row = only_row(*q);
  if (!row) return row.error();
  RowWithInfo out{*row, std::nullopt};
  Result<bool> named = has_names(q->connection);
  if (named && *named)
    if (Result<SnapshotInfo> info = read_info(q->connection)) out.info = std::move(*info);
  return out;
}

Result<std::vector<SnapshotRow>> read_snapshot_children(const fs::path& file, uint64_t parent_id) {
  Result<KeyedQuery> q = KeyedQuery::start(file, kSelectByParent, parent_id);
  if (!q) return q.error();
  std::vector<SnapshotRow> rows;
  for (;;) {
    Result<bool> has_row = q->connection.step(q->stmt);
    if (!has_row) return has_row.error();
    if (!*has_row) return rows;
    Result<SnapshotRow> row = decode_row(q->stmt);
    if (!row) return row.error();
    rows.push_back(*row);
  }
}

Status for_each_snapshot_row(const fs::path& file, const std::function<bool(const SnapshotRow&, int64_t)>& fn) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<sqlite3_stmt*> q = c->prepare(kSelectAll);
  if (!q) return q.error();
  // The same columns by position as a lookup by parent reads them.
  const int columns = sqlite3_column_count(*q);
  int parent_column = -1;
  for (int i = 0; i < columns; ++i)
    if (sqlite3_stricmp(sqlite3_column_name(*q, i), "parent_id") == 0) parent_column = i;
  if (parent_column < 0) return CommandError::sqlite("The snapshot table has no parent_id column");
  for (;;) {
    Result<bool> has_row = c->step(*q);
    if (!has_row) return has_row.error();
    if (!*has_row) return success();
    // A parent that is not an integer never equals the integer a lookup binds.
    if (sqlite3_column_type(*q, parent_column) != SQLITE_INTEGER) continue;
    Result<SnapshotRow> row = decode_row(*q);
    if (!row) return row.error();
    if (!fn(*row, sqlite3_column_int64(*q, parent_column))) return CommandError::sqlite("Reading the snapshot was stopped");
  }
}

Result<std::optional<SnapshotInfo>> read_snapshot_info(const fs::path& file) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<bool> named = has_names(*c);
  if (!named) return named.error();
  if (!*named) return std::optional<SnapshotInfo>();
  Result<SnapshotInfo> info = read_info(*c);
  if (!info) return info.error();
  return std::optional<SnapshotInfo>(std::move(*info));
}

Result<RecordedScope> read_snapshot_scope(const fs::path& file) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<sqlite3_stmt*> has = c->prepare(kHasScope);
  if (!has) return has.error();
  Result<bool> recorded = c->step(*has);
  if (!recorded) return recorded.error();
  RecordedScope scope;
  if (!*recorded) return scope;
  Result<sqlite3_stmt*> q = c->prepare(kSelectScope);
  if (!q) return q.error();
  for (;;) {
    Result<bool> row = c->step(*q);
    if (!row) return row.error();
    if (!*row) return scope;
    const std::string setting = column_text(*q, 0);
    std::string value = column_text(*q, 1);
    // Settings a later program adds are passed over: this one cannot tell what they changed.
    if (setting == "exclude") scope.exclusions.push_back(std::move(value));
    if (setting == "cross_file_systems") scope.crossed_file_systems = value == "1";
  }
}

namespace {

std::optional<std::string_view> blob_of(const std::vector<SnapshotNames::Blob>& blobs, const std::string& bytes,
                                        uint64_t dir_id) {
  const int64_t key = stored_id(dir_id);
  auto it = std::lower_bound(blobs.begin(), blobs.end(), key,
                             [](const SnapshotNames::Blob& b, int64_t k) { return b.dir_id < k; });
  if (it == blobs.end() || it->dir_id != key) return std::nullopt;
  return std::string_view(bytes).substr(it->offset, it->length);
}

/// Whether the file has the disk_usage table (format 2). A file that has it records usage only
/// when the root's holder row is there too.
Result<bool> has_usage_table(SqliteConnection& c) {
  Result<sqlite3_stmt*> q = c.prepare(kHasUsageTable);
  if (!q) return q.error();
  return c.step(*q);
}

}  // namespace

std::optional<std::string_view> SnapshotNames::children_of(uint64_t dir_id) const { return blob_of(blobs, bytes, dir_id); }

std::optional<std::string_view> SnapshotNames::usage_of(uint64_t dir_id) const {
  return blob_of(usage_blobs, usage_bytes, dir_id);
}

namespace {

/// The dir_children and disk_usage blobs of a file of format 1 or 2, as they are stored.
Status read_stored_blobs(SqliteConnection* c, SnapshotNames& names) {
  // Sized by the rows really there, so a million are not copied again and again. Never by the
  // info record's count: a crafted file can claim any number there.
  Result<sqlite3_stmt*> count = c->prepare(kCountChildren);
  if (!count) return count.error();
  Result<bool> counted = c->step(*count);
  if (!counted) return counted.error();
  if (*counted) names.blobs.reserve(static_cast<size_t>(std::max<int64_t>(0, sqlite3_column_int64(*count, 0))));
  Result<sqlite3_stmt*> q = c->prepare(kSelectAllChildren);
  if (!q) return q.error();
  for (;;) {
    Result<bool> row = c->step(*q);
    if (!row) return row.error();
    if (!*row) break;
    const void* data = sqlite3_column_blob(*q, 1);
    const int length = sqlite3_column_bytes(*q, 1);
    names.blobs.push_back({sqlite3_column_int64(*q, 0), names.bytes.size(), static_cast<uint64_t>(length)});
    if (length > 0) names.bytes.append(static_cast<const char*>(data), length);
  }
  Result<bool> has_usage = has_usage_table(*c);
  if (!has_usage) return has_usage.error();
  if (*has_usage) {
    Result<sqlite3_stmt*> u = c->prepare(kSelectAllUsage);
    if (!u) return u.error();
    for (;;) {
      Result<bool> row = c->step(*u);
      if (!row) return row.error();
      if (!*row) break;
      const void* data = sqlite3_column_blob(*u, 1);
      const int length = sqlite3_column_bytes(*u, 1);
      names.usage_blobs.push_back({sqlite3_column_int64(*u, 0), names.usage_bytes.size(), static_cast<uint64_t>(length)});
      if (length > 0) names.usage_bytes.append(static_cast<const char*>(data), length);
    }
    if (!names.usage_of(0)) names.usage_blobs.clear();  // the table without the root's row: no usage recorded
  }
  return success();
}


/// What a chunk leaves to the snapshot table: one row, found by the id its path gives.
struct StoredRow {
  int64_t id;
  uint64_t size;
  uint32_t folders;
  uint32_t files;
  bool dir;
  bool used;
};

CommandError damaged_chunks(const std::string& what) {
  return CommandError::sqlite("The names of the snapshot's entries are damaged: " + what);
}

/// The entries of entry_chunks one after the other, one chunk unpacked at a time.
class ChunkStream {
 public:
  ChunkStream(SqliteConnection& c, sqlite3_stmt* chunks) : c_(c), chunks_(chunks) {}

  /// The next entry; nothing once every chunk is read.
  Result<std::optional<EntryDetail>> next() {
    while (at_ == chunk_.entries.size()) {
      Result<bool> row = c_.step(chunks_);
      if (!row) return row.error();
      if (!*row) return std::optional<EntryDetail>();
      const void* data = sqlite3_column_blob(chunks_, 0);
      const std::string_view stored(static_cast<const char*>(data), data ? sqlite3_column_bytes(chunks_, 0) : 0);
      if (!decode_entry_chunk(stored, chunk_)) return damaged_chunks("chunk " + std::to_string(read_));
      // One tree has one block unit: a chunk that says otherwise belongs to no tree.
      if (read_ > 0 && chunk_.usage_unit != usage_unit_) return damaged_chunks("chunk " + std::to_string(read_));
      usage_unit_ = chunk_.usage_unit;
      ++read_;
      at_ = 0;
    }
    return std::optional<EntryDetail>(chunk_.entries[at_++]);
  }

  /// The entry `ahead` places after the next one, while it is in the chunk unpacked now.
  const EntryDetail* peek(size_t ahead) const {
    return at_ + ahead < chunk_.entries.size() ? &chunk_.entries[at_ + ahead] : nullptr;
  }

  /// The block unit of the first chunk, when it records disk usage.
  const std::optional<uint32_t>& usage_unit() const { return usage_unit_; }

 private:
  SqliteConnection& c_;
  sqlite3_stmt* chunks_;
  EntryChunk chunk_;
  size_t at_ = 0;
  uint64_t read_ = 0;
  std::optional<uint32_t> usage_unit_;
};

/// Every row of the snapshot table in stored-id order, as the chunks need them. Grown as rows
/// arrive: no count recorded in the file sizes it.
Result<std::vector<StoredRow>> read_rows_by_id(SqliteConnection& c) {
  std::vector<StoredRow> rows;
  Result<sqlite3_stmt*> q = c.prepare(kSelectRowsById);
  if (!q) return q.error();
  for (;;) {
    Result<bool> row = c.step(*q);
    if (!row) return row.error();
    if (!*row) return rows;
    if (rows.size() == UINT32_MAX) return damaged_chunks("the snapshot table holds more rows than a tree has entries");
    for (int i = 0; i < 5; ++i)
      if (sqlite3_column_type(*q, i) != SQLITE_INTEGER) return damaged_chunks("a row of the snapshot table is not numbers");
    const int64_t folders = sqlite3_column_int64(*q, 3), files = sqlite3_column_int64(*q, 4);
    // A tree counts a folder's children in 32 bits.
    if (folders < 0 || files < 0 || folders > UINT32_MAX || files > UINT32_MAX)
      return damaged_chunks("a folder of the snapshot table has a count no tree has");
    rows.push_back({sqlite3_column_int64(*q, 0), static_cast<uint64_t>(sqlite3_column_int64(*q, 1)),
                    static_cast<uint32_t>(folders), static_cast<uint32_t>(files), sqlite3_column_int64(*q, 2) != 0, false});
  }
}

/// Where a stored id's row is among rows sorted by id. Ids are hashes spread evenly over their
/// range, so the top bits of an id say almost exactly where its row lies: one or two probes
/// instead of a binary search that misses the cache at every step of a million rows.
class StoredIdBuckets {
 public:
  explicit StoredIdBuckets(const std::vector<StoredRow>& rows)
      // About two rows a bucket.
      : shift_(64 - std::max(1, static_cast<int>(std::bit_width(rows.size())) - 1)),
        start_((size_t{1} << (64 - shift_)) + 1, 0) {
    for (const StoredRow& r : rows) ++start_[bucket(r.id) + 1];
    for (size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
  }

  /// Asks the processor for what find(id) reads first: the bucket of `id`, then its first row.
  void prefetch_bucket(int64_t id) const { __builtin_prefetch(&start_[bucket(id)]); }
  void prefetch_row(const std::vector<StoredRow>& rows, int64_t id) const {
    __builtin_prefetch(rows.data() + start_[bucket(id)]);
  }

  /// The row with `id`, or rows.end().
  std::vector<StoredRow>::iterator find(std::vector<StoredRow>& rows, int64_t id) const {
    const size_t b = bucket(id);
    auto first = rows.begin() + start_[b], last = rows.begin() + start_[b + 1];
    auto it = std::lower_bound(first, last, id, [](const StoredRow& r, int64_t k) { return r.id < k; });
    return it != last && it->id == id ? it : rows.end();
  }

 private:
  // Signed order of stored ids is the unsigned order of their bits with the top one flipped.
  size_t bucket(int64_t id) const { return static_cast<size_t>((static_cast<uint64_t>(id) ^ (uint64_t{1} << 63)) >> shift_); }

  int shift_;
  std::vector<uint32_t> start_;  // rows of a tree fit 32 bits (read_rows_by_id checks)
};

/// Walks entry_chunks in tree order beside the snapshot table: the chunks give each entry's
/// name, times and disk usage, the path gives its id, and the id its row (size, kind and how many
/// children a directory has). Every row is used once, and every entry read comes from the chunks,
/// so no count in the file can make the walk loop or size anything beyond what the file holds.
///
/// `visit` is told, breadth first as the writer went, of the root (`root(entry)`), then for each
/// directory in turn `begin(dir)` (its index in that order, the root 0), each of its files and
/// then its subdirectories (`child(entry)`), and `end()`.
struct ChunkedEntry {
  bool dir;
  uint64_t id;
  const StoredRow* row;
  EntryDetail detail;
};

template <typename Visitor>
Status walk_chunked_entries(SqliteConnection& c, const std::string& root_path, Visitor& visit) {
  Result<std::vector<StoredRow>> read_rows = read_rows_by_id(c);
  if (!read_rows) return read_rows.error();
  std::vector<StoredRow>& rows = *read_rows;
  Result<sqlite3_stmt*> q = c.prepare(kSelectChunks);
  if (!q) return q.error();
  ChunkStream stream(c, *q);
  const StoredIdBuckets buckets(rows);
  {
    uint64_t dir_rows = 0;
    for (const StoredRow& r : rows) dir_rows += r.dir;
    visit.reserve(dir_rows, rows.size() - dir_rows);
  }

  // A directory's path is formed again from its parents' names when its turn comes: sixteen
  // bytes and a name per directory instead of a path each.
  struct QueuedDir {
    uint32_t parent;
    uint32_t name_length;
    uint64_t name_offset;
    const StoredRow* row;
  };
  std::vector<QueuedDir> dirs;
  std::string dir_names;
  std::string path;
  std::vector<uint32_t> chain;

  auto child_id = [&](std::string_view name) {
    const size_t base = path.size();
    append_path(path, name);
    const uint64_t id = path_id(path);
    path.resize(base);
    return id;
  };
  // Each entry's row lies anywhere in the rows: two misses of the cache an entry (its bucket,
  // then its row) are most of the walk. The ids of the children a few places ahead are formed
  // early and their bucket and row asked for, so the misses of several entries overlap.
  constexpr uint64_t kAhead = 8;
  struct Ahead {
    uint64_t child = UINT64_MAX;
    uint64_t id = 0;
  };
  std::array<Ahead, 2 * kAhead> ahead;
  auto look_ahead = [&](uint64_t child, uint64_t children, uint64_t distance) {
    if (child + distance >= children) return;
    const EntryDetail* e = stream.peek(distance);
    if (!e) return;
    Ahead& a = ahead[(child + distance) % ahead.size()];
    if (a.child != child + distance) {
      a = {child + distance, child_id(e->name)};
      buckets.prefetch_bucket(stored_id(a.id));
    } else {
      buckets.prefetch_row(rows, stored_id(a.id));
    }
  };
  // The next entry, as the root or as the child number `child` of the directory at `path`.
  auto next_entry = [&](bool dir, bool root, uint64_t child) -> Result<ChunkedEntry> {
    Result<std::optional<EntryDetail>> e = stream.next();
    if (!e) return e.error();
    if (!*e) return damaged_chunks("they end before the tree does");
    const Ahead& a = ahead[child % ahead.size()];
    const uint64_t id = root ? path_id(path) : a.child == child ? a.id : child_id((*e)->name);
    ChunkedEntry entry{.dir = dir, .id = id, .row = nullptr, .detail = **e};
    auto it = buckets.find(rows, stored_id(entry.id));
    if (it == rows.end() || it->dir != dir || it->used)
      return damaged_chunks("an entry has no row of its own in the snapshot table");
    it->used = true;
    entry.row = &*it;
    if (dir && stream.usage_unit() && entry.detail.usage_code == 0) return damaged_chunks("a folder without its disk usage");
    return entry;
  };

  path = root_path;
  Result<ChunkedEntry> root = next_entry(true, true, 0);
  if (!root) return root.error();
  if (Status s = visit.root(*root, stream.usage_unit()); !s) return s;
  dirs.push_back({0, 0, 0, root->row});
  for (size_t next = 0; next < dirs.size(); ++next) {
    chain.clear();
    for (size_t d = next; d != 0; d = dirs[d].parent) chain.push_back(static_cast<uint32_t>(d));
    path = root_path;
    for (auto d = chain.rbegin(); d != chain.rend(); ++d)
      append_path(path, std::string_view(dir_names).substr(dirs[*d].name_offset, dirs[*d].name_length));
    const StoredRow& row = *dirs[next].row;
    if (Status s = visit.begin(next); !s) return s;
    const uint64_t children = uint64_t{row.files} + row.folders;
    for (Ahead& a : ahead) a.child = UINT64_MAX;
    for (uint64_t d = 0; d < 2 * kAhead; ++d) look_ahead(0, children, d);
    for (uint64_t d = 0; d < kAhead; ++d) look_ahead(0, children, d);
    for (uint64_t i = 0; i < children; ++i) {
      look_ahead(i, children, 2 * kAhead - 1);
      look_ahead(i, children, kAhead);
      // Its files, then its subdirectories, as the writer went.
      Result<ChunkedEntry> c = next_entry(i >= row.files, false, i);
      if (!c) return c.error();
      if (Status s = visit.child(*c); !s) return s;
      if (!c->dir) continue;
      dirs.push_back({static_cast<uint32_t>(next), static_cast<uint32_t>(c->detail.name.size()), dir_names.size(), c->row});
      dir_names.append(c->detail.name);
    }
    visit.end();
  }
  Result<std::optional<EntryDetail>> more = stream.next();
  if (!more) return more.error();
  if (*more) return damaged_chunks("they hold more entries than the tree");
  return success();
}

/// Rebuilds the per-directory blobs of format 1 and 2 from entry_chunks and the snapshot table.
Status read_chunked_blobs(SqliteConnection& c, SnapshotNames& names) {
  struct BlobMaker {
    SnapshotNames& names;
    std::optional<uint32_t> unit;
    std::vector<int64_t> dir_ids;

    void reserve(uint64_t dirs, uint64_t) {
      names.blobs.reserve(dirs);
      if (unit) names.usage_blobs.reserve(dirs);
      dir_ids.reserve(dirs);
    }
    Status root(const ChunkedEntry& root, const std::optional<uint32_t>& usage_unit) {
      unit = usage_unit;
      open(0);
      add(root);
      end();
      dir_ids.push_back(stored_id(root.id));
      return success();
    }
    Status begin(size_t dir) {
      open(dir_ids[dir]);
      return success();
    }
    Status child(const ChunkedEntry& e) {
      add(e);
      if (e.dir) dir_ids.push_back(stored_id(e.id));
      return success();
    }
    void end() {
      names.blobs.back().length = names.bytes.size() - names.blobs.back().offset;
      if (unit) names.usage_blobs.back().length = names.usage_bytes.size() - names.usage_blobs.back().offset;
    }
    void open(int64_t dir_id) {
      names.blobs.push_back({dir_id, names.bytes.size(), 0});
      if (unit) {
        names.usage_blobs.push_back({dir_id, names.usage_bytes.size(), 0});
        begin_usage_records(names.usage_bytes, *unit);
      }
    }
    void add(const ChunkedEntry& e) {
      append_child_record(names.bytes, {.is_dir = e.dir, .id = e.id, .size = e.row->size, .created = e.detail.created,
                                        .modified = e.detail.modified, .name = e.detail.name});
      if (unit && e.detail.usage_code != 0) append_usage_record(names.usage_bytes, {e.id, e.detail.usage_code - 1});
    }
  } maker{names, std::nullopt, {}};
  if (Status s = walk_chunked_entries(c, names.info.root_path, maker); !s) return s;
  auto by_id = [](const SnapshotNames::Blob& a, const SnapshotNames::Blob& b) { return a.dir_id < b.dir_id; };
  std::sort(names.blobs.begin(), names.blobs.end(), by_id);
  std::sort(names.usage_blobs.begin(), names.usage_blobs.end(), by_id);
  return success();
}

// A NameRef holds lengths below 2^20; no file system allows names near that.
constexpr uint64_t kLongestName = (uint64_t{1} << 20) - 1;

/// The tree itself, laid out as a scan lays it out, straight from the walk: no blobs between.
Status build_chunked_tree(SqliteConnection& c, ScanTree& tree) {
  struct TreeMaker {
    ScanTree& tree;
    // Sized by the rows really there: a tree has at most one entry a row.
    void reserve(uint64_t dirs, uint64_t files) {
      tree.dirs.reserve(dirs);
      tree.files.reserve(files);
      // Most names are short; pages a longer guess leaves untouched are never made resident.
      tree.names.reserve((dirs + files) * 16);
    }
    Status root(const ChunkedEntry& root, const std::optional<uint32_t>& usage_unit) {
      tree.has_usage = usage_unit.has_value();
      tree.usage_unit = usage_unit.value_or(0);
      return add_dir(root);
    }
    Status begin(size_t dir) {
      Dir& d = tree.dirs[dir];
      d.first_subdir = static_cast<uint32_t>(tree.dirs.size());
      d.first_file = static_cast<uint32_t>(tree.files.size());
      return success();
    }
    Status child(const ChunkedEntry& e) {
      if (e.dir) return add_dir(e);
      if (e.detail.name.size() > kLongestName) return damaged_chunks("a name longer than any file system allows");
      FileNode f{.name = tree.add_name(e.detail.name), .size = e.row->size, .created = e.detail.created,
                 .modified = e.detail.modified};
      if (tree.has_usage) {
        const uint64_t unit = tree.usage_unit;
        const uint64_t bytes = e.detail.usage_code ? e.detail.usage_code - 1 : unit ? (f.size + unit - 1) / unit * unit : f.size;
        const UsageKind kind = ScanTree::usage_kind_of(f.size, bytes, tree.usage_unit);
        f.usage_kind = static_cast<uint64_t>(kind);
        if (kind == UsageKind::Listed) tree.listed_usage.push_back({static_cast<uint32_t>(tree.files.size()), bytes});
      }
      tree.files.push_back(f);
      return success();
    }
    void end() {}
    Status add_dir(const ChunkedEntry& e) {
      if (e.detail.name.size() > kLongestName) return damaged_chunks("a name longer than any file system allows");
      tree.dirs.push_back({.name = tree.add_name(e.detail.name), .size = e.row->size,
                           .usage = tree.has_usage ? e.detail.usage_code - 1 : 0, .created = e.detail.created,
                           .modified = e.detail.modified, .num_subdir = e.row->folders, .num_files = e.row->files});
      return success();
    }
  } maker{tree};
  return walk_chunked_entries(c, tree.root_path, maker);
}

Result<bool> has_chunks(SqliteConnection& c) {
  Result<sqlite3_stmt*> q = c.prepare(kHasChunks);
  if (!q) return q.error();
  return c.step(*q);
}

Result<std::optional<SnapshotNames>> read_names(SqliteConnection& c) {
  Result<bool> named = has_names(c);
  if (!named) return named.error();
  if (!*named) return std::optional<SnapshotNames>();
  SnapshotNames names;
  Result<SnapshotInfo> info = read_info(c);
  if (!info) return info.error();
  names.info = std::move(*info);
  Result<bool> chunked = has_chunks(c);
  if (!chunked) return chunked.error();
  Status read = *chunked ? read_chunked_blobs(c, names) : read_stored_blobs(&c, names);
  if (!read) return read.error();
  return std::optional<SnapshotNames>(std::move(names));
}

/// A chunked file is unpacked whole to find any one directory: the last one unpacked is kept
/// while it is unchanged, so a comparison's queries, one directory each, unpack it once.
Result<std::shared_ptr<const SnapshotNames>> chunked_names(SqliteConnection& c, const fs::path& file) {
  static std::mutex mutex;
  static std::optional<SnapshotFileVersion> held_state;
  static std::shared_ptr<const SnapshotNames> held;
  std::optional<SnapshotFileVersion> now = snapshot_file_version(file);
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (now && held_state == now) return held;
  }
  Result<std::optional<SnapshotNames>> names = read_names(c);
  if (!names) return names.error();
  if (!*names) return std::shared_ptr<const SnapshotNames>();
  auto out = std::make_shared<const SnapshotNames>(std::move(**names));
  std::lock_guard<std::mutex> lock(mutex);
  held.reset();
  held_state = now;
  if (now) held = out;
  return out;
}

/// The blob `of` picks from the names of a chunked file, or nothing.
Result<std::optional<std::string>> chunked_blob(
    SqliteConnection& c, const fs::path& file,
    const std::function<std::optional<std::string_view>(const SnapshotNames&)>& of) {
  Result<std::shared_ptr<const SnapshotNames>> names = chunked_names(c, file);
  if (!names) return names.error();
  if (!*names) return CommandError::sqlite("no such table: snapshot_info");
  std::optional<std::string_view> blob = of(**names);
  if (!blob) return std::optional<std::string>();
  return std::optional<std::string>(std::string(*blob));
}

}  // namespace

Result<std::optional<std::string>> read_dir_children(const fs::path& file, uint64_t dir_id) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<bool> chunked = has_chunks(*c);
  if (!chunked) return chunked.error();
  if (*chunked) return chunked_blob(*c, file, [&](const SnapshotNames& n) { return n.children_of(dir_id); });
  Result<sqlite3_stmt*> q = c->prepare(kSelectChildren);
  if (!q) return q.error();
  if (sqlite3_bind_int64(*q, 1, stored_id(dir_id)) != SQLITE_OK) return c->error();
  Result<bool> row = c->step(*q);
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(column_text(*q, 0));
}

Result<std::optional<std::string>> read_dir_usage(const fs::path& file, uint64_t dir_id) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<bool> chunked = has_chunks(*c);
  if (!chunked) return chunked.error();
  if (*chunked) return chunked_blob(*c, file, [&](const SnapshotNames& n) { return n.usage_of(dir_id); });
  Result<bool> has_table = has_usage_table(*c);
  if (!has_table) return has_table.error();
  if (!*has_table) return std::optional<std::string>();
  Result<sqlite3_stmt*> q = c->prepare(kSelectUsage);
  if (!q) return q.error();
  if (sqlite3_bind_int64(*q, 1, stored_id(dir_id)) != SQLITE_OK) return c->error();
  Result<bool> row = c->step(*q);
  if (!row) return row.error();
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(column_text(*q, 0));
}

Result<std::unique_ptr<ScanTree>> read_chunked_tree(const fs::path& file, const SnapshotInfo& info) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  Result<bool> chunked = has_chunks(*c);
  if (!chunked) return chunked.error();
  if (!*chunked) return std::unique_ptr<ScanTree>();
  auto tree = std::make_unique<ScanTree>();
  tree->root_path = info.root_path;
  tree->scan_finished = info.scan_finished;
  if (Status s = build_chunked_tree(*c, *tree); !s) return s.error();
  if (tree->dirs.size() + tree->files.size() != info.entry_count)
    return CommandError::sqlite("The snapshot is damaged: it records " + std::to_string(info.entry_count) +
                                " entries but holds " + std::to_string(tree->dirs.size() + tree->files.size()));
  return tree;
}

Result<std::optional<SnapshotNames>> read_snapshot_names(const fs::path& file) {
  Result<SqliteConnection> c = SqliteConnection::open_for_reading(file);
  if (!c) return c.error();
  return read_names(*c);
}

}  // namespace ovelle
