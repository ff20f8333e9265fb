// Placeholder until this command's work lands: it answers a clear error.
#include "core/disk_scan.h"

namespace ovelle {

namespace {
CommandError not_yet(const char* command) {
  return CommandError::custom(std::string(command) + " is not available yet in this build");
}
}  // namespace

Result<DirView> disk_scan(ScanState&, const std::string&, const std::string&, bool, const ProgressSink&) {
  return not_yet("disk_scan");
}

}  // namespace ovelle
