// The disks a scan can start from, as the page lists them.
#include "core/scan/disk_list.h"

#include "core/base/size_text.h"
#include "core/base/utf8.h"

namespace ovelle {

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

}  // namespace ovelle
