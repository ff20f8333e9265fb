#pragma once

#include <string_view>
#include <vector>

namespace ovelle {

/// Splits a snapshot file name or stem at every "_" (empty parts kept).
std::vector<std::string_view> split_stem(std::string_view stem);

/// A stem names a file directly inside the snapshot folder. Anything that could climb out of
/// it or name another folder ("\\", "/", ":", "." or "..") is refused before a path is formed.
bool is_safe_stem(std::string_view stem);

}  // namespace ovelle
