#pragma once

#include "core/json_writer.h"
#include "core/wire_records.h"

namespace ovelle {

/// A DirListing with every record as an array of its values instead of an object: the same
/// content in about half the bytes, and far quicker for a browser to parse for a folder of
/// 100,000 files. The layout is in docs/bridge.md (query_new_dir_object with "compact").
void write_compact_json(JsonWriter& w, const DirListing& l);

}  // namespace ovelle
