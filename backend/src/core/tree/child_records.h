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

}  // namespace ovelle
