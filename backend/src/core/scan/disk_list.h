// The disks a scan can start from, as the page lists them.
#pragma once

#include <vector>

#include "core/base/result.h"
#include "core/wire/wire_records.h"
#include "core/base/system.h"

namespace ovelle {

/// Lists the disks that can be scanned, in the system's order.
Result<std::vector<DiskInfo>> list_disks(System& system);

}  // namespace ovelle
