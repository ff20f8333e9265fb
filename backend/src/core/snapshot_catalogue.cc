// Placeholder until this command's work lands: it answers a clear error.
#include "core/snapshot_catalogue.h"
#include "core/snapshot_folder.h"

namespace ovelle {

namespace {
CommandError not_yet(const char* command) {
  return CommandError::custom(std::string(command) + " is not available yet in this build");
}
}  // namespace

std::string get_snapshot_storage_path(const ScanState& state) { return snapshot_folder(state.app_data_dir).string(); }

Result<std::vector<SnapshotFileInfo>> get_local_snapshot_files(const ScanState&) {
  return not_yet("get_local_snapshot_files");
}

Status delete_snapshot_file(const ScanState&, const std::string&) { return not_yet("delete_snapshot_file"); }

}  // namespace ovelle
