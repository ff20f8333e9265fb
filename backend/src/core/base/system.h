// The seam to the operating system (data folder, volumes, directory listing, clock): real on each
// system, faked in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ovelle {

/// A mounted volume as the operating system reports it.
struct Volume {
  std::string mount_path;  // with its trailing separator
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;  // all free bytes, not only the part left to this user
};

/// What an entry is, seen without following a link.
enum class EntryKind : uint8_t { File, Directory, Link };

/// What a scan records about one entry. Times are nanoseconds since 1970-01-01 UTC.
struct EntryAttributes {
  EntryKind kind = EntryKind::File;
  uint64_t size = 0;        // logical length, not allocated space
  int64_t created_ns = 0;   // birth time where the file system keeps one, else the change time
  int64_t modified_ns = 0;  // last write
  uint64_t device = 0;      // the file system that holds the entry
  uint64_t inode = 0;       // with `device`, the file's identity: hard links share it
  uint32_t links = 1;       // hard links to the file; 1 where the system does not say
  uint64_t allocated = 0;   // bytes the entry takes on its disk (blocks, clusters), for disk usage
  uint32_t block_size = 0;  // the file system's allocation unit; 0 where the system does not say
  bool mount_root = false;  // a directory where a mount begins (another file system or a bind mount)
};

/// What the system says about a device that holds a mount, for showing it to a person.
struct DeviceDescription {
  std::string source;   // "/dev/sdb1", "tmpfs", a share; empty when unknown
  std::string fs_type;  // "ext4", "NTFS"; empty when unknown
};

/// The entries of one directory, names packed into one buffer so that a listing of thousands
/// of entries costs two allocations. Reused from one listing to the next.
struct DirectoryEntries {
  struct Entry {
    uint32_t name_offset = 0;
    uint32_t name_length = 0;
    EntryAttributes attributes;
  };
  std::vector<Entry> entries;
  std::string names;

  void clear() {
    entries.clear();
    names.clear();
  }
  void add(std::string_view name, const EntryAttributes& attributes) {
    entries.push_back({static_cast<uint32_t>(names.size()), static_cast<uint32_t>(name.size()), attributes});
    names.append(name);
  }
  std::string_view name(const Entry& e) const { return std::string_view(names).substr(e.name_offset, e.name_length); }
};

/// What a listing leaves out, asked before an entry's attributes are read: an excluded folder
/// then costs neither a stat nor a walk below it.
struct ListingFilter {
  virtual ~ListingFilter() = default;
  /// True to leave the entry out; `directory` is whether the listing found a directory there.
  virtual bool leaves_out(std::string_view name, bool directory) const = 0;
};

/// An open directory. What it holds is the implementation's (a descriptor on Linux); the walk
/// only hands it back and closes it.
using DirectoryHandle = int64_t;
inline constexpr DirectoryHandle kNoDirectory = -1;

/// What the operating system provides beyond the standard library, declared here because the
/// core uses it; platform/ holds the definitions. The logic above it is tested with a fake; a
/// port to another system replaces one implementation. The directory calls are made from several
/// threads at once. Every call is pure virtual: an implementation that forgot one would otherwise
/// scan nothing without a word.
struct System {
  virtual ~System() = default;

  /// The per-user local data folder joined with the application identifier, or nothing when
  /// the environment does not give one.
  virtual std::optional<std::filesystem::path> app_data_folder() = 0;

  /// Mounted local disks in mount-table order, one per mount point.
  virtual std::vector<Volume> list_volumes() = 0;

  /// The attributes of `path`, following a link there. Nothing when it cannot be read.
  virtual std::optional<EntryAttributes> read_attributes(const std::string& path) = 0;

  /// Opens a directory for listing. From kNoDirectory, `names` holds one text: the directory's
  /// whole path, a link there followed only with `follow_link` (the scan root). From an open
  /// directory, `names` are the entry names one level each below it, no link followed on the
  /// way. The walk reaches every directory this way, never by its full path, so depth is bound
  /// by memory, not by the system's path limit. kNoDirectory when it cannot be opened.
  virtual DirectoryHandle open_directory(DirectoryHandle from, std::span<const std::string_view> names,
                                         bool follow_link) = 0;

  /// Replaces `out` with every entry of the open directory `dir` except "." and "..", in the
  /// system's order, attributes read without following links. Entries that vanish or cannot be
  /// read meanwhile are left out, and so is what `filter` (when given) leaves out. Lists a handle
  /// once. False when it cannot be read. `device` is the directory's own (as its attributes
  /// gave it when it was found): a listing may answer from what it knows of that file system.
  virtual bool list_directory(DirectoryHandle dir, uint64_t device, DirectoryEntries& out,
                              const ListingFilter* filter) = 0;

  /// Closes a handle from open_directory.
  virtual void close_directory(DirectoryHandle dir) = 0;

  /// What the device `device` (as EntryAttributes::device) mounted at `mount_path` is. Only a
  /// mount point's listing shows it, so a system that cannot say answers nothing and the page
  /// shows the device's number instead: this one call has a default.
  virtual std::optional<DeviceDescription> describe_device(uint64_t device, const std::string& mount_path) {
    return std::nullopt;
  }
};

}  // namespace ovelle
