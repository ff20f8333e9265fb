#include "shell/cli/cli_session.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "core/commands/dispatcher.h"
#include "core/base/host_path.h"
#include "core/snapshot/startup.h"
#include "shell/cli/cli_paths.h"
#include "shell/cli/interrupt.h"

namespace ovelle::cli {

using json = nlohmann::ordered_json;  // answers keep the key order of the wire

std::string error_message(const CommandError& e) {
  std::string user = e.user_error_string_desc();
  return user != "N/A" ? user : e.library_generated_error_desc();
}

Session::Session(System& system, OutputStyle style) : system_(system), style_(style), progress_(STDERR_FILENO) {}

bool Session::start() {
  StartupReport report = prepare_startup(system_);
  if (report.message) std::cerr << kStartupErrorTitle << ": " << *report.message << "\n";
  if (!report.app_data_dir) {
    std::cerr << fatal_startup_text() << "\n";
    return false;
  }
  state_.app_data_dir = *report.app_data_dir;
  return true;
}

Result<json> Session::call(std::string_view name, const json& args, const char* progress_label, bool counts) {
  EventSink emit = [this](std::string_view event, std::string_view payload) {
    if (event == "progress") {
      json count = json::parse(payload, nullptr, false);
      if (count.is_number_unsigned()) {
        progress_count_ = count.get<uint64_t>();
        progress_.count(progress_count_);
      }
    }
    // Declining the event is how a scan is asked to stop.
    return interrupting_signal() == 0;
  };
  progress_count_ = 0;
  state_.scan_folder.clear();  // a folder of an earlier scan would mislead
  CommandContext ctx{state_, system_, emit};
  if (progress_label)
    progress_.begin(progress_label, counts, counts ? std::function<std::string()>([this] { return state_.scan_folder.read(); })
                                                   : std::function<std::string()>());
  CommandAnswer a = dispatch(ctx, name, nlohmann::json(args));
  if (progress_label) progress_.end();
  switch (a.outcome) {
    case CommandAnswer::Outcome::Ok: return json::parse(a.body);
    case CommandAnswer::Outcome::Error: {
      json record = json::parse(a.body, nullptr, false);
      int code = record.value("err_code", 1);
      CommandError e{static_cast<ErrorKind>(code), ""};
      e.text = e.is_message_kind() ? record.value("user_error_string_desc", "")
                                   : record.value("library_generated_error_desc", "");
      return e;
    }
    case CommandAnswer::Outcome::Rejected: break;
  }
  return CommandError::general(a.body);
}

Result<std::vector<SnapshotEntry>> Session::snapshots() {
  Result<json> listed = call("get_local_snapshot_files", json::object());
  if (!listed) return listed.error();
  std::vector<SnapshotEntry> out;
  for (const json& r : *listed) {
    SnapshotEntry s;
    s.sort_key = r.value("date_sort_key", uint64_t{0});
    s.size = r.value("size", uint64_t{0});
    // The stem as the page forms it again from the record.
    s.name = r.value("drive_letter", "") + "_" + std::to_string(s.sort_key) + "_" + std::to_string(s.size);
    s.time = r.value("date_time", "");
    if (r.contains("root") && r["root"].is_string()) s.root = r["root"].get<std::string>();
    out.push_back(std::move(s));
  }
  std::stable_sort(out.begin(), out.end(), [](const SnapshotEntry& a, const SnapshotEntry& b) {
    return a.sort_key != b.sort_key ? a.sort_key > b.sort_key : a.name > b.name;
  });
  return out;
}

Result<SnapshotEntry> Session::find_snapshot(std::string name) {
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
  for (SnapshotEntry& s : *all)
    if (s.root == root) return std::optional<SnapshotEntry>(std::move(s));
  return std::optional<SnapshotEntry>();
}

std::string Session::scan_path(const std::string& typed) {
  std::vector<std::string> disks;
  for (const Volume& v : system_.list_volumes()) disks.push_back(v.mount_path);
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return scan_path_for(typed, ec ? std::string(1, kPathSeparator) : native_text(cwd), disks);
}

}  // namespace ovelle::cli
