// The disks a scan can start from, as the page lists them.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/wire/wire_records.h"
#include "core/base/system.h"

namespace ovelle {

/// Lists the disks that can be scanned, in the system's order.
Result<std::vector<DiskInfo>> list_disks(System& system);

/// The volume whose mount point holds `path`: the longest mount path that is `path` or one of
/// its parents. Nothing when none does (a file system the system does not list as a disk).
std::optional<Volume> volume_holding(std::span<const Volume> volumes, std::string_view path);

}  // namespace ovelle
