// Placeholder until this command's work lands: it answers a clear error.
#include "core/snapshot_writer.h"

namespace ovelle {

namespace {
CommandError not_yet(const char* command) {
  return CommandError::custom(std::string(command) + " is not available yet in this build");
}
}  // namespace

Status write_current_tree(ScanState&, const std::string&) { return not_yet("write_current_tree"); }

}  // namespace ovelle
