// The compact form of a listing (arrays instead of keyed objects), an opt-in for large folders.
#include "core/wire/compact_listing.h"

#include <algorithm>
#include <vector>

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

std::vector<bool> largest_places(std::span<const uint64_t> sizes, size_t n, ListingRest& rest) {
  std::vector<bool> kept(sizes.size(), true);
  if (sizes.size() <= n) return kept;
  std::vector<uint32_t> order(sizes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  auto larger = [&](uint32_t a, uint32_t b) { return sizes[a] != sizes[b] ? sizes[a] > sizes[b] : a < b; };
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(), larger);
  for (size_t k = n; k < order.size(); ++k) {
    kept[order[k]] = false;
    ++rest.count;
    rest.size += sizes[order[k]];
  }
  return kept;
}

void keep_largest(DirListing& l, size_t n) {
  // By place across both lists, folders first.
  std::vector<uint64_t> sizes;
  sizes.reserve(l.subdirviews.size() + l.files.size());
  for (const DirView& v : l.subdirviews) sizes.push_back(v.size);
  for (const FileView& v : l.files) sizes.push_back(v.size);
  ListingRest& rest = l.rest.emplace();
  const std::vector<bool> kept = largest_places(sizes, n, rest);
  // Erased in place so that each list keeps its order.
  size_t at = 0;
  std::erase_if(l.subdirviews, [&](const DirView&) { return !kept[at++]; });
  std::erase_if(l.files, [&](const FileView&) { return !kept[at++]; });
}

void write_compact_json(JsonWriter& w, const DirListing& l) {
  w.begin_object();
  w.key("subdirviews").begin_array();
  for (const DirView& v : l.subdirviews) write_row(w, v);
  w.end_array();
  w.key("files").begin_array();
  for (const FileView& v : l.files) write_row(w, v);
  w.end_array();
  if (l.rest) {
    w.key("rest").begin_object();
    w.key("count").u64(l.rest->count);
    w.key("size").u64(l.rest->size);
    w.end_object();
  }
  if (l.basis) w.key("usage").string(basis_name(*l.basis));
  // Keyed by folder id: a row keeps its fixed layout whether or not a mount begins there.
  bool any_mount = false;
  for (const DirView& v : l.subdirviews) any_mount = any_mount || v.mount;
  if (any_mount) {
    w.key("mounts").begin_object();
    for (const DirView& v : l.subdirviews)
      if (v.mount) write_json(w.key(v.id), *v.mount);
    w.end_object();
  }
  w.end_object();
}

}  // namespace ovelle
