// Writing snapshot files: the SQL writer, a tree's rows and names, and publishing a file whole or
// not at all.
#include "core/snapshot/snapshot_writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>
#include <mutex>
#include <vector>

#include "core/snapshot/entry_chunks.h"
#include "core/base/folder_files.h"
#include "core/base/host_path.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace fs = std::filesystem;

using namespace snapshot_sql;

namespace {

/// Calls `write(entry)` for every entry in the order of their stored ids, entries as indices:
/// directory i is i, file j is dirs.size() + j. SQLite keeps rows in the order of their signed
/// id; inserting in that order appends at the right edge of the table's B-tree instead of
/// splitting pages all over it, several times faster for millions of rows.
///
/// Ids are hashes, spread evenly: one counting pass on their top bits leaves buckets of a few
/// entries each, sorted in place, instead of one sort whose every comparison misses the cache.
/// The buckets are ordered a sixteenth of the entries at a time, each part gathered by a pass
/// over the ids: a quarter of a byte an entry instead of four for the whole order at once.
template <typename Write>
Status for_each_in_stored_order(const TreeIds& ids, const Write& write) {
  const size_t dirs = ids.dirs.size();
  auto key = [&](uint32_t entry) {
    // The sign bit flipped: unsigned order of the key is the signed order of the stored id.
    return (entry < dirs ? ids.dirs[entry] : ids.files[entry - dirs]) ^ (uint64_t{1} << 63);
  };
  const size_t entries = dirs + ids.files.size();
  constexpr int kBucketBits = 16;
  constexpr size_t kBuckets = size_t{1} << kBucketBits;
  auto bucket = [&](uint32_t entry) { return static_cast<size_t>(key(entry) >> (64 - kBucketBits)); };
  std::vector<uint32_t> counts(kBuckets, 0);
  for (uint32_t e = 0; e < entries; ++e) ++counts[bucket(e)];
  const size_t part = std::max<size_t>(size_t{1} << 16, entries / 16 + 1);
  std::vector<uint32_t> next(kBuckets), order;
  for (size_t first = 0; first < kBuckets;) {
    // Buckets [first, last) hold at most `part` entries, or are one larger bucket.
    size_t last = first, held = 0;
    while (last < kBuckets && (last == first || held + counts[last] <= part)) held += counts[last++];
    for (size_t b = first, at = 0; b < last; at += counts[b++]) next[b] = static_cast<uint32_t>(at);
    order.resize(held);
    for (uint32_t e = 0; e < entries; ++e)
      if (const size_t b = bucket(e); b >= first && b < last) order[next[b]++] = e;
    // Entries sharing an id keep index order, so a save of one tree always keeps the same row.
    for (size_t b = first, at = 0; b < last; at += counts[b++])
      std::stable_sort(order.begin() + at, order.begin() + at + counts[b],
                       [&](uint32_t x, uint32_t y) { return key(x) < key(y); });
    for (uint32_t e : order)
      if (Status s = write(e); !s) return s;
    first = last;
  }
  return success();
}

/// Where each entry's parent is found: each directory's subdirectories and each one's files are
/// one run of their array, so an entry's parent is the directory whose run starts last at or
/// before it. The starts are kept side by side, so the search stays in the cache instead of
/// reaching into the directories, and take eight bytes for each directory that has such a run
/// instead of four for every directory.
class RunOwners {
 public:
  RunOwners(const ScanTree& tree, uint32_t Dir::*first, uint32_t Dir::*count) {
    for (uint32_t d = 0; d < tree.dirs.size(); ++d)
      if (tree.dirs[d].*count) runs_.emplace_back(tree.dirs[d].*first, d);
    std::sort(runs_.begin(), runs_.end());
  }
  /// The directory whose run holds `index` (which some run holds).
  uint32_t owner(uint32_t index) const {
    return (std::upper_bound(runs_.begin(), runs_.end(), std::pair<uint32_t, uint32_t>(index, UINT32_MAX)) - 1)->second;
  }

 private:
  std::vector<std::pair<uint32_t, uint32_t>> runs_;  // first index, directory
};

/// Writes one snapshot row per entry, in stored-id order, each made when it is written.
Status write_rows(const ScanTree& tree, const TreeIds& ids, SnapshotFileWriter& writer) {
  const size_t dirs = tree.dirs.size();
  const RunOwners subdir_owners(tree, &Dir::first_subdir, &Dir::num_subdir);
  const RunOwners file_owners(tree, &Dir::first_file, &Dir::num_files);
  return for_each_in_stored_order(ids, [&](uint32_t e) -> Status {
    SnapshotRowData row;
    if (e < dirs) {
      const Dir& d = tree.dirs[e];
      row = {.id = ids.dirs[e], .size = d.size, .parent_id = e == 0 ? 0 : ids.dirs[subdir_owners.owner(e)],
             .sub_folder_count = d.num_subdir, .sub_file_count = d.num_files, .dir_flag = true};
    } else {
      const uint32_t f = e - static_cast<uint32_t>(dirs);
      row = {.id = ids.files[f], .size = tree.files[f].size, .parent_id = ids.dirs[file_owners.owner(f)]};
    }
    return writer.insert(row);
  });
}

/// The names, times and disk usage of every entry in tree order (entry_chunks): the root, then
/// breadth first each directory's files and then its subdirectories, as the snapshot table
/// counts them. One chunk is held at a time.
Status write_entry_chunks(const ScanTree& tree, SnapshotFileWriter& writer) {
  EntryChunkEncoder encoder(tree.has_usage ? std::optional<uint32_t>(tree.usage_unit) : std::nullopt);
  std::string stored;
  uint64_t chunk = 0;
  auto flush = [&]() -> Status {
    encoder.take(stored);
    return writer.insert_entry_chunk(chunk++, stored);
  };
  auto add_dir = [&](const Dir& d) -> Status {
    encoder.add(tree.name(d), d.created, d.modified, tree.has_usage ? d.usage + 1 : 0);
    return encoder.full() ? flush() : success();
  };
  if (Status s = add_dir(tree.root()); !s) return s;
  // Directories are met in the order the reader meets them; the queue is the tree's own order
  // wherever a scan stored it breadth first, but nothing relies on that.
  std::vector<uint32_t> queue{0};
  for (size_t next = 0; next < queue.size(); ++next) {
    const Dir& d = tree.dirs[queue[next]];
    for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f) {
      uint64_t usage = 0;
      if (tree.has_usage && static_cast<UsageKind>(f->usage_kind) != UsageKind::Rounded) usage = tree.usage(*f) + 1;
      encoder.add(tree.name(*f), f->created, f->modified, usage);
      if (encoder.full())
        if (Status s = flush(); !s) return s;
    }
    for (uint32_t i = 0; i < d.num_subdir; ++i) {
      if (Status s = add_dir(tree.dirs[d.first_subdir + i]); !s) return s;
      queue.push_back(d.first_subdir + i);
    }
  }
  if (!encoder.empty()) return flush();
  return success();
}

/// Sixteen random hex digits: two saves running at once pick different temporary names (and a
/// clash would only fail the exclusive create, never mix two files).
std::string unique_tag() {
  std::random_device random;
  const uint64_t x = (static_cast<uint64_t>(random()) << 32) | random();
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(x));
  return out;
}

/// Writes and commits the private file `path`, whose handle is `file`, then makes it durable.
Status write_private_file(const fs::path& path, FileHandle file, const std::function<Status(SnapshotFileWriter&)>& write) {
  {
    Result<SnapshotFileWriter> writer = SnapshotFileWriter::open_private(path);
    if (!writer) return writer.error();
    if (Status s = write(*writer); !s) return s.error();
    if (Status s = writer->commit(); !s) return s.error();
    if (Status s = writer->use_write_ahead_log(); !s) return s.error();
    if (Status s = writer->close(); !s) return s.error();
  }
  return sync_to_disk(file);
}

}  // namespace

Status publish_snapshot(const fs::path& file, const std::function<Status(SnapshotFileWriter&)>& write) {
  const fs::path folder_path = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const fs::path name = file.filename();
  Result<FileHandle> opened = open_folder(folder_path);
  if (!opened) return opened.error();
  OwnedHandle folder(*opened);

  const fs::path temporary = path_from_text(unfinished_save_name(native_text(name), unique_tag()));
  Result<FileHandle> created = create_new_file(folder.get(), temporary);
  if (!created) return created.error();
  OwnedHandle temporary_file(*created);

  Status written = write_private_file(folder_path / temporary, temporary_file.get(), write);
  temporary_file.reset();
  if (written) {
    // A log or journal left beside an earlier file of this name would be read into the new one.
    for (const fs::path& companion : snapshot_companions(name))
      if (Result<bool> gone = remove_in_folder(folder.get(), companion); !gone) written = gone.error();
    if (written) written = rename_in_folder(folder.get(), temporary, name);
  }
  if (!written) {
    remove_in_folder(folder.get(), temporary);
    return written;
  }
  // Published; the rename itself is durable once the folder is.
  return sync_to_disk(folder.get());
}

Status save_tree(const ScanTree& tree, const fs::path& file, const std::string& saved_for,
                 const std::optional<Volume>& disk) {
  return publish_snapshot(file, [&](SnapshotFileWriter& writer) -> Status {
    // The ids are made on a second thread while this one writes the names: the two share
    // nothing but the tree, which neither changes.
    TreeIds ids;
    std::thread hasher([&] { ids = tree_ids(tree); });
    Status names = write_entry_chunks(tree, writer);
    hasher.join();
    if (!names) return names.error();
    if (Status s = write_rows(tree, ids, writer); !s) return s.error();
    // Gone before the last pages are written: the rows were the last to need them.
    std::vector<uint64_t>().swap(ids.dirs);
    std::vector<uint64_t>().swap(ids.files);
    SnapshotInfo info{.root_path = tree.root_path, .saved_for = saved_for, .scan_finished = tree.scan_finished,
                      .entry_count = tree.dirs.size() + tree.files.size()};
    if (disk) {
      info.disk_mount_path = disk->mount_path;
      info.disk_total_bytes = disk->total_bytes;
      info.disk_free_bytes = disk->free_bytes;
    }
    if (Status s = writer.write_info(info); !s) return s.error();
    return writer.write_scope(tree.scope);
  });
}

Result<SnapshotFileWriter> SnapshotFileWriter::open(const fs::path& file) { return open_with(file, kPragmaBatch); }

Result<SnapshotFileWriter> SnapshotFileWriter::open_private(const fs::path& file) {
  return open_with(file, kPrivatePragmaBatch);
}

Result<SnapshotFileWriter> SnapshotFileWriter::open_with(const fs::path& file, const char* pragmas) {
  Result<SqliteConnection> c = SqliteConnection::open_for_writing(file);
  if (!c) return c.error();
  SnapshotFileWriter w(std::move(*c));
  for (const char* sql : {pragmas, kCreateTable, kCreateInfo, "BEGIN DEFERRED"})
    if (Status s = w.db_.exec(sql); !s) return s.error();
  Result<sqlite3_stmt*> insert = w.db_.prepare(kInsert);
  if (!insert) return insert.error();
  w.insert_ = *insert;
  std::string group = kInsert;
  for (int i = 1; i < kRowsPerStatement; ++i) {
    const int p = 6 * i;
    group += ",(?" + std::to_string(p + 1) + ",?" + std::to_string(p + 2) + ",?" + std::to_string(p + 3) + ",?" +
             std::to_string(p + 4) + ",?" + std::to_string(p + 5) + ",?" + std::to_string(p + 6) + ")";
  }
  Result<sqlite3_stmt*> insert_group = w.db_.prepare(group.c_str());
  if (!insert_group) return insert_group.error();
  w.insert_group_ = *insert_group;
  w.pending_.reserve(kRowsPerStatement);
  return w;
}

Status SnapshotFileWriter::prepare_blob_table(BlobTable& table, const char* create, const char* insert) {
  // Made at the first blob: a file holds only the tables of the layout it was written in.
  if (Status s = db_.exec(create); !s) return s.error();
  std::string group = insert;
  for (int i = 1; i < kChildrenPerStatement; ++i)
    group += ",(?" + std::to_string(2 * i + 1) + ",?" + std::to_string(2 * i + 2) + ")";
  Result<sqlite3_stmt*> grouped = db_.prepare(group.c_str());
  if (!grouped) return grouped.error();
  table.group = *grouped;
  Result<sqlite3_stmt*> single = db_.prepare(insert);
  if (!single) return single.error();
  table.single = *single;
  return success();
}

void SnapshotFileWriter::finalize(BlobTable& table) {
  db_.finalize(std::exchange(table.single, nullptr));
  db_.finalize(std::exchange(table.group, nullptr));
}

SnapshotFileWriter::SnapshotFileWriter(SnapshotFileWriter&& other) noexcept
    : db_(std::move(other.db_)),
      insert_(std::exchange(other.insert_, nullptr)),
      insert_group_(std::exchange(other.insert_group_, nullptr)),
      pending_(std::move(other.pending_)),
      children_(std::exchange(other.children_, {})),
      usage_(std::exchange(other.usage_, {})),
      chunks_(std::exchange(other.chunks_, {})) {}

SnapshotFileWriter::~SnapshotFileWriter() {
  db_.finalize(insert_);
  db_.finalize(insert_group_);
  finalize(children_);
  finalize(usage_);
  finalize(chunks_);
  if (db_.handle() && !sqlite3_get_autocommit(db_.handle())) db_.exec("ROLLBACK");
}

namespace {

/// Binds `row` to the six parameters after `first` (0 for the first row of a statement).
void bind_row(sqlite3_stmt* st, int first, const SnapshotRowData& row) {
  sqlite3_bind_int64(st, first + 1, stored_id(row.id));
  sqlite3_bind_int64(st, first + 2, stored_id(row.size));
  sqlite3_bind_int64(st, first + 3, row.dir_flag ? 1 : 0);
  sqlite3_bind_int64(st, first + 4, row.sub_folder_count);
  sqlite3_bind_int64(st, first + 5, row.sub_file_count);
  sqlite3_bind_int64(st, first + 6, stored_id(row.parent_id));
}

// A full group of `group` items goes in one statement of `grouped`, a shorter remainder (the end
// of the save) one item at a time through `single`; `columns` is how many parameters an item binds.
template <typename Item, typename Bind>
Status write_in_groups(SqliteConnection& db, const std::vector<Item>& items, int group, sqlite3_stmt* grouped,
                       sqlite3_stmt* single, int columns, const Bind& bind) {
  auto run = [&](sqlite3_stmt* st) -> Status {
    int rc = sqlite3_step(st);
    Status out = rc == SQLITE_DONE ? success() : Status(db.error());
    sqlite3_reset(st);
    return out;
  };
  if (items.size() == static_cast<size_t>(group)) {
    for (size_t i = 0; i < items.size(); ++i) bind(grouped, columns * static_cast<int>(i), items[i]);
    return run(grouped);
  }
  for (const Item& item : items) {
    bind(single, 0, item);
    if (Status out = run(single); !out) return out;
  }
  return success();
}

}  // namespace

Status SnapshotFileWriter::insert(const SnapshotRowData& row) {
  pending_.push_back(row);
  if (pending_.size() < static_cast<size_t>(kRowsPerStatement)) return success();
  return write_pending();
}

Status SnapshotFileWriter::write_pending() {
  Status out = write_in_groups(db_, pending_, kRowsPerStatement, insert_group_, insert_, 6, bind_row);
  pending_.clear();
  return out;
}

Status SnapshotFileWriter::write_info(const SnapshotInfo& info) {
  Result<sqlite3_stmt*> st = db_.prepare(kInsertInfo);
  if (!st) return st.error();
  sqlite3_bind_int64(*st, 1, info.format_version);
  sqlite3_bind_text(*st, 2, info.root_path.data(), static_cast<int>(info.root_path.size()), SQLITE_STATIC);
  sqlite3_bind_text(*st, 3, info.saved_for.data(), static_cast<int>(info.saved_for.size()), SQLITE_STATIC);
  sqlite3_bind_int64(*st, 4, info.scan_finished);
  sqlite3_bind_int64(*st, 5, stored_id(info.entry_count));
  // Unknown stays NULL: a zero would read as a full disk.
  if (info.disk_total_bytes && info.disk_free_bytes) {
    sqlite3_bind_text(*st, 6, info.disk_mount_path.data(), static_cast<int>(info.disk_mount_path.size()), SQLITE_STATIC);
    sqlite3_bind_int64(*st, 7, stored_id(*info.disk_total_bytes));
    sqlite3_bind_int64(*st, 8, stored_id(*info.disk_free_bytes));
  }
  Result<bool> stepped = db_.step(*st);
  db_.finalize(*st);
  if (!stepped) return stepped.error();
  return success();
}

Status SnapshotFileWriter::write_scope(const RecordedScope& scope) {
  for (const char* sql : {kCreateScope, "DELETE FROM scan_scope"})
    if (Status s = db_.exec(sql); !s) return s.error();
  Result<sqlite3_stmt*> st = db_.prepare(kInsertScope);
  if (!st) return st.error();
  auto row = [&](std::string_view setting, std::string_view value) -> Status {
    sqlite3_reset(*st);
    sqlite3_bind_text(*st, 1, setting.data(), static_cast<int>(setting.size()), SQLITE_STATIC);
    sqlite3_bind_text(*st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    Result<bool> stepped = db_.step(*st);
    if (!stepped) return stepped.error();
    return success();
  };
  Status out = success();
  for (const std::string& pattern : scope.exclusions)
    if (out) out = row("exclude", pattern);
  if (out && scope.crossed_file_systems) out = row("cross_file_systems", "1");
  db_.finalize(*st);
  return out;
}

Status SnapshotFileWriter::insert_dir_children(uint64_t dir_id, std::string_view blob) {
  if (!children_.single)
    if (Status s = prepare_blob_table(children_, kCreateChildren, kInsertChildren); !s) return s;
  return insert_blob(children_, dir_id, blob);
}

Status SnapshotFileWriter::insert_dir_usage(uint64_t dir_id, std::string_view blob) {
  if (!usage_.single)
    if (Status s = prepare_blob_table(usage_, kCreateUsage, kInsertUsage); !s) return s;
  return insert_blob(usage_, dir_id, blob);
}

Status SnapshotFileWriter::insert_entry_chunk(uint64_t chunk, std::string_view blob) {
  if (!chunks_.single)
    if (Status s = prepare_blob_table(chunks_, kCreateChunks, kInsertChunk); !s) return s;
  // A chunk is large: written at once from the caller's bytes, not copied and held with others.
  sqlite3_bind_int64(chunks_.single, 1, stored_id(chunk));
  if (blob.empty())
    sqlite3_bind_zeroblob(chunks_.single, 2, 0);
  else
    sqlite3_bind_blob64(chunks_.single, 2, blob.data(), blob.size(), SQLITE_STATIC);
  const int rc = sqlite3_step(chunks_.single);
  Status out = rc == SQLITE_DONE ? success() : Status(db_.error());
  sqlite3_reset(chunks_.single);
  sqlite3_clear_bindings(chunks_.single);
  return out;
}

Status SnapshotFileWriter::insert_blob(BlobTable& table, uint64_t dir_id, std::string_view blob) {
  table.pending.push_back({dir_id, table.bytes.size(), blob.size()});
  table.bytes.append(blob);
  if (table.pending.size() < static_cast<size_t>(kChildrenPerStatement)) return success();
  return write_pending(table);
}

Status SnapshotFileWriter::write_pending(BlobTable& table) {
  auto bind = [&](sqlite3_stmt* st, int first, const PendingBlob& c) {
    sqlite3_bind_int64(st, first + 1, stored_id(c.dir_id));
    // An empty directory still gets its row; a null pointer would bind NULL, not an empty blob.
    if (c.length == 0)
      sqlite3_bind_zeroblob(st, first + 2, 0);
    else
      sqlite3_bind_blob64(st, first + 2, table.bytes.data() + c.offset, c.length, SQLITE_STATIC);
  };
  Status out = write_in_groups(db_, table.pending, kChildrenPerStatement, table.group, table.single, 2, bind);
  table.pending.clear();
  table.bytes.clear();
  return out;
}

Status SnapshotFileWriter::commit() {
  Status written = write_pending();
  if (written) written = write_pending(children_);
  if (written) written = write_pending(usage_);
  if (written) written = write_pending(chunks_);
  db_.finalize(std::exchange(insert_group_, nullptr));
  db_.finalize(std::exchange(insert_, nullptr));
  finalize(children_);
  finalize(usage_);
  finalize(chunks_);
  if (!written) {
    db_.exec("ROLLBACK");
    return written;
  }
  Status committed = db_.exec("COMMIT");
  // A failed COMMIT can leave the transaction open; nothing of this save may stay.
  if (!sqlite3_get_autocommit(db_.handle())) db_.exec("ROLLBACK");
  return committed;
}

Status SnapshotFileWriter::use_write_ahead_log() { return db_.exec("PRAGMA journal_mode = WAL"); }

Status SnapshotFileWriter::close() { return db_.close(); }

}  // namespace ovelle
