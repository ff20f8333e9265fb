// Reading /proc/self/mountinfo into the local disks a scan can start from.
#include "platform/linux_mountinfo.h"

#include <array>
#include <charconv>

namespace ovelle {

namespace {

// fuseblk is a FUSE file system on a block device (ntfs-3g, exfat-fuse).
constexpr std::array<std::string_view, 19> kLocalDiskTypes = {
    "ext2", "ext3",  "ext4",  "xfs",    "btrfs",   "f2fs",   "vfat",     "msdos", "exfat", "ntfs",
    "ntfs3", "fuseblk", "zfs", "jfs", "reiserfs", "nilfs2", "bcachefs", "hfsplus", "hfs",
};

/// Mount points escape space, tab, newline and backslash as three octal digits.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Three more characters must follow the backslash; a shorter tail is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      std::string_view d = s.substr(i + 1, 3);
      bool octal = true;
      for (char c : d) octal = octal && c >= '0' && c <= '7';
      if (octal) {
        // For "\040" this gives 0*64 + 4*8 + 0 = 32, a space.
        out.push_back(static_cast<char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0')));
        // The loop's own ++i steps over the fourth character of the escape.
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Runs of spaces count as one, so no field is empty. The fields are views into `line` and hold
// only as long as its text does.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without a newline leaves `text` empty, which ends the loop.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);

    // ID PARENT MAJ:MIN ROOT MOUNT_POINT OPTIONS [OPTIONAL...] - FS_TYPE SOURCE SUPER_OPTIONS
    std::vector<std::string_view> f = split_fields(line);
    if (f.size() < 7) continue;
    // Six fixed fields come first, so index 6 is the earliest place for the "-"; each optional
    // field moves it one further.
    size_t separator = 6;
    while (separator < f.size() && f[separator] != "-") ++separator;
    if (separator + 1 >= f.size()) continue;
    // Unescaping waits until after the split, so an escaped space in a mount point cannot break
    // the field in two.
    MountEntry m{unescape(f[4]), std::string(f[separator + 1])};
    if (separator + 2 < f.size()) m.source = unescape(f[separator + 2]);
    const std::string_view numbers = f[2];
    const size_t colon = numbers.find(':');
    if (colon != std::string_view::npos) {
      // For "8:17" major becomes 8 and minor 17; a part that does not parse keeps its 0.
      std::from_chars(numbers.data(), numbers.data() + colon, m.major);
      std::from_chars(numbers.data() + colon + 1, numbers.data() + numbers.size(), m.minor);
    }
    mounts.push_back(std::move(m));
  }
  return mounts;
}

// The whole name must match, case included.
bool is_local_disk_fs(std::string_view fs_type) {
  for (std::string_view t : kLocalDiskTypes)
    if (t == fs_type) return true;
  return false;
}

}  // namespace ovelle
