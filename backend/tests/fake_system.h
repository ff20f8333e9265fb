#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/tree/path_id.h"
#include "core/base/system.h"

namespace ovelle::testing {

/// An in-memory file system for scan tests: things a real folder cannot show when the tests
/// run as root (denied folders), or only slowly (thousands of entries), or not at all (other
/// devices). Entries list in the order they were added.
class FakeSystem : public System {
 public:
  FakeSystem() { nodes_["/"].attributes = {.kind = EntryKind::Directory, .device = 1, .inode = next_inode_++}; }

  void dir(const std::string& path, uint64_t device = 1, int64_t time = 0) {
    add(path, {.kind = EntryKind::Directory, .created_ns = time, .modified_ns = time, .device = device});
  }
  void file(const std::string& path, uint64_t size, int64_t time = 0) {
    add(path, {.kind = EntryKind::File, .size = size, .created_ns = time, .modified_ns = time, .device = 1});
  }
  /// One of `links` names of the file `inode`; every name gets the same size.
  void hard_link(const std::string& path, uint64_t size, uint64_t inode, uint32_t links) {
    add(path, {.kind = EntryKind::File, .size = size, .device = 1, .inode = inode, .links = links});
  }
  void link(const std::string& path, const std::string& target) {
    add(path, {.kind = EntryKind::Link});
    nodes_[path].target = target;
  }
  /// A file of `size` bytes taking `allocated` bytes on a disk of `block_size` blocks.
  void file_on_disk(const std::string& path, uint64_t size, uint64_t allocated, uint32_t block_size) {
    add(path, {.kind = EntryKind::File, .size = size, .device = 1, .allocated = allocated, .block_size = block_size});
    nodes_["/"].attributes.block_size = block_size;
    for (auto& [p, n] : nodes_)
      if (n.attributes.kind == EntryKind::Directory) n.attributes.block_size = block_size;
  }
  /// A bind mount: `path` shows the directory `target` (its identity and its entries) again.
  void bind(const std::string& path, const std::string& target) {
    EntryAttributes a = nodes_.at(target).attributes;
    a.mount_root = true;
    add(path, a);
    binds_[path] = target;
  }
  /// What describe_device answers for `device`.
  void describe(uint64_t device, const std::string& source, const std::string& fs_type) {
    devices_[device] = {source, fs_type};
  }
  std::optional<DeviceDescription> describe_device(uint64_t device, const std::string&) override {
    auto it = devices_.find(device);
    if (it == devices_.end()) return std::nullopt;
    return it->second;
  }

  /// The directory is listed by its parent but cannot be listed itself (denied, or vanished).
  void deny(const std::string& path) { denied_.insert(path); }

  std::optional<std::filesystem::path> app_data_folder() override { return std::nullopt; }
  std::vector<Volume> list_volumes() override { return {}; }

  std::optional<EntryAttributes> read_attributes(const std::string& path) override {
    const Node* n = find(path, true);
    if (!n) return std::nullopt;
    return n->attributes;
  }

  /// A handle is the directory's path; a denied directory cannot be opened.
  DirectoryHandle open_directory(DirectoryHandle from, std::span<const std::string_view> names,
                                 bool follow_link) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string path;
    if (from == kNoDirectory) {
      if (names.size() != 1) return kNoDirectory;
      path = names[0];
    } else {
      if (!open_.count(from) || names.empty()) return kNoDirectory;
      path = open_.at(from);
      for (std::string_view n : names) {
        path = join_path(path, n);
        const Node* step = find(path, false);
        if (!step || step->attributes.kind != EntryKind::Directory) return kNoDirectory;
      }
    }
    const Node* n = find(path, follow_link);
    if (!n || n->attributes.kind != EntryKind::Directory || denied_.count(path)) return kNoDirectory;
    open_[next_handle_] = path;
    max_open_ = std::max(max_open_, open_.size());
    return next_handle_++;
  }

  bool list_directory(DirectoryHandle dir, uint64_t, DirectoryEntries& out, const ListingFilter* filter) override {
    if (before_listing) before_listing();
    out.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(dir);
    if (it == open_.end()) return false;
    const std::string& path = it->second;
    listed_.push_back(path);
    const std::string shown = inside(path, true);
    const Node* n = find(shown, true);
    for (const std::string& child : n->children) {
      const EntryAttributes& a = nodes_.at(join_path(shown, child)).attributes;
      if (!filter || !filter->leaves_out(child, a.kind == EntryKind::Directory)) out.add(child, a);
    }
    return true;
  }

  void close_directory(DirectoryHandle dir) override {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(dir);
  }

  /// Called by every listing, from the walking thread, before anything is read; set it before
  /// a scan starts.
  std::function<void()> before_listing;

  /// Handles not closed yet, and the most ever open at once.
  size_t open_handles() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_.size();
  }
  size_t max_open_handles() {
    std::lock_guard<std::mutex> lock(mutex_);
    return max_open_;
  }

  std::vector<std::string> listed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return listed_;
  }

 private:
  struct Node {
    EntryAttributes attributes;
    std::vector<std::string> children;
    std::string target;
  };

  void add(const std::string& path, EntryAttributes a) {
    size_t slash = path.rfind('/');
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    nodes_.at(parent).children.push_back(path.substr(slash + 1));
    // Every directory an identity of its own, as on a disk: a bind mount is told by it.
    if (a.kind == EntryKind::Directory && a.inode == 0) a.inode = next_inode_++;
    nodes_[path].attributes = a;
  }

  /// `path` with every bind mount above it replaced by what it shows; with `itself`, a bind
  /// mount's own path too.
  std::string inside(std::string path, bool itself) const {
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& [at, target] : binds_)
        if ((itself && path == at) || path.starts_with(at + "/")) {
          path = target + path.substr(at.size());
          changed = true;
        }
    }
    return path;
  }

  const Node* find(std::string path, bool follow_link) const {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    path = inside(path, false);
    auto it = nodes_.find(path);
    if (it == nodes_.end()) return nullptr;
    if (follow_link && it->second.attributes.kind == EntryKind::Link) return find(it->second.target, false);
    return &it->second;
  }

  std::map<std::string, Node> nodes_;
  std::map<std::string, std::string> binds_;  // bind mount path -> the directory it shows
  std::map<uint64_t, DeviceDescription> devices_;
  uint64_t next_inode_ = uint64_t{1} << 40;  // above any inode a test gives a file
  std::set<std::string> denied_;
  std::mutex mutex_;
  std::vector<std::string> listed_;  // guarded by mutex_, as are the three below
  std::map<DirectoryHandle, std::string> open_;
  DirectoryHandle next_handle_ = 1;
  size_t max_open_ = 0;
};

}  // namespace ovelle::testing
