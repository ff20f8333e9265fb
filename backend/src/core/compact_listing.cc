#include "core/compact_listing.h"

namespace ovelle {

namespace {

// As write_timestamp splits a time: seconds and nanoseconds, times before 1970 as the epoch.
void write_time(JsonWriter& w, FileTime t) {
  constexpr int64_t kNanosPerSecond = 1'000'000'000;
  if (t < 0) t = 0;
  w.u64(static_cast<uint64_t>(t / kNanosPerSecond));
  w.u64(static_cast<uint64_t>(t % kNanosPerSecond));
}

void write_row(JsonWriter& w, const DirView& v) {
  w.begin_array();
  w.string(v.name).string(v.id).u64(v.size).u64(v.num_files).u64(v.num_subdir);
  write_time(w, v.created);
  write_time(w, v.modified);
  if (v.diff) {
    w.boolean(v.diff->new_dir_flag).boolean(v.diff->deleted_dir_flag).u64(v.diff->previous_size);
    w.u64(v.diff->prev_num_files).u64(v.diff->prev_num_subdir);
  }
  w.end_array();
}

void write_row(JsonWriter& w, const FileView& v) {
  w.begin_array();
  w.string(v.name).string(v.id).u64(v.size);
  write_time(w, v.created);
  write_time(w, v.modified);
  w.u64(v.links);
  if (v.diff) w.boolean(v.diff->new_file_flag).boolean(v.diff->deleted_file_flag).u64(v.diff->previous_size);
  w.end_array();
}

}  // namespace

void write_compact_json(JsonWriter& w, const DirListing& l) {
  w.begin_object();
  w.key("subdirviews").begin_array();
  for (const DirView& v : l.subdirviews) write_row(w, v);
  w.end_array();
  w.key("files").begin_array();
  for (const FileView& v : l.files) write_row(w, v);
  w.end_array();
  w.end_object();
}

}  // namespace ovelle
