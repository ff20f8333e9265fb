#pragma once

#include <cstddef>
#include <cstdint>

#include "core/json_writer.h"
#include "core/wire_records.h"

namespace ovelle {

/// What cutting a listing to its largest records left out.
struct ListingRest {
  uint64_t count = 0;
  uint64_t size = 0;
};

/// Keeps the `n` largest records of both lists taken together, each list in its own order, and
/// answers what was dropped. A treemap cannot draw 100,000 tiles anyway; it needs the largest
/// few thousand and the size of the rest. Of equal sizes, folders and then earlier records stay.
ListingRest keep_largest(DirListing& l, size_t n);

/// A DirListing with every record as an array of its values instead of an object: the same
/// content in about half the bytes, and far quicker for a browser to parse for a folder of
/// 100,000 files. With `rest`, a "rest" object {"count", "size"} follows the lists. The layout is
/// in docs/bridge.md (query_new_dir_object with "compact").
void write_compact_json(JsonWriter& w, const DirListing& l, const ListingRest* rest = nullptr);

}  // namespace ovelle
