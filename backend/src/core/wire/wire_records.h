// The records the page receives (directory and file views, listings, disks, catalogue rows) and
// their JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

struct DirDiff {
  bool new_dir_flag = false;
  bool deleted_dir_flag = false;
  uint64_t previous_size = 0;
  uint64_t prev_num_files = 0;
  uint64_t prev_num_subdir = 0;
};

struct FileDiff {
  bool new_file_flag = false;
  bool deleted_file_flag = false;
  uint64_t previous_size = 0;
};

struct DirView {
  std::string name;
  std::string id;  // decimal text: ids do not survive a trip through a double
  uint64_t size = 0;
  uint64_t num_files = 0;
  uint64_t num_subdir = 0;
  std::optional<DirDiff> diff;  // absent, not null, without comparison
  FileTime created = 0;
  FileTime modified = 0;
  // Written only for callers that asked for them (the "usage" and "mounts" arguments), so the
  // record stays exactly the page's own otherwise.
  std::optional<SizeBasis> basis;
  std::optional<MountedFolder> mount;
};

struct FileView {
  std::string name;
  std::string id;
  uint64_t size = 0;
  std::optional<FileDiff> diff;
  FileTime created = 0;
  FileTime modified = 0;
  uint32_t links = 1;  // hard links; only the compact listing carries them
};

/// What cutting a listing to its largest records left out.
struct ListingRest {
  uint64_t count = 0;
  uint64_t size = 0;
};

struct DirListing {
  std::vector<DirView> subdirviews;
  std::vector<FileView> files;
  std::optional<ListingRest> rest;  // set on a listing cut to its largest; only the compact form has it
  std::optional<SizeBasis> basis;   // what the sizes are, for callers that asked ("usage")
};

/// What a directory query may ask beyond the page's own record.
struct ListingOptions {
  std::optional<size_t> largest;     // cut as keep_largest does
  std::optional<SizeBasis> usage;    // sizes in this basis, and the answer says which it carries
  bool mounts = false;               // folders where a mount begins carry it
  SizeBasis basis() const { return usage.value_or(SizeBasis::Apparent); }
};

struct DiskInfo {
  std::string name;
  std::string desc;
};

struct SnapshotFileInfo {
  std::string drive_letter;
  std::string date_time;
  uint64_t date_sort_key = 0;
  uint64_t size = 0;
};

/// `path` is the directory's own path as ids are formed (ScanTree::root_id_path); the size is
/// in `basis` (as far as the tree knows it) and a mount is kept with `mounts`.
DirView to_dir_view(const ScanTree& tree, const Dir& dir, std::string_view path, SizeBasis basis = SizeBasis::Apparent,
                    bool mounts = false);
/// `dir_path` is the path of the directory that holds `file`.
FileView to_file_view(const ScanTree& tree, const FileNode& file, std::string_view dir_path,
                      SizeBasis basis = SizeBasis::Apparent);

/// "apparent" or "disk", as the "usage" argument and answers write it.
const char* basis_name(SizeBasis basis);
/// A device number as people read it: "8:17" (major:minor) on Linux, the volume serial on
/// Windows.
std::string device_text(uint64_t device);
/// {"kind","device","source","fs_type","path"}; kind is "other_device", "bind" or "repeat".
void write_json(JsonWriter& w, const MountedFolder& m);

/// {"secs_since_epoch","nanos_since_epoch"}. Times before 1970 are written as the epoch: a
/// single odd timestamp must not fail a whole listing.
void write_timestamp(JsonWriter& w, FileTime t);

void write_json(JsonWriter& w, const DirDiff& d);
void write_json(JsonWriter& w, const FileDiff& d);
void write_json(JsonWriter& w, const DirView& v);
void write_json(JsonWriter& w, const FileView& v);
void write_json(JsonWriter& w, const DirListing& l);
void write_json(JsonWriter& w, const DiskInfo& d);
void write_json(JsonWriter& w, const SnapshotFileInfo& s);

template <class T>
void write_json(JsonWriter& w, const std::vector<T>& items) {
  w.begin_array();
  for (const T& item : items) write_json(w, item);
  w.end_array();
}

template <class T>
std::string to_json(const T& value) {
  JsonWriter w;
  write_json(w, value);
  return w.take();
}

}  // namespace ovelle
