// The System on Linux: data folder, volumes, directory listing and clock.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/linux_directory.h"
#include "platform/linux_mountinfo.h"
#include "platform/host_system.h"

namespace ovelle {

namespace {

constexpr const char* kAppIdentifier = "dev.ovelle.app";

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

std::string read_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The disk of one mount point, or nothing when it cannot be scanned or sized. A bind mount of
/// a single file (containers do this) is no disk.
std::optional<Volume> volume_at(const std::string& mount_point) {
  struct stat st;
  if (stat(mount_point.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  struct statvfs vfs;
  if (statvfs(mount_point.c_str(), &vfs) != 0) return std::nullopt;
  Volume v;
  v.mount_path = mount_point.ends_with('/') ? mount_point : mount_point + "/";
  v.total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  v.free_bytes = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
  if (v.total_bytes == 0) return std::nullopt;
  return v;
}

class LinuxSystem : public System {
 public:
  std::optional<std::filesystem::path> app_data_folder() override {
    if (auto xdg = absolute_env("XDG_DATA_HOME")) return *xdg / kAppIdentifier;
    if (auto home = absolute_env("HOME")) return *home / ".local" / "share" / kAppIdentifier;
    return std::nullopt;
  }

  std::vector<Volume> list_volumes() override {
    std::vector<Volume> volumes;
    for (const MountEntry& m : parse_mountinfo(read_text("/proc/self/mountinfo"))) {
      if (!is_local_disk_fs(m.fs_type)) continue;
      if (std::optional<Volume> v = volume_at(m.mount_point)) volumes.push_back(*v);
    }
    return volumes;
  }

  std::optional<EntryAttributes> read_attributes(const std::string& path) override {
    return linux_read_attributes(path);
  }

  DirectoryHandle open_directory(DirectoryHandle from, std::span<const std::string_view> names,
                                 bool follow_link) override {
    return linux_open_directory(from, names, follow_link);
  }

  bool list_directory(DirectoryHandle dir, uint64_t device, DirectoryEntries& out,
                      const ListingFilter* filter) override {
    return linux_list_directory(dir, device, out, filter);
  }

  void close_directory(DirectoryHandle dir) override { linux_close_directory(dir); }

  std::optional<DeviceDescription> describe_device(uint64_t device, const std::string& mount_path) override {
    // A device may be mounted at several places (bind mounts): the line of this very mount
    // point first, else any line of the device.
    const uint32_t major = static_cast<uint32_t>(device >> 32), minor = static_cast<uint32_t>(device);
    std::optional<DeviceDescription> found;
    for (const MountEntry& m : parse_mountinfo(read_text("/proc/self/mountinfo"))) {
      if (m.major != major || m.minor != minor) continue;
      if (m.mount_point == mount_path) return DeviceDescription{m.source, m.fs_type};
      if (!found) found = DeviceDescription{m.source, m.fs_type};
    }
    return found;
  }
};

}  // namespace

System& host_system() {
  static LinuxSystem system;
  return system;
}

}  // namespace ovelle
