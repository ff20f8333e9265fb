// Moving entries to the trash, deleting them and restoring them, with the tree on screen updated
// in place.
#include "core/commands/removal_commands.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "core/base/host_path.h"
#include "core/scan/disk_scan.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/tree/path_id.h"
#include "core/tree/tree_edit.h"

namespace ovelle {

namespace fs = std::filesystem;

namespace {

/// The components of `path` after its root prefix (and its leading separators).
std::vector<std::string_view> words_of(std::string_view path) {
  std::vector<std::string_view> words;
  size_t start = root_prefix_length(path);
  for (size_t i = start; i <= path.size(); ++i) {
    if (i < path.size() && !is_path_separator(path[i])) continue;
    if (i > start) words.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

bool has_dot_word(std::string_view path) {
  for (std::string_view w : words_of(path))
    if (w == "." || w == "..") return true;
  return false;
}

/// True when `inner` is `outer` or lies below it, as text.
bool same_or_below(std::string_view inner, std::string_view outer) {
  while (outer.size() > 1 && is_path_separator(outer.back())) outer.remove_suffix(1);
  while (inner.size() > 1 && is_path_separator(inner.back())) inner.remove_suffix(1);
  if (!inner.starts_with(outer)) return false;
  return inner.size() == outer.size() || is_path_separator(inner[outer.size()]) || is_path_separator(outer.back());
}

/// True when acting on `disk_path` would touch the snapshot folder: the folder itself, a folder
/// holding it, or an entry in it (snapshots are deleted through the catalogue only). Links on
/// the way are followed too, so that another spelling of the same folder is caught.
bool touches_snapshots(const std::string& disk_path, const fs::path& snapshots) {
  const std::string folder = native_text(snapshots);
  if (same_or_below(disk_path, folder) || same_or_below(folder, disk_path)) return true;
  std::error_code ec1, ec2;
  const fs::path real_entry = fs::weakly_canonical(path_from_text(disk_path), ec1);
  const fs::path real_folder = fs::weakly_canonical(snapshots, ec2);
  if (ec1 || ec2) return false;
  const std::string a = native_text(real_entry), b = native_text(real_folder);
  return same_or_below(a, b) || same_or_below(b, a);
}

/// The path of the folder that holds `path`, and its last word.
std::pair<std::string, std::string> split_last(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && is_path_separator(path[end - 1])) --end;
  size_t cut = end;
  while (cut > 0 && !is_path_separator(path[cut - 1])) --cut;
  std::string parent = path.substr(0, cut);
  // "/home/ann" gives "/home", "/x" gives "/": the parent keeps a separator only as the root.
  while (parent.size() > root_prefix_length(parent) + 1 && is_path_separator(parent.back())) parent.pop_back();
  return {parent, path.substr(cut, end - cut)};
}

bool is_root_path(const ScanTree& tree, std::string_view path) {
  return same_or_below(path, tree.root_path) && same_or_below(tree.root_path, path);
}

/// The folder of `tree` at `path` (the root included), with its path as it is on disk.
std::optional<std::pair<uint32_t, std::string>> find_folder(const ScanTree& tree, const std::string& path) {
  if (is_root_path(tree, path)) return std::make_pair(uint32_t{0}, tree.root_path);
  std::optional<FoundEntry> found = find_entry(tree, path);
  if (!found || !found->entry.is_dir) return std::nullopt;
  return std::make_pair(found->entry.index, found->disk_path);
}

struct Target {
  std::string asked;
  std::string disk_path;
};

CommandError refused(const std::string& path, const std::string& why) {
  return CommandError::general("Nothing was changed: " + path + " " + why);
}

/// Checks every path before anything is touched, and spells each as it is on disk.
Result<std::vector<Target>> check_targets(ScanState& state, const std::vector<std::string>& paths, RemovalKind kind,
                                          RemovalScope scope) {
  const fs::path snapshots = snapshot_folder(state.app_data_dir);
  std::vector<Target> targets;
  std::set<std::string> seen;
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  const ScanTree* tree = state.current_tree.get();
  if (scope == RemovalScope::TreeOnScreen && (!tree || tree->empty()))
    return CommandError::general("There is no root Dir object in backend memory state");
  for (const std::string& path : paths) {
    if (!seen.insert(path).second) continue;
    if (has_dot_word(path)) return refused(path, "has a \".\" or \"..\" in it; only plain full paths are acted on");
    Target t{path, path};
    if (scope == RemovalScope::TypedPaths) {
      if (!fs::path(path_from_text(path)).is_absolute()) return refused(path, "is not a full path");
      if (words_of(path).empty()) return refused(path, "is the top of a disk");
    } else if (is_root_path(*tree, path)) {
      return refused(path, "is the root of the tree on screen");
    } else if (!same_or_below(path, tree->root_path)) {
      return refused(path, "is outside the tree on screen (" + tree->root_path + ")");
    } else if (kind == RemovalKind::Restore) {
      auto [parent, name] = split_last(path);
      std::optional<std::pair<uint32_t, std::string>> folder = find_folder(*tree, parent);
      if (!folder) return refused(path, "is not in a folder of the tree on screen");
      t.disk_path = join_path(folder->second, name);
    } else {
      std::optional<FoundEntry> found = find_entry(*tree, path);
      if (!found) return refused(path, "is not a file or folder of the tree on screen");
      t.disk_path = found->disk_path;
    }
    if (touches_snapshots(t.disk_path, snapshots)) return refused(path, "is or holds Ovelle's snapshot folder");
    targets.push_back(std::move(t));
  }
  return targets;
}

/// The first folder between `root` and the entry at `disk_path` that is a link now: a folder of
/// the tree swapped for a link since the scan would lead the call out of the tree.
std::optional<std::string> link_on_the_way(const std::string& root, const std::string& disk_path) {
  std::string path = root;
  const std::vector<std::string_view> words = words_of(std::string_view(disk_path).substr(root.size()));
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    path = join_path(path, words[i]);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path_from_text(path), ec))) return path;
  }
  return std::nullopt;
}

/// A walk of one entry, to put into the tree: a folder walked whole, or a file's attributes.
struct WalkedEntry {
  std::string asked;
  std::unique_ptr<ScanTree> folder;
  std::optional<EntryAttributes> file;
};

std::optional<WalkedEntry> walk_entry(System& system, const std::string& asked, const std::string& disk_path) {
  std::optional<EntryAttributes> attributes = system.read_attributes(disk_path);
  if (!attributes) return std::nullopt;
  WalkedEntry walked{asked, nullptr, std::nullopt};
  if (attributes->kind == EntryKind::Directory) {
    ProgressSink quiet = [](uint64_t) { return true; };
    Result<std::unique_ptr<ScanTree>> tree = scan_directory(system, disk_path, quiet, 1);
    if (!tree) return std::nullopt;
    walked.folder = std::move(*tree);
  } else if (attributes->kind == EntryKind::File) {
    walked.file = attributes;
  } else {
    return std::nullopt;  // a link: trees never hold one
  }
  return walked;
}

/// Takes the entries `gone` out of the current tree and puts `back` in, under the tree lock.
/// The paths are found again in the tree installed now: a scan may have replaced it meanwhile.
std::optional<DirView> update_tree(ScanState& state, const std::vector<std::string>& gone,
                                   const std::vector<WalkedEntry>& back) {
  std::unique_ptr<const ScanTree> old;
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree || state.current_tree->empty()) return std::nullopt;
  const ScanTree& tree = *state.current_tree;
  std::vector<EntryRef> removed;
  for (const std::string& path : gone)
    if (std::optional<FoundEntry> found = find_entry(tree, path)) removed.push_back(found->entry);
  std::vector<Graft> added;
  for (const WalkedEntry& w : back) {
    auto [parent, name] = split_last(w.asked);
    std::optional<std::pair<uint32_t, std::string>> folder = find_folder(tree, parent);
    if (!folder) continue;
    // Already in the tree (it was not removed from this one): a second copy would count twice.
    std::optional<FoundEntry> present = find_entry(tree, w.asked);
    if (present && std::find(removed.begin(), removed.end(), present->entry) == removed.end()) continue;
    Graft g;
    g.parent = folder->first;
    g.name = name;
    if (w.folder) {
      g.folder = w.folder.get();
    } else {
      g.file.size = w.file->size;
      g.file_usage = w.file->allocated;
      g.file.created = w.file->created_ns;
      g.file.modified = w.file->modified_ns;
      g.links = w.file->links;
    }
    added.push_back(std::move(g));
  }
  if (!removed.empty() || !added.empty()) {
    auto edited = std::make_unique<const ScanTree>(edit_tree(tree, removed, added));
    old = std::exchange(state.current_tree, std::move(edited));
    ++state.tree_generation;
    state.paged_listing.clear();
  }
  const ScanTree& now = *state.current_tree;
  return to_dir_view(now, now.root(), now.root_id_path());
  // `old` was declared before the lock guard, so the replaced tree is freed after the lock is
  // released: freeing millions of entries must not hold up queries.
}

}  // namespace

CommandError changes_not_allowed() {
  return CommandError::general(
      "Moving to the trash and deleting are turned off here: start the server with --allow-changes to turn them on");
}

CommandError opening_not_allowed() {
  return CommandError::general("Opening files is turned off here: start the server with --allow-changes to turn it on");
}

Status open_entry(ScanState& state, EntryRemoval& desktop, const std::string& path) {
  Result<std::vector<Target>> targets = check_targets(state, {path}, RemovalKind::Trash, RemovalScope::TreeOnScreen);
  if (!targets) return targets.error();
  const std::string& disk_path = targets->front().disk_path;
  std::string root;
  {
    std::lock_guard<std::mutex> lock(state.tree_mutex);
    if (state.current_tree) root = state.current_tree->root_path;
  }
  if (std::optional<std::string> link = link_on_the_way(root, disk_path))
    return CommandError::general("The folder " + *link + " is a link now, so nothing was opened: scan again");
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path_from_text(disk_path), ec);
  if (ec || !fs::exists(status)) return CommandError::general("Failed to open " + path + ": it does not exist any more");
  if (fs::is_symlink(status))
    return CommandError::general("Failed to open " + path + ": it is a link now, so nothing was opened: scan again");
  if (fs::is_directory(status)) return CommandError::general("Failed to open " + path + ": it is a folder");
  if (!fs::is_regular_file(status)) return CommandError::general("Failed to open " + path + ": it is not a plain file");
  return desktop.open_with_default_app(disk_path);
}

Result<RemovalReport> change_entries(ScanState& state, System& system, EntryRemoval& removal,
                                     const std::vector<std::string>& paths, RemovalKind kind, RemovalScope scope) {
  Result<std::vector<Target>> targets = check_targets(state, paths, kind, scope);
  if (!targets) return targets.error();

  std::string root;
  if (scope == RemovalScope::TreeOnScreen) {
    std::lock_guard<std::mutex> lock(state.tree_mutex);
    if (state.current_tree) root = state.current_tree->root_path;
  }
  RemovalReport report;
  std::vector<std::string> gone;
  std::vector<WalkedEntry> back;
  for (const Target& t : *targets) {
    RemovalOutcome outcome;
    outcome.path = t.asked;
    if (!root.empty() && t.disk_path.starts_with(root))
      if (std::optional<std::string> link = link_on_the_way(root, t.disk_path)) {
        outcome.error = "The folder " + *link + " is a link now, so nothing was done: scan again";
        report.entries.push_back(std::move(outcome));
        continue;
      }
    switch (kind) {
      case RemovalKind::Trash: {
        Status moved = removal.move_to_trash(t.disk_path);
        outcome.done = static_cast<bool>(moved);
        if (!moved) outcome.error = moved.error().text;
        else gone.push_back(t.asked);
        break;
      }
      case RemovalKind::Delete: {
        outcome.left = removal.delete_tree(t.disk_path);
        outcome.done = outcome.left.empty();
        if (!outcome.done) {
          const auto& first = outcome.left.kept.front();
          outcome.error = std::to_string(outcome.left.count) + (outcome.left.count == 1 ? " entry" : " entries") +
                          " could not be removed (" + first.first + ": " + first.second + ")";
        }
        gone.push_back(t.asked);
        // What is left of a partly deleted folder goes back in as it is now.
        if (!outcome.done)
          if (std::optional<WalkedEntry> rest = walk_entry(system, t.asked, t.disk_path)) back.push_back(std::move(*rest));
        break;
      }
      case RemovalKind::Restore: {
        Status restored = removal.restore_from_trash(t.disk_path);
        outcome.done = static_cast<bool>(restored);
        if (!restored) outcome.error = restored.error().text;
        else if (std::optional<WalkedEntry> w = walk_entry(system, t.asked, t.disk_path)) back.push_back(std::move(*w));
        break;
      }
    }
    report.entries.push_back(std::move(outcome));
  }
  report.root = update_tree(state, gone, back);
  return report;
}

}  // namespace ovelle
