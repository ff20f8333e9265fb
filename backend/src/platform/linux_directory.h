#pragma once

#include <optional>
#include <string>

#include "core/system.h"

namespace ovelle {

/// The attributes of `path`, following a link there: one statx call.
std::optional<EntryAttributes> linux_read_attributes(const std::string& path);

/// One getdents64 pass over the directory and one statx per entry, relative to the open
/// directory so that no path is resolved twice.
bool linux_list_directory(const std::string& path, bool follow_link, DirectoryEntries& out);

}  // namespace ovelle
