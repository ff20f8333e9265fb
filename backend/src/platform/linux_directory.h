// Listing one directory on Linux with getdents64 and statx, relative to an open handle.
#pragma once

#include <optional>
#include <string>

#include "core/base/system.h"

namespace ovelle {

/// The attributes of `path`, following a link there: one statx call.
std::optional<EntryAttributes> linux_read_attributes(const std::string& path);

/// A descriptor of the directory: `open` of the one path from kNoDirectory, else one `openat`
/// per name with O_NOFOLLOW, so a name swapped for a link meanwhile is not followed.
DirectoryHandle linux_open_directory(DirectoryHandle from, std::span<const std::string_view> names, bool follow_link);

/// One getdents64 pass over the directory and one statx per entry, relative to the open
/// directory so that no path is resolved twice. `device` is the directory's.
bool linux_list_directory(DirectoryHandle dir, uint64_t device, DirectoryEntries& out, const ListingFilter* filter);

void linux_close_directory(DirectoryHandle dir);

}  // namespace ovelle
