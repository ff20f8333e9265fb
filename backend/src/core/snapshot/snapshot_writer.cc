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

#include "core/tree/child_records.h"
#include "core/base/folder_files.h"
#include "core/base/host_path.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace fs = std::filesystem;

using namespace snapshot_sql;

namespace {

/// Every entry of the tree as one row, root first, walked with a stack on the heap so that the
/// depth of a tree is bounded by memory, not by the call stack.
std::vector<SnapshotRowData> tree_rows(const ScanTree& tree, const TreeIds& ids) {
  std::vector<SnapshotRowData> rows;
  rows.reserve(tree.dirs.size() + tree.files.size());
  struct Pending {
    uint32_t dir;
    uint64_t parent_id;
  };
  std::vector<Pending> stack{{0, 0}};
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    const Dir& d = tree.dirs[p.dir];
    const uint64_t id = ids.dirs[p.dir];
    rows.push_back({.id = id, .size = d.size, .parent_id = p.parent_id, .sub_folder_count = d.num_subdir,
                    .sub_file_count = d.num_files, .dir_flag = true});
    for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
      rows.push_back({.id = ids.files[f - tree.files.data()], .size = f->size, .parent_id = id});
    for (uint32_t i = 0; i < d.num_subdir; ++i) stack.push_back({d.first_subdir + i, id});
  }
  return rows;
}

/// SQLite keeps rows in the order of their signed id. Inserting in that order appends at the
/// right edge of the table's B-tree instead of splitting pages all over it, several times faster
/// for millions of rows. The sort is stable: entries that share an id (files whose paths are not
/// Unicode) keep walk order, so the same row wins as it would unsorted.
void sort_as_stored(std::vector<SnapshotRowData>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const SnapshotRowData& a, const SnapshotRowData& b) {
    return stored_id(a.id) < stored_id(b.id);
  });
}

ChildRecord dir_record(const ScanTree& tree, const TreeIds& ids, const Dir& d) {
  return {.is_dir = true, .id = ids.dirs[&d - tree.dirs.data()], .size = d.size, .created = d.created,
          .modified = d.modified, .name = tree.name(d)};
}

/// Stored id and directory index (-1: the root's holder under id 0) of every blob, in stored-id
/// order; the names and the disk usage are written in the same order, so it is sorted once.
using BlobOrder = std::vector<std::pair<int64_t, int64_t>>;
BlobOrder blob_order(const ScanTree& tree, const TreeIds& ids) {
  BlobOrder order;
  order.reserve(tree.dirs.size() + 1);
  order.emplace_back(0, -1);
  for (size_t i = 0; i < tree.dirs.size(); ++i) order.emplace_back(stored_id(ids.dirs[i]), i);
  std::sort(order.begin(), order.end());
  return order;
}

/// The names of every directory's children, one blob per directory, plus the blob under id 0
/// that holds the root, written in stored-id order for the same reason as the rows.
Status write_names(const ScanTree& tree, const TreeIds& ids, const BlobOrder& order, SnapshotFileWriter& writer) {
  std::string blob;
  for (auto [stored, index] : order) {
    blob.clear();
    if (index < 0) {
      append_child_record(blob, dir_record(tree, ids, tree.root()));
    } else {
      const Dir& d = tree.dirs[index];
      for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
        append_child_record(blob, {.id = ids.files[f - tree.files.data()], .size = f->size, .created = f->created, .modified = f->modified,
                                   .name = tree.name(*f)});
      for (const Dir* s = tree.subdirs_begin(d); s != tree.subdirs_end(d); ++s) append_child_record(blob, dir_record(tree, ids, *s));
    }
    if (Status s = writer.insert_dir_children(static_cast<uint64_t>(stored), blob); !s) return s.error();
  }
  return success();
}

/// Every directory's children's bytes on disk, one blob per directory in the same order as the
/// names: each subdirectory's total, and each file that takes other than its size in whole
/// blocks (most take just that, and are left out). The blob under id 0 holds the root.
Status write_usage(const ScanTree& tree, const TreeIds& ids, const BlobOrder& order, SnapshotFileWriter& writer) {
  std::string blob;
  for (auto [stored, index] : order) {
    blob.clear();
    begin_usage_records(blob, tree.usage_unit);
    if (index < 0) {
      append_usage_record(blob, {ids.dirs[0], tree.root().usage});
    } else {
      const Dir& d = tree.dirs[index];
      for (const FileNode* f = tree.files_begin(d); f != tree.files_end(d); ++f)
        if (static_cast<UsageKind>(f->usage_kind) != UsageKind::Rounded)
          append_usage_record(blob, {ids.files[f - tree.files.data()], tree.usage(*f)});
      for (const Dir* s = tree.subdirs_begin(d); s != tree.subdirs_end(d); ++s)
        append_usage_record(blob, {ids.dirs[s - tree.dirs.data()], s->usage});
    }
    if (Status s = writer.insert_dir_usage(static_cast<uint64_t>(stored), blob); !s) return s.error();
  }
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
    const TreeIds ids = tree_ids(tree);
    // The rows are gathered and sorted on a second thread while this one writes the names: the
    // two share nothing but the tree and its ids, which neither changes.
    std::vector<SnapshotRowData> rows;
    std::thread sorter([&] {
      rows = tree_rows(tree, ids);
      sort_as_stored(rows);
    });
    const BlobOrder order = blob_order(tree, ids);
    Status names = write_names(tree, ids, order, writer);
    // A tree that does not know its disk usage (opened from an older snapshot) records none:
    // its comparisons then say they are on apparent sizes.
    if (names && tree.has_usage) names = write_usage(tree, ids, order, writer);
    sorter.join();
    if (!names) return names.error();
    for (const SnapshotRowData& row : rows)
      if (Status s = writer.insert(row); !s) return s.error();
    std::vector<SnapshotRowData>().swap(rows);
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
  for (const char* sql : {pragmas, kCreateTable, kCreateInfo, kCreateChildren, kCreateUsage, "BEGIN DEFERRED"})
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
  if (Status s = w.prepare_blob_table(w.children_, kInsertChildren); !s) return s.error();
  if (Status s = w.prepare_blob_table(w.usage_, kInsertUsage); !s) return s.error();
  return w;
}

Status SnapshotFileWriter::prepare_blob_table(BlobTable& table, const char* insert) {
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
      usage_(std::exchange(other.usage_, {})) {}

SnapshotFileWriter::~SnapshotFileWriter() {
  db_.finalize(insert_);
  db_.finalize(insert_group_);
  finalize(children_);
  finalize(usage_);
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
  return insert_blob(children_, dir_id, blob);
}

Status SnapshotFileWriter::insert_dir_usage(uint64_t dir_id, std::string_view blob) {
  return insert_blob(usage_, dir_id, blob);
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
  db_.finalize(std::exchange(insert_group_, nullptr));
  db_.finalize(std::exchange(insert_, nullptr));
  finalize(children_);
  finalize(usage_);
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
