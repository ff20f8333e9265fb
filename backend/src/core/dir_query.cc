// Placeholder until this command's work lands: it answers a clear error.
#include "core/dir_query.h"

namespace ovelle {

namespace {
CommandError not_yet(const char* command) {
  return CommandError::custom(std::string(command) + " is not available yet in this build");
}
}  // namespace

Result<DirListing> query_new_dir_object(ScanState& state, const std::vector<std::string>&, bool, const std::string&) {
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return CommandError::general("There is no root Dir object in backend memory state");
  return not_yet("query_new_dir_object");
}

}  // namespace ovelle
