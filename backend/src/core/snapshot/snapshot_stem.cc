// Snapshot names: forming a stem, reading a file name, a stem's file path and its SQLite
// companions; one place for the naming rules.
#include "core/snapshot/snapshot_stem.h"

#include <algorithm>
#include <cstdint>

namespace ovelle {

std::vector<std::string_view> split_stem(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find('_', start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

bool fits_naming_rule(std::string_view file_name) {
  std::vector<std::string_view> parts = split_stem(file_name);
  return parts.size() == 3 && parts[0].size() == 1 && parts[1].size() == 12;
}

bool is_safe_stem(std::string_view stem) {
  if (stem == "." || stem == "..") return false;
  return stem.find_first_of("\\/:") == std::string_view::npos;
}

namespace {

/// One byte that names a disk: the name parser accepts exactly what the writer can give.
bool usable_letter(char c) {
  return c != '\0' && static_cast<unsigned char>(c) < 0x80 && c != '/' && c != '\\' && c != ':' && c != '_';
}

}  // namespace

Result<std::string> snapshot_letter(std::string_view disk_name) {
  if (disk_name.empty()) return CommandError::general("Windows disk name is empty");
  // A separator or ":" would turn the name into a path, and "_" would split the name into
  // more than its three parts, which the catalogue refuses as a whole. A character of several
  // bytes is skipped too: the start-up sweep deletes every file whose first part is longer
  // than one byte, so such a snapshot would be lost at the next start.
  auto at = std::find_if(disk_name.begin(), disk_name.end(), usable_letter);
  if (at != disk_name.end()) return std::string(1, *at);
  if (disk_name.find_first_not_of('/') == std::string_view::npos) return std::string("R");
  return CommandError::general("Disk name \"" + std::string(disk_name) + "\" has no character that can name a snapshot");
}

std::string make_stem(std::string_view letter, std::string_view stamp, uint64_t root_size) {
  std::string stem(letter);
  stem += '_';
  stem += stamp;
  stem += '_';
  stem += std::to_string(root_size);
  return stem;
}

Result<std::string> snapshot_stem(std::string_view disk_name, const LocalDateTime& saved, uint64_t root_size) {
  Result<std::string> letter = snapshot_letter(disk_name);
  if (!letter) return letter.error();
  return make_stem(*letter, format_stamp(saved), root_size);
}

std::filesystem::path snapshot_file_path(const std::filesystem::path& folder, std::string_view stem) {
  std::string name(stem);
  name += ".db";
  return folder / name;
}

std::vector<std::filesystem::path> snapshot_companions(const std::filesystem::path& snapshot_file) {
  std::vector<std::filesystem::path> out;
  for (std::string_view suffix : kSnapshotCompanionSuffixes) {
    std::filesystem::path p = snapshot_file;
    p += suffix;
    out.push_back(std::move(p));
  }
  return out;
}


namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<SnapshotName> parse_snapshot_file_name(std::string_view file_name) {
  constexpr std::string_view kExtension = ".db";
  if (!file_name.ends_with(kExtension)) return std::nullopt;
  std::string_view stem = file_name.substr(0, file_name.size() - kExtension.size());
  std::vector<std::string_view> parts = split_stem(stem);
  if (parts.size() != 3 || parts[0].size() != 1 || !usable_letter(parts[0][0])) return std::nullopt;
  if (parts[1].size() != 12 || !all_digits(parts[1])) return std::nullopt;
  Result<LocalDateTime> saved = parse_stamp(parts[1]);
  if (!saved) return std::nullopt;
  // One spelling per size: "05" and "5" would name two files for one snapshot.
  std::string_view size = parts[2];
  if (!all_digits(size) || (size.size() > 1 && size[0] == '0') || size.size() > 20) return std::nullopt;
  uint64_t root_size = 0;
  for (char c : size) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (root_size > (UINT64_MAX - digit) / 10) return std::nullopt;
    root_size = root_size * 10 + digit;
  }
  return SnapshotName{.stem = std::string(stem), .letter = std::string(parts[0]), .saved = *saved,
                      .stamp = std::stoull(std::string(parts[1])), .root_size = root_size};
}

bool is_companion_of_snapshot(std::string_view file_name) {
  for (std::string_view suffix : kSnapshotCompanionSuffixes) {
    if (file_name.size() > suffix.size() && file_name.ends_with(suffix) &&
        parse_snapshot_file_name(file_name.substr(0, file_name.size() - suffix.size())))
      return true;
  }
  return false;
}

}  // namespace ovelle
