// Reading /proc/self/mountinfo into the local disks a scan can start from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovelle {

/// One line of /proc/self/mountinfo, reduced to what the disk list needs.
struct MountEntry {
  std::string mount_point;  // unescaped
  std::string fs_type;
  std::string source;       // unescaped: "/dev/sdb1", "tmpfs"
  uint32_t major = 0;       // the device numbers statx reports for files of this mount
  uint32_t minor = 0;
};

/// The mounts of a mountinfo text, in its order; malformed lines are skipped.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

/// True for file systems that live on a local block device and hold user files. Pseudo,
/// network, memory and optical file systems are not disks to scan.
bool is_local_disk_fs(std::string_view fs_type);

}  // namespace ovelle
