/*
 * Cuts a listing to its largest records and writes it as JSON rows whose values are told apart by
 * position alone. keep_largest edits the listing in place and answers what it dropped; a caller
 * can hand that answer to write_compact_json, which then adds it after the two lists.
 */
#include "core/compact_listing.h"

#include <algorithm>
#include <vector>

namespace ovelle {

namespace {

// As write_timestamp splits a time: seconds and nanoseconds, times before 1970 as the epoch.
void write_time(JsonWriter& w, FileTime t) {
  // A time of 1'500'000'000 is written as 1 and 500'000'000, so each time takes two places in a
  // row.
  constexpr int64_t kNanosPerSecond = 1'000'000'000;
  if (t < 0) t = 0;
  w.u64(static_cast<uint64_t>(t / kNanosPerSecond));
  w.u64(static_cast<uint64_t>(t % kNanosPerSecond));
}

// The order of the calls is the format: 9 values, then 5 more when there is a diff, so the length
// of a row tells whether it was compared.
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

// 8 values without a diff, 11 with one.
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

ListingRest keep_largest(DirListing& l, size_t n) {
  const size_t dirs = l.subdirviews.size();
  const size_t total = dirs + l.files.size();
  if (total <= n) return {};
  // With 3 folders, place 2 is the last folder and place 4 is files[1].
  auto size_at = [&](size_t i) { return i < dirs ? l.subdirviews[i].size : l.files[i - dirs].size; };
  // Records by their place across both lists, folders first: sizes decide, then that place.
  std::vector<size_t> order(total);
  for (size_t i = 0; i < total; ++i) order[i] = i;
  auto larger = [&](size_t a, size_t b) {
    const uint64_t sa = size_at(a), sb = size_at(b);
    return sa != sb ? sa > sb : a < b;
  };
  // Only the split into the first `n` and the others is needed, so a full sort is spared. The
  // early return above ensures that `n` is below `total`.
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(), larger);
  std::vector<bool> kept(total, false);
  for (size_t k = 0; k < n; ++k) kept[order[k]] = true;
  ListingRest rest;
  // The sum must be taken before the erasing below, because size_at reads the lists by their old
  // places.
  for (size_t i = 0; i < total; ++i)
    if (!kept[i]) {
      ++rest.count;
      rest.size += size_at(i);
    }
  // Erased in place so that each list keeps its order.
  size_t at = 0;
  // `at` is not reset between the two calls, so the files go on at place `dirs`.
  std::erase_if(l.subdirviews, [&](const DirView&) { return !kept[at++]; });
  std::erase_if(l.files, [&](const FileView&) { return !kept[at++]; });
  return rest;
}

void write_compact_json(JsonWriter& w, const DirListing& l, const ListingRest* rest) {
  w.begin_object();
  w.key("subdirviews").begin_array();
  for (const DirView& v : l.subdirviews) write_row(w, v);
  w.end_array();
  w.key("files").begin_array();
  for (const FileView& v : l.files) write_row(w, v);
  w.end_array();
  if (rest) {
    w.key("rest").begin_object();
    w.key("count").u64(rest->count);
    w.key("size").u64(rest->size);
    w.end_object();
  }
  w.end_object();
}

}  // namespace ovelle
