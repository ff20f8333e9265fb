// Snapshot names: forming a stem, reading a file name, a stem's file path and its SQLite
// companions; one place for the naming rules.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/local_time.h"
#include "core/base/result.h"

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

/// The stem a save of the disk or folder `disk_name` at `saved` names its file with, the root
/// `root_size` bytes: the one place a stem is formed. Fails as snapshot_letter does.
Result<std::string> snapshot_stem(std::string_view disk_name, const LocalDateTime& saved, uint64_t root_size);

/// The file of the snapshot `stem`: directly inside the snapshot folder `folder`, named
/// stem + ".db". The caller refuses unsafe stems (is_safe_stem) before forming the path.
std::filesystem::path snapshot_file_path(const std::filesystem::path& folder, std::string_view stem);

/// The start-up sweep's rule, deliberately loose: split at every "_", the name gives three parts,
/// the first one byte long and the second twelve. Nothing else is looked at (not the digits, not
/// the extension), so a user's "C_202601011200_5.txt" or a copy "R_202501010000_5.db.bak" is kept.
/// The catalogue and the history refuse a name that fails it, since a restart's sweep removes it.
bool fits_naming_rule(std::string_view file_name);

/// What the name of a snapshot file says.
struct SnapshotName {
  std::string stem;  // the name without ".db"
  std::string letter;
  LocalDateTime saved;
  uint64_t stamp = 0;  // the twelve digits as a number: orders snapshots by time
  uint64_t root_size = 0;
};

/// Reads a whole file name as the writer makes it: LETTER_STAMP_ROOTSIZE.db, the letter one
/// character snapshot_letter can give, the stamp twelve digits that are a real date and time,
/// the size decimal without leading zeros. Anything else (another extension, a companion file,
/// a file being written) is no snapshot: nothing. The one reading of snapshot names, so that
/// whatever is listed can be compared, charted and deleted, and the sweep keeps it.
std::optional<SnapshotName> parse_snapshot_file_name(std::string_view file_name);

/// The files SQLite may keep beside a database: its name followed by one of these.
inline constexpr std::array<std::string_view, 3> kSnapshotCompanionSuffixes = {"-wal", "-shm", "-journal"};

/// A companion SQLite keeps beside a snapshot ("-wal", "-shm", "-journal" after a valid name).
bool is_companion_of_snapshot(std::string_view file_name);

/// The companion files `snapshot_file` may have, whether or not they exist.
std::vector<std::filesystem::path> snapshot_companions(const std::filesystem::path& snapshot_file);

}  // namespace ovelle
