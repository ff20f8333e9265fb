#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ovelle {

/// Splits a snapshot file name or stem at every "_" (empty parts kept).
std::vector<std::string_view> split_stem(std::string_view stem);

/// A stem names a file directly inside the snapshot folder. Anything that could climb out of
/// it or name another folder ("\\", "/", ":", "." or "..") is refused before a path is formed.
bool is_safe_stem(std::string_view stem);

/// The one character that names the disk in a snapshot's name: the first character of the disk
/// name (a whole UTF-8 character) that is not "/", "\\", ":" or "_", so "C:\\" gives "C" and
/// "/home/" gives "h"; a name of "/" only (the root file system) gives "R". An empty name, or one
/// with nothing else usable, is a GeneralLogicalErr.
Result<std::string> snapshot_letter(std::string_view disk_name);

/// LETTER_STAMP_ROOTSIZE, the name of a snapshot without ".db".
std::string make_stem(std::string_view letter, std::string_view stamp, uint64_t root_size);

}  // namespace ovelle
