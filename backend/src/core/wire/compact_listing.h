// The compact form of a listing (arrays instead of keyed objects), an opt-in for large folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/base/json_writer.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// Which of `sizes` are the `n` largest, by place; of equal sizes the earlier. Adds the others
/// to `rest`.
std::vector<bool> largest_places(std::span<const uint64_t> sizes, size_t n, ListingRest& rest);

/// Keeps the `n` largest records of both lists taken together, each list in its own order, and
/// sets `rest` to what was dropped. A treemap cannot draw 100,000 tiles anyway; it needs the
/// largest few thousand and the size of the rest. Of equal sizes, folders and then earlier
/// records stay.
void keep_largest(DirListing& l, size_t n);

/// A DirListing with every record as an array of its values instead of an object: the same
/// content in about half the bytes, and far quicker for a browser to parse for a folder of
/// 100,000 files. A listing with a `rest` has it follow the lists, then what its sizes are
/// ("usage") and the mounts, keyed by folder id, when the query asked. The layout is in
/// docs/bridge.md (query_new_dir_object with "compact").
void write_compact_json(JsonWriter& w, const DirListing& l);

}  // namespace ovelle
