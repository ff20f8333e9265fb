// Typed paths spelled as scans spell them, so every spelling of a folder gives the same ids.
#pragma once

#include <string>
#include <vector>

#include "core/base/system.h"

namespace ovelle {

/// A path as a person types it, spelled the way scans form paths, so that every spelling of one
/// folder gives the same ids and finds the same snapshots: "~" and "~/..." from `home`, made
/// absolute against `cwd`, "." and ".." resolved as text (links are not followed), repeated and
/// trailing separators dropped. A mount point that the disk list names (`disk_names`, each with
/// its trailing separator) takes that name, as a scan of the disk is spelled. Empty text stays
/// empty.
std::string scan_path_for(const std::string& typed, const std::string& cwd, const std::string& home,
                          const std::vector<std::string>& disk_names);

/// scan_path_for with this process's working folder, the user's home folder and the system's
/// disks.
std::string resolve_scan_path(System& system, const std::string& typed);

}  // namespace ovelle
