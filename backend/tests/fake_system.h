#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/path_id.h"
#include "core/system.h"

namespace ovelle::testing {

/// An in-memory file system for scan tests: things a real folder cannot show when the tests
/// run as root (denied folders), or only slowly (thousands of entries), or not at all (other
/// devices). Entries list in the order they were added.
class FakeSystem : public System {
 public:
  FakeSystem() { nodes_["/"].attributes = {.kind = EntryKind::Directory, .device = 1}; }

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
  /// The directory is listed by its parent but cannot be listed itself (denied, or vanished).
  void deny(const std::string& path) { denied_.insert(path); }

  std::optional<std::filesystem::path> app_data_folder() override { return std::nullopt; }
  std::vector<Volume> list_volumes() override { return {}; }

  std::optional<EntryAttributes> read_attributes(const std::string& path) override {
    const Node* n = find(path, true);
    if (!n) return std::nullopt;
    return n->attributes;
  }

  bool list_directory(const std::string& path, bool follow_link, DirectoryEntries& out) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listed_.push_back(path);
    }
    out.clear();
    const Node* n = find(path, follow_link);
    if (!n || n->attributes.kind != EntryKind::Directory || denied_.count(path)) return false;
    for (const std::string& child : n->children) out.add(child, nodes_.at(join_path(path, child)).attributes);
    return true;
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

  void add(const std::string& path, const EntryAttributes& a) {
    size_t slash = path.rfind('/');
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    nodes_.at(parent).children.push_back(path.substr(slash + 1));
    nodes_[path].attributes = a;
  }

  const Node* find(std::string path, bool follow_link) const {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    auto it = nodes_.find(path);
    if (it == nodes_.end()) return nullptr;
    if (follow_link && it->second.attributes.kind == EntryKind::Link) return find(it->second.target, false);
    return &it->second;
  }

  std::map<std::string, Node> nodes_;
  std::set<std::string> denied_;
  std::mutex mutex_;
  std::vector<std::string> listed_;
};

}  // namespace ovelle::testing
