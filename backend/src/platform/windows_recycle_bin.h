// Taking an entry back out of the Recycle Bin on Windows: its records read as the shell writes
// them, so an entry recycled by Ovelle, by Explorer or before a restart comes back alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace ovelle {

/// What an `$I` record of the Recycle Bin says about one recycled entry.
struct RecycleRecord {
  std::wstring original_path;  // where it was, as the shell wrote it
  int64_t deleted_at = 0;      // FILETIME: 100 ns units since 1601
};

/// Reads an `$I` record: version 1 (a fixed 260-character path) or version 2 (a counted one).
/// Nothing for any other or a damaged record.
std::optional<RecycleRecord> read_recycle_record(std::string_view bytes);

/// The Recycle Bin folder of the current user on the disk of `path` ("C:\$Recycle.Bin\SID");
/// nothing for a path on no lettered disk.
std::optional<std::wstring> recycle_bin_folder(const std::string& path);

/// Moves the entry most recently recycled from `path` out of the bin folder `bin` back there,
/// never over anything that stands there now, and only into a folder that still exists.
Status restore_from_recycle_bin(const std::wstring& bin, const std::string& path);

}  // namespace ovelle
