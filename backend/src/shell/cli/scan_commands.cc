#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "core/base/local_time.h"
#include "core/base/number_text.h"
#include "shell/cli/changes_view.h"
#include "shell/cli/cli_commands.h"
#include "shell/cli/interrupt.h"

namespace ovelle::cli {

using json = nlohmann::ordered_json;  // answers keep the key order of the wire
namespace fs = std::filesystem;

int fail(const std::string& message) {
  std::cerr << "ovelle: " << message << "\n";
  return 1;
}

namespace {

uint64_t stamp_now() {
  Result<uint64_t> n = parse_u64(format_stamp(local_now()));
  return n ? *n : 0;
}

/// Refuses what cannot be scanned with a message about the path as typed.
std::optional<std::string> unscannable(const std::string& typed, const std::string& path) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return "no such folder: " + typed;
  if (!ec && st.type() != fs::file_type::directory) return "not a folder: " + typed;
  return std::nullopt;
}

/// A scan of `path` installed as the current tree; its root's view.
Result<json> scan(Session& s, const std::string& path, const std::optional<std::string>& compare_with) {
  return s.call("disk_scan",
                {{"target", path}, {"snapshotFile", compare_with.value_or("")}, {"snapshotFlag", compare_with.has_value()}},
                "Scanning");
}

/// The status for a run that Ctrl-C stopped, after saying so.
int stopped(Session& s, int signal) {
  uint64_t entries = s.progress_count();
  std::cerr << "ovelle: scan stopped" << (entries ? " after " + count_text(entries) + " entries" : "")
            << "; nothing was saved\n";
  return interrupted_exit_code(signal);
}

/// The name of the snapshot just saved of `path`: write_current_tree answers nothing, so it is
/// looked up by its root size and a save time within the save.
Result<std::string> saved_name(Session& s, const std::string& path, uint64_t root_size, uint64_t from, uint64_t to) {
  Result<std::vector<SnapshotEntry>> all = s.snapshots();
  if (!all) return all.error();
  for (const SnapshotEntry& e : *all)
    if (e.size == root_size && e.sort_key >= from && e.sort_key <= to && (!e.root || *e.root == path)) return e.name;
  return CommandError::general("the snapshot was saved but is not listed");
}

}  // namespace

int scan_command(Session& s, const ScanOptions& o) {
  const OutputStyle& style = s.style();
  std::string path = s.scan_path(o.path);
  if (auto refused = unscannable(o.path, path)) return fail(*refused);

  std::optional<SnapshotEntry> base;
  if (o.compare) {
    if (*o.compare == "latest") {
      Result<std::optional<SnapshotEntry>> newest = s.newest_of(path);
      if (!newest) return fail(error_message(newest.error()));
      if (!*newest) return fail("no snapshot of " + path + " to compare with yet (scan it with --save first)");
      base = **newest;
    } else {
      Result<SnapshotEntry> named = s.find_snapshot(*o.compare);
      if (!named) return fail(error_message(named.error()));
      base = *named;
    }
  }
  std::optional<std::string> base_name;
  if (base) base_name = base->name;

  auto started = std::chrono::steady_clock::now();
  Result<json> root = scan(s, path, base_name);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (int signal = interrupting_signal()) return stopped(s, signal);
  if (!root) return fail(error_message(root.error()));
  uint64_t size = (*root)["meta"].value("size", uint64_t{0});

  uint64_t files = 0, folders = 0;
  {
    std::lock_guard<std::mutex> lock(s.state().tree_mutex);
    files = s.state().current_tree->files.size();
    folders = s.state().current_tree->dirs.size() - 1;
  }

  json changes;
  if (base) {
    Result<json> report = s.call("where_space_went", {{"snapshot", base->name}, {"limit", o.top}}, "Comparing", false);
    if (!report) return fail(error_message(report.error()));
    changes = std::move(*report);
  }

  std::optional<std::string> saved;
  if (o.save) {
    if (int signal = interrupting_signal()) return stopped(s, signal);
    uint64_t from = stamp_now();
    Result<json> written = s.call("write_current_tree", {{"selectedDisk", path}}, "Saving snapshot", false);
    if (!written) return fail(error_message(written.error()));
    Result<std::string> name = saved_name(s, path, size, from, stamp_now());
    if (!name) return fail(error_message(name.error()));
    saved = *name;
  }

  if (style.json) {
    json out = json::object();
    out["path"] = path;
    out["size"] = size;
    out["files"] = files;
    out["folders"] = folders;
    out["seconds"] = std::round(seconds * 1000) / 1000;
    out["snapshot"] = saved ? json(*saved) : json(nullptr);
    out["compared_with"] = base ? json(base->name) : json(nullptr);
    out["changes"] = base ? changes : json(nullptr);
    std::cout << out.dump(2) << "\n";
    return 0;
  }
  if (style.csv) {
    Table t({"PATH", ">SIZE", ">FILES", ">FOLDERS", ">SECONDS", "SNAPSHOT"});
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.3f", seconds);
    t.add({path, size_cell(size, style), std::to_string(files), std::to_string(folders), secs, saved.value_or("")});
    t.print(std::cout, true);
    return 0;
  }
  std::cout << path << "\n";
  std::cout << "Size     " << size_cell(size, style) << "\n";
  std::cout << "Holds    " << count_text(files) << (files == 1 ? " file" : " files") << " in " << count_text(folders)
            << (folders == 1 ? " folder" : " folders") << "\n";
  std::cout << "Scanned  " << count_text(files + folders + 1) << " entries in " << duration_text(seconds) << "\n";
  if (saved) std::cout << "Saved    " << *saved << "\n";
  if (base) {
    std::cout << "\nSince " << base->name << " (" << base->time << "): " << root_change_text(changes, style) << "\n";
    print_changes(std::cout, changes, style);
  }
  return 0;
}

int largest_command(Session& s, const LargestOptions& o) {
  const OutputStyle& style = s.style();
  std::string path = s.scan_path(o.path);
  if (auto refused = unscannable(o.path, path)) return fail(*refused);
  Result<json> root = scan(s, path, std::nullopt);
  if (int signal = interrupting_signal()) return stopped(s, signal);
  if (!root) return fail(error_message(root.error()));
  Result<json> files = s.call("largest_files", {{"pathList", json::array()}, {"limit", o.top}});
  if (!files) return fail(error_message(files.error()));

  if (style.json) {
    json out = json::object();
    out["path"] = path;
    out["files"] = std::move(*files);
    std::cout << out.dump(2) << "\n";
    return 0;
  }
  if (files->empty() && !style.csv) {
    std::cout << "No files below " << path << ".\n";
    return 0;
  }
  Table t({">SIZE", "MODIFIED", "PATH"});
  for (const json& f : *files) {
    std::time_t secs = static_cast<std::time_t>(f["modified"].value("secs_since_epoch", uint64_t{0}));
    t.add({size_cell(f.value("size", uint64_t{0}), style), format_date_time(to_local(secs)).substr(0, 16),
           f.value("path", "")});
  }
  t.print(std::cout, style.csv);
  return 0;
}

}  // namespace ovelle::cli
