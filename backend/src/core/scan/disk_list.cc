// The disks a scan can start from, as the page lists them.
#include "core/scan/disk_list.h"

#include <algorithm>
#include <string>

#include "core/base/size_text.h"
#include "core/base/utf8.h"

namespace ovelle {

// Turns the system's volumes into display records, answering an error instead of an empty list
// when there are none, and separately picks, from volumes the caller supplies, the one mounted
// deepest above a given path.
Result<std::vector<DiskInfo>> list_disks(System& system) {
  std::vector<Volume> volumes = system.list_volumes();
  if (volumes.empty()) return CommandError::general("No disks found while retrieving disks");
  std::vector<DiskInfo> disks;
  disks.reserve(volumes.size());
  for (const Volume& v : volumes) {
    DiskInfo d;
    d.name = to_lossy_utf8(v.mount_path);
    d.desc = d.name + " free " + size_text(v.free_bytes) + " total " + size_text(v.total_bytes);
    disks.push_back(std::move(d));
  }
  return disks;
}

std::optional<Volume> volume_holding(std::span<const Volume> volumes, std::string_view path) {
  auto is_separator = [](char c) { return c == '/' || c == '\\'; };
  // "/home" is held by "/home/"; "/homework" is not.
  std::string spelled(path);
  if (spelled.empty() || !is_separator(spelled.back())) spelled += '/';
  const Volume* best = nullptr;
  for (const Volume& v : volumes) {
    std::string mount = v.mount_path;
    if (mount.empty()) continue;
    if (!is_separator(mount.back())) mount += '/';
    // The mount's last separator is tested by kind instead of compared, so "C:\" holds "C:/data".
    // The size test comes first because it keeps that index in range.
    const bool holds = spelled.size() >= mount.size() &&
                       std::equal(mount.begin(), mount.end() - 1, spelled.begin()) && is_separator(spelled[mount.size() - 1]);
    // Nested mounts can all match: for "/home/x" both "/" and "/home" do, and the longer wins.
    if (holds && (!best || v.mount_path.size() > best->mount_path.size())) best = &v;
  }
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace ovelle
