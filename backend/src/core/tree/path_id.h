#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovelle {

/// Shared by every file whose full path is not valid Unicode: such paths cannot be typed back
/// by the page, so they get no id of their own.
inline constexpr uint64_t kInvalidPathFileId = 11762314026067879614ull;

/// XXH64 with seed 420 over the bytes of `path`. Stable across runs and machines, so snapshots
/// taken at different times find the same entry again.
uint64_t path_id(std::string_view path);

/// Id of a directory: the hash of the lossy Unicode form of its full path.
uint64_t dir_path_id(std::string_view full_path);

/// Id of a file: the hash of its full path, or kInvalidPathFileId when the path is not UTF-8.
uint64_t file_path_id(std::string_view full_path);

/// Appends one component: a separator goes in unless the path already ends with one.
std::string join_path(std::string_view parent, std::string_view child);
/// join_path in place.
void append_path(std::string& path, std::string_view child);

}  // namespace ovelle
