// Commands whose work lands in later changes answer a clear error until then.
#include "core/dir_query.h"
#include "core/disk_list.h"
#include "core/disk_scan.h"
#include "core/path_history.h"
#include "core/snapshot_catalogue.h"
#include "core/snapshot_folder.h"
#include "core/snapshot_writer.h"

namespace ovelle {

namespace {
// Builds the error that each unfinished command returns through its Result or Status; the caller
// passes its own name, so disk_scan answers "disk_scan is not available yet in this build".
CommandError not_yet(const char* command) {
  return CommandError::custom(std::string(command) + " is not available yet in this build");
}
}  // namespace

Result<std::vector<DiskInfo>> retreive_disks(System&) { return not_yet("retreive_disks"); }

Result<DirView> disk_scan(ScanState&, const std::string&, const std::string&, bool, const ProgressSink&) {
  return not_yet("disk_scan");
}

Status write_current_tree(ScanState&, const std::string&) { return not_yet("write_current_tree"); }

Result<DirListing> query_new_dir_object(ScanState& state, const std::vector<std::string>&, bool, const std::string&) {
  // Held until return, so the tree cannot be swapped during the test by a thread that also takes
  // tree_mutex.
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  // Tested first: without a tree the caller gets this state error, not the one from not_yet.
  if (!state.current_tree) return CommandError::general("There is no root Dir object in backend memory state");
  return not_yet("query_new_dir_object");
}

// Derived from app_data_dir alone, so it answers before any tree is loaded.
std::string get_snapshot_storage_path(const ScanState& state) { return snapshot_folder(state.app_data_dir).string(); }

Result<std::vector<SnapshotFileInfo>> get_local_snapshot_files(const ScanState&) {
  return not_yet("get_local_snapshot_files");
}

Status delete_snapshot_file(const ScanState&, const std::string&) { return not_yet("delete_snapshot_file"); }

// Position carries the meaning, date before size: a point of 2048 bytes becomes
// ["2024-05-01",2048].
void write_json(JsonWriter& w, const HistoryPoint& p) {
  w.begin_array();
  w.string(p.date);
  w.i64(p.size);
  w.end_array();
}

Result<std::vector<HistoryPoint>> get_path_historical_data(const ScanState&, const std::string&) {
  return not_yet("get_path_historical_data");
}

}  // namespace ovelle
