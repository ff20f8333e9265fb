// One run of the command line: the shared state, start-up, the progress line and the snapshot list.
#include "shell/cli/cli_session.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "core/base/local_time.h"
#include "core/commands/tree_commands.h"
#include "core/base/host_path.h"
#include "core/snapshot/startup.h"
#include "core/scan/typed_path.h"
#include "shell/cli/interrupt.h"

namespace ovelle::cli {

std::string error_message(const CommandError& e) {
  // "N/A" is the marker for a record without a text of its own; only then is the library's
  // description used.
  std::string user = e.user_error_string_desc();
  return user != "N/A" ? user : e.library_generated_error_desc();
}

Session::Session(System& system, OutputStyle style) : system_(system), style_(style), progress_(STDERR_FILENO) {}

bool Session::start() {
  std::optional<std::filesystem::path> data = start_up_headless(system_);
  // The data folder is stored only on success. The snapshot list is read through state_, so
  // start() has to succeed before the methods that use it.
  if (data) state_.app_data_dir = *data;
  return data.has_value();
}

void Session::begin_progress(const char* label, bool counts) {
  // The callback is called again at each redraw, so the line follows the scan's current folder.
  // Work that does not count gets an empty function, and no folder is drawn.
  progress_.begin(label, counts,
                  counts ? std::function<std::string()>([this] { return state_.scan_folder.read(); })
                         : std::function<std::string()>());
}

ProgressSink Session::scan_progress() {
  progress_count_ = 0;
  state_.scan_folder.clear();  // a folder of an earlier scan would mislead
  // The sink captures this, so it must not outlive the Session.
  return [this](uint64_t count) {
    progress_count_ = count;
    progress_.count(count);
    return interrupting_signal() == 0;
  };
}

Result<std::vector<SnapshotEntry>> Session::snapshots() {
  Result<std::vector<CatalogueEntry>> listed = snapshots_newest_first(state_);
  if (!listed) return listed.error();
  std::vector<SnapshotEntry> out;
  out.reserve(listed->size());
  for (const CatalogueEntry& e : *listed) {
    SnapshotEntry s;
    s.name = e.name.stem;
    // A file without readable info is still listed, with no root, finished at 0 and an empty disk.
    if (e.info) {
      s.root = e.info->root_path;
      s.finished = e.info->scan_finished;
      s.disk = e.info->disk_mount_path;
    }
    s.time = format_date_time(e.name.saved);
    s.sort_key = e.name.stamp;
    s.size = e.name.root_size;
    out.push_back(std::move(s));
  }
  return out;
}

Result<SnapshotEntry> Session::find_snapshot(std::string name) {
  // "name.db" and "name" find the same entry, since entries carry the stem.
  if (name.ends_with(".db")) name.resize(name.size() - 3);
  Result<std::vector<SnapshotEntry>> all = snapshots();
  if (!all) return all.error();
  for (SnapshotEntry& s : *all)
    if (s.name == name) return std::move(s);
  return CommandError::general("no snapshot named " + name + " (ovelle snapshots lists them)");
}

Result<std::optional<SnapshotEntry>> Session::newest_of(const std::string& root) {
  Result<std::vector<SnapshotEntry>> all = snapshots();
  if (!all) return all.error();
  // The list is newest first, so the first match is the newest. An entry without a recorded root
  // never equals a path and is passed over. Finding none is an empty optional, not an error.
  for (SnapshotEntry& s : *all)
    if (s.root == root) return std::optional<SnapshotEntry>(std::move(s));
  return std::optional<SnapshotEntry>();
}

std::string Session::scan_path(const std::string& typed) { return resolve_scan_path(system_, typed); }

}  // namespace ovelle::cli
