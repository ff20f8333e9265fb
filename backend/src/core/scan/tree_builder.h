// The sink that builds a ScanTree from a walk, one subtree per walking thread, joined at the end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/chunked_array.h"
#include "core/scan/disk_walk.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

/// The name a scan root is shown with: its last path component, or the whole text when it
/// has none ("/", "..").
std::string scan_root_name(std::string_view root_path);

/// The walk sink that builds a ScanTree. Each worker fills its own part; a directory's
/// children are stored where its listing was made, so they are contiguous. finish() joins the
/// parts, leaves out what could not be listed and sums sizes bottom-up.
class TreeBuilder : public WalkSink {
 public:
  TreeBuilder(std::string root_path, unsigned workers);

  DirToken root(const EntryAttributes& attributes) override;
  void listed(unsigned worker, DirToken dir, const std::string& path, const DirectoryEntries& entries,
              std::span<const uint8_t> entered, std::vector<DirToken>& entered_tokens) override;
  void unlisted(unsigned worker, DirToken dir, const std::string& path) override;
  void repeated(unsigned worker, DirToken dir, const std::string& path) override;

  /// The whole tree, once the walk has ended. The builder is empty afterwards.
  std::unique_ptr<ScanTree> finish();

 private:
  /// Which worker listed a directory: its children sit in that worker's part. Stored beside
  /// each directory record, in the part that holds the record.
  static constexpr uint8_t kNotListed = 0xff;  // not entered (another device) or never reached
  static constexpr uint8_t kUnlisted = 0xfe;   // entered but could not be listed
  static constexpr unsigned kMaxWorkers = 0xfe;

  /// A file with several hard links, counted once per identity when the tree is joined.
  struct SharedFile {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t file = 0;  // index in its part's files, then in the tree's
    uint32_t links = 0;
  };

  struct Part {
    // A directory's listing is written into its record by the worker that lists it, not the
    // part's owner: nothing per listing is kept until the end, beside the whole tree.
    ChunkedArray<Dir> dirs;
    ChunkedArray<uint8_t> listers;  // beside dirs
    ChunkedArray<FileNode> files;
    NameArena names;
    uint64_t unlisted_count = 0;
    std::vector<SharedFile> shared;
    std::vector<std::string> unreadable;  // the first few paths, by path
    std::vector<ListedUsage> listed_usage;  // by this part's file index
    std::vector<MountedFolder> mounts;      // by this part's dir index
    std::vector<DirToken> repeats;          // folders met again, as repeated() was told
  };

  std::string root_path_;
  uint64_t root_device_ = 0;
  uint32_t usage_unit_ = 0;
  std::vector<Part> parts_;  // one per worker
};

}  // namespace ovelle
