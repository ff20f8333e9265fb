// Placeholder until this command's work lands: it answers a clear error.
#include "core/disk_list.h"

namespace ovelle {

namespace {
CommandError not_yet(const char* command) {
  return CommandError::custom(std::string(command) + " is not available yet in this build");
}
}  // namespace

Result<std::vector<DiskInfo>> retreive_disks(System&) { return not_yet("retreive_disks"); }

}  // namespace ovelle
