// Removing entries from a tree and putting entries into it, every folder above keeping its size
// right: what a trash, a delete or a restore does to the tree on screen without a rescan.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/scan_tree.h"

namespace ovelle {

/// One entry of a tree: a folder (an index in dirs, never 0) or a file (an index in files).
struct EntryRef {
  bool is_dir = false;
  uint32_t index = 0;
  friend bool operator==(const EntryRef&, const EntryRef&) = default;
};

/// An entry found by its full path: the entry, the folders from the root down to its parent
/// (root first), and its path spelled with the names as they are on disk.
struct FoundEntry {
  EntryRef entry;
  std::vector<uint32_t> ancestors;
  std::string disk_path;
};

/// The entry of `tree` whose full path is `path` (as the tree forms paths, each name byte for
/// byte or in the lossy form the page shows); nothing for the root, for paths outside it, and
/// for names the tree does not have. Words "." and ".." and empty words match nothing.
std::optional<FoundEntry> find_entry(const ScanTree& tree, std::string_view path);

/// Something to put into a folder of the tree: a whole tree as one subfolder named `name`, or
/// one file.
struct Graft {
  uint32_t parent = 0;  // the folder of the edited tree that receives it
  std::string name;
  const ScanTree* folder = nullptr;  // its root becomes the subfolder; null for a file
  FileNode file;                     // the file's times and size (its name is `name`)
  uint64_t file_usage = 0;           // the file's bytes on disk
  uint32_t links = 1;
};

/// A copy of `tree` without `removed` (folders with everything below them) and with `added`,
/// each folder above a change growing or shrinking by exactly the size that came or went.
/// Entries keep their order; a graft is put after its folder's other entries. A graft whose
/// name the folder already has replaces nothing: remove the old entry in the same edit.
ScanTree edit_tree(const ScanTree& tree, std::span<const EntryRef> removed, std::span<const Graft> added);

}  // namespace ovelle
