// The records the page receives (directory and file views, listings, disks, catalogue rows) and
// their JSON.
#include "core/wire/wire_records.h"

#include <cstdio>

#include "core/base/utf8.h"

namespace ovelle {

// `path` must be the path of `dir` itself, since the id is computed from it and not from the node.
// The diff and basis of the view stay empty here, and the writer leaves out their keys unless a
// caller fills them in.
DirView to_dir_view(const ScanTree& tree, const Dir& dir, std::string_view path, SizeBasis basis, bool mounts) {
  DirView v;
  v.name = tree.name(dir);
  v.id = std::to_string(ScanTree::dir_id(path));
  v.size = tree.size_of(dir, basis);
  // Without `mounts` the view's mount stays empty even for a folder where one begins, so the
  // "mount" key is absent from the JSON.
  if (mounts)
    if (const MountedFolder* m = tree.mount(dir)) v.mount = *m;
  v.num_files = dir.num_files;
  v.num_subdir = dir.num_subdir;
  v.created = dir.created;
  v.modified = dir.modified;
  return v;
}

FileView to_file_view(const ScanTree& tree, const FileNode& file, std::string_view dir_path, SizeBasis basis) {
  FileView v;
  v.name = tree.name(file);
  // Unlike a folder's id, this one takes the path of the containing folder plus the node. It is
  // sent as decimal text, so a reader that holds numbers as doubles cannot round it.
  v.id = std::to_string(tree.file_id(dir_path, file));
  v.size = tree.size_of(file, basis);
  v.created = file.created;
  v.modified = file.modified;
  v.links = tree.links(file);
  return v;
}

void write_timestamp(JsonWriter& w, FileTime t) {
  constexpr int64_t kNanosPerSecond = 1'000'000'000;
  // Clamped before the casts, since a negative value would turn into a huge unsigned one. A time
  // of 1500000000 becomes 1 second and 500000000 nanoseconds; -1 becomes 0 and 0.
  if (t < 0) t = 0;
  w.begin_object();
  w.key("secs_since_epoch").u64(static_cast<uint64_t>(t / kNanosPerSecond));
  w.key("nanos_since_epoch").u64(static_cast<uint64_t>(t % kNanosPerSecond));
  w.end_object();
}

void write_json(JsonWriter& w, const DirDiff& d) {
  w.begin_object();
  w.key("new_dir_flag").boolean(d.new_dir_flag);
  w.key("deleted_dir_flag").boolean(d.deleted_dir_flag);
  w.key("previous_size").u64(d.previous_size);
  w.key("prev_num_files").u64(d.prev_num_files);
  w.key("prev_num_subdir").u64(d.prev_num_subdir);
  w.end_object();
}

void write_json(JsonWriter& w, const FileDiff& d) {
  w.begin_object();
  w.key("new_file_flag").boolean(d.new_file_flag);
  w.key("deleted_file_flag").boolean(d.deleted_file_flag);
  w.key("previous_size").u64(d.previous_size);
  w.end_object();
}

void write_json(JsonWriter& w, const DirView& v) {
  w.begin_object();
  w.key("meta").begin_object();
  w.key("size").u64(v.size);
  w.key("num_files").u64(v.num_files);
  w.key("num_subdir").u64(v.num_subdir);
  // key() hands back the writer, so the key is out before the nested record starts. Optional parts
  // are left out entirely, never written as null: a reader tests whether the key is there.
  if (v.diff) write_json(w.key("diff"), *v.diff);
  write_timestamp(w.key("created"), v.created);
  write_timestamp(w.key("modified"), v.modified);
  w.end_object();
  w.key("name").string(v.name);
  w.key("id").string(v.id);
  if (v.basis) w.key("usage").string(basis_name(*v.basis));
  if (v.mount) write_json(w.key("mount"), *v.mount);
  w.end_object();
}

// The link count that to_file_view fills in is not written in this form; the compact row carries
// it.
void write_json(JsonWriter& w, const FileView& v) {
  w.begin_object();
  w.key("meta").begin_object();
  w.key("size").u64(v.size);
  if (v.diff) write_json(w.key("diff"), *v.diff);
  write_timestamp(w.key("created"), v.created);
  write_timestamp(w.key("modified"), v.modified);
  w.end_object();
  w.key("name").string(v.name);
  w.key("id").string(v.id);
  w.end_object();
}

void write_json(JsonWriter& w, const DirListing& l) {
  w.begin_object();
  write_json(w.key("subdirviews"), l.subdirviews);
  write_json(w.key("files"), l.files);
  if (l.basis) w.key("usage").string(basis_name(*l.basis));
  w.end_object();
}

// Every value other than Disk reads as "apparent", so a third basis would need its own case here
// and in CallArgs::optional_usage.
const char* basis_name(SizeBasis basis) { return basis == SizeBasis::Disk ? "disk" : "apparent"; }

std::string device_text(uint64_t device) {
#ifdef _WIN32
  // Four hex digits, a dash, four hex digits and the terminator fill the buffer exactly. The masks
  // keep each half to four digits: 0x1A2B3C4D gives "1A2B-3C4D", and bits above the low 32 are
  // dropped.
  char text[10];
  std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(device >> 16 & 0xffff),
                static_cast<unsigned>(device & 0xffff));
  return text;
#else
  // The upper and lower 32 bits in decimal: 0x800000001 gives "8:1".
  return std::to_string(device >> 32) + ":" + std::to_string(device & 0xffffffff);
#endif
}

void write_json(JsonWriter& w, const MountedFolder& m) {
  // "repeat" is the fallback for whatever is neither OtherDevice nor Bind, so a new kind would be
  // reported under that name until it gets a branch.
  const char* kind = m.kind == MountedFolder::Kind::OtherDevice ? "other_device"
                     : m.kind == MountedFolder::Kind::Bind      ? "bind"
                                                                : "repeat";
  w.begin_object();
  w.key("kind").string(kind);
  w.key("device").string(device_text(m.device));
  // Mount sources and paths are raw bytes on some systems and need not be UTF-8, while JSON text
  // must be. Ill-formed parts become U+FFFD, so two different paths can look the same in the
  // output.
  w.key("source").string(to_lossy_utf8(m.source));
  w.key("fs_type").string(to_lossy_utf8(m.fs_type));
  w.key("path").string(to_lossy_utf8(m.path));
  w.key("entered").boolean(m.entered);
  w.end_object();
}

void write_json(JsonWriter& w, const DiskInfo& d) {
  w.begin_object();
  w.key("name").string(d.name);
  w.key("desc").string(d.desc);
  w.end_object();
}

void write_json(JsonWriter& w, const SnapshotFileInfo& s) {
  w.begin_object();
  w.key("drive_letter").string(s.drive_letter);
  w.key("date_time").string(s.date_time);
  w.key("date_sort_key").u64(s.date_sort_key);
  w.key("size").u64(s.size);
  w.end_object();
}

}  // namespace ovelle
