// The scanned tree in contiguous arrays with names in one arena: millions of entries at tens of
// bytes each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovelle {

/// Nanoseconds since 1970-01-01 UTC; negative for earlier times.
using FileTime = int64_t;

/// Where a name lives in the tree's name arena, packed into 8 bytes: the tree holds millions.
struct NameRef {
  uint64_t offset : 43 = 0;
  uint64_t length : 20 = 0;
};

// No entry stores its id: an id is the hash of the entry's full path (see path_id.h), formed
// when a query, a comparison or a save needs it. The walk already knows every path, but keeping
// eight bytes per entry for the few that are ever asked for would cost 11 MB per million
// entries.

/// One directory. Its subdirectories are dirs[first_subdir, first_subdir + num_subdir) and its
/// files files[first_file, first_file + num_files): a directory's children are found together in
/// one listing, so they are stored together and need no per-directory maps.
struct Dir {
  NameRef name;
  uint64_t size = 0;  // total bytes of every file below, wrapping like the counters it sums
  // Bytes allocated on disk below, the folders' own blocks included; a file identity (hard links,
  // a folder met again through a bind mount) is counted once, as `du` counts.
  uint64_t usage = 0;
  FileTime created = 0;
  FileTime modified = 0;  // last write
  uint32_t first_subdir = 0;
  uint32_t num_subdir = 0;
  uint32_t first_file = 0;
  uint32_t num_files = 0;
};

/// How a file's disk usage is known. Most files take their length rounded up to whole blocks,
/// and the sparse ones often nothing: only the others keep their figure, in
/// ScanTree::listed_usage, so disk usage costs two bits a file.
enum class UsageKind : uint8_t { Rounded = 0, Nothing = 1, Listed = 2 };

struct FileNode {
  NameRef name;
  uint64_t size : 62 = 0;  // logical length, not allocated space; no file system allows 2^62
  uint64_t usage_kind : 2 = 0;  // a UsageKind
  FileTime created = 0;
  FileTime modified = 0;  // last write
};

/// A file with more than one hard link. Few files have one, so the count lives beside the
/// tree instead of in every file record.
struct LinkCount {
  uint32_t file = 0;  // index in ScanTree::files
  uint32_t links = 0;
};

/// What a scan walked, kept with its tree and its snapshot. The default is what every scan did
/// before either could be chosen: everything on the root's file system.
struct RecordedScope {
  std::vector<std::string> exclusions;  // the patterns left out, as given
  bool crossed_file_systems = false;    // other file systems below the root were entered

  bool operator==(const RecordedScope&) const = default;
};

/// The disk usage of a file whose usage_kind is Listed.
struct ListedUsage {
  uint32_t file = 0;  // index in ScanTree::files
  uint64_t bytes = 0;
};

/// A folder where a mount begins. The page shows it as such instead of as an empty folder.
struct MountedFolder {
  enum class Kind : uint8_t {
    OtherDevice,  // another file system: recorded, entered only when the scan crosses file systems
    Bind,         // the same file system mounted again, walked once
    Repeat,       // a folder the scan had counted already (a bind mount of a parent): not entered
  };
  uint32_t dir = 0;  // index in ScanTree::dirs
  Kind kind = Kind::OtherDevice;
  bool entered = false;  // its entries are in the tree
  uint64_t device = 0;   // as EntryAttributes::device
  std::string path;     // the folder's full path as found on disk
  std::string source;   // "/dev/sdb1"; empty when the system does not say
  std::string fs_type;  // "ext4"; empty when the system does not say
};

/// Which size a question is answered in: the files' lengths (what the page showed first), or
/// the bytes they take on the disk, as `du` counts by default.
enum class SizeBasis : uint8_t { Apparent, Disk };

/// A whole scan, built once and never changed afterwards. dirs[0] is the root.
struct ScanTree {
  std::vector<Dir> dirs;
  std::vector<FileNode> files;
  std::string names;
  std::vector<LinkCount> link_counts;  // by file index
  // Disk usage: a Rounded file takes its size rounded up to usage_unit bytes (its size itself
  // when 0). A tree rebuilt from a snapshot that did not record usage has none (has_usage).
  uint32_t usage_unit = 0;
  bool has_usage = true;
  std::vector<ListedUsage> listed_usage;  // by file index
  std::vector<MountedFolder> mounts;      // by dir index
  std::string root_path;     // exactly as the scan was given it: every id is formed from it
  FileTime scan_finished = 0;  // when the walk that built it ended
  RecordedScope scope;         // what the walk left out, and whether it left the root's file system

  /// Directories the scan met but could not list (denied, vanished); they are not in the tree.
  static constexpr size_t kUnreadablePathsKept = 20;
  uint64_t unreadable_count = 0;
  std::vector<std::string> unreadable_paths;  // full paths, the lowest few by byte order

  const Dir& root() const { return dirs.front(); }
  bool empty() const { return dirs.empty(); }

  NameRef add_name(std::string_view name);
  std::string_view name(NameRef ref) const { return std::string_view(names).substr(ref.offset, ref.length); }
  std::string_view name(const Dir& d) const { return name(d.name); }
  std::string_view name(const FileNode& f) const { return name(f.name); }

  const Dir* subdirs_begin(const Dir& d) const { return dirs.data() + d.first_subdir; }
  const Dir* subdirs_end(const Dir& d) const { return subdirs_begin(d) + d.num_subdir; }
  const FileNode* files_begin(const Dir& d) const { return files.data() + d.first_file; }
  const FileNode* files_end(const Dir& d) const { return files_begin(d) + d.num_files; }

  /// The number of hard links to `f`: 1 for most files.
  uint32_t links(const FileNode& f) const;

  /// Bytes `f` takes on its disk.
  uint64_t usage(const FileNode& f) const;
  /// The usage_kind a file of `size` bytes taking `bytes` on disk gets in a tree of `unit`.
  static UsageKind usage_kind_of(uint64_t size, uint64_t bytes, uint32_t unit);
  /// The basis a question asked in `wanted` is answered in: apparent when the tree does not
  /// know disk usage (rebuilt from an older snapshot).
  SizeBasis basis(SizeBasis wanted) const { return has_usage ? wanted : SizeBasis::Apparent; }
  uint64_t size_of(const Dir& d, SizeBasis b) const { return basis(b) == SizeBasis::Disk ? d.usage : d.size; }
  uint64_t size_of(const FileNode& f, SizeBasis b) const { return basis(b) == SizeBasis::Disk ? usage(f) : f.size; }

  /// The mount that begins at `d`; nullptr for most folders.
  const MountedFolder* mount(const Dir& d) const;

  /// The subdirectory of `d` named `name`, byte for byte or, for a name that is not UTF-8, in
  /// its lossy form (the only form the page knows); nullptr when there is none.
  const Dir* find_subdir(const Dir& d, std::string_view name) const;

  /// The root's path as ids are formed from it: root_path. A child's path is its parent's
  /// joined with its name (join_path). Names are kept as found on disk, UTF-8 or not; answers
  /// show them in their lossy form.
  std::string root_id_path() const;
  /// The id of the directory at `path` (a path formed as root_id_path() says).
  static uint64_t dir_id(std::string_view path);
  /// The id of `f`, a child of the directory at `dir_path`.
  uint64_t file_id(std::string_view dir_path, const FileNode& f) const;
};

/// Every entry's id, by index: formed in one pass for work that needs them all (a save).
struct TreeIds {
  std::vector<uint64_t> dirs;
  std::vector<uint64_t> files;
};
TreeIds tree_ids(const ScanTree& tree);

}  // namespace ovelle
