// The packed record of a directory's children (names, sizes, times) that snapshots store per
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/scan_tree.h"

namespace ovelle {

/// One child of a directory as a snapshot's dir_children blob holds it: enough to rebuild the
/// entry without the snapshot table.
struct ChildRecord {
  bool is_dir = false;
  uint64_t id = 0;
  uint64_t size = 0;
  FileTime created = 0;
  FileTime modified = 0;
  std::string_view name;  // points into the blob it was read from
};

/// Appends one record to `blob` in the stored form: kind byte, id (8 bytes LE), size (LEB128),
/// created and modified (8 bytes LE each), name length (LEB128), name bytes.
void append_child_record(std::string& blob, const ChildRecord& record);

/// Reads every record of `blob` into `out` (cleared first), names pointing into `blob`. False
/// when the blob ends inside a record or holds an unknown kind: the blob is damaged.
bool read_child_records(std::string_view blob, std::vector<ChildRecord>& out);

/// The bytes one child of a directory takes on disk, as a snapshot's disk_usage blob holds it.
struct UsageRecord {
  uint64_t id = 0;
  uint64_t bytes = 0;
};

/// Starts a disk_usage blob: the tree's block unit (LEB128). Records follow: id (8 bytes LE),
/// bytes (LEB128).
void begin_usage_records(std::string& blob, uint32_t unit);
void append_usage_record(std::string& blob, const UsageRecord& record);

/// Reads a disk_usage blob: its unit and every record, sorted by id for usage_of. False when
/// the blob is damaged.
bool read_usage_records(std::string_view blob, uint32_t& unit, std::vector<UsageRecord>& out);

/// The bytes the entry `id` of `size` bytes takes, from the sorted records of its directory: its
/// record, else its size in whole blocks of `unit` (a file that takes just that has no record).
uint64_t usage_of(const std::vector<UsageRecord>& sorted, uint32_t unit, uint64_t id, uint64_t size);

}  // namespace ovelle
