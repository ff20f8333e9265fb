// The id of an entry, a hash of its full path: the key that matches an entry across scans and
// snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovelle {

/// XXH64 with seed 420 over the bytes of `path`: the id of the entry at that full path. Stable
/// across runs and machines, so snapshots taken at different times find the same entry again.
/// The bytes are those found on disk, even where they are not UTF-8: the lossy form would give
/// every name that differs only in such bytes one id, and a listing would match them up wrongly.
uint64_t path_id(std::string_view path);

/// Appends one component: a separator goes in unless the path already ends with one.
std::string join_path(std::string_view parent, std::string_view child);
/// join_path in place.
void append_path(std::string& path, std::string_view child);

}  // namespace ovelle
