// A directory's children as views, largest first, and the cut to the largest few.
#include "core/query/dir_listing.h"

#include <algorithm>

#include "core/wire/compact_listing.h"
#include "core/tree/path_id.h"

namespace ovelle {

DirListing list_children(const ScanTree& tree, const Dir& dir, const std::string& path, SizeBasis basis, bool mounts) {
  DirListing out;
  out.subdirviews.reserve(dir.num_subdir);
  out.files.reserve(dir.num_files);
  for (const Dir* d = tree.subdirs_begin(dir); d != tree.subdirs_end(dir); ++d)
    out.subdirviews.push_back(to_dir_view(tree, *d, join_path(path, tree.name(*d)), basis, mounts));
  for (const FileNode* f = tree.files_begin(dir); f != tree.files_end(dir); ++f)
    out.files.push_back(to_file_view(tree, *f, path, basis));
  sort_largest_first(out);
  return out;
}

DirListing list_largest_children(const ScanTree& tree, const Dir& dir, const std::string& path, size_t n,
                                 SizeBasis basis, bool mounts) {
  // By place across both lists, folders first, in the order of the tree: list_children's stable
  // sort keeps that order among equal sizes, so the same records are kept as by keep_largest.
  std::vector<uint64_t> sizes;
  sizes.reserve(static_cast<size_t>(dir.num_subdir) + dir.num_files);
  for (const Dir* d = tree.subdirs_begin(dir); d != tree.subdirs_end(dir); ++d) sizes.push_back(tree.size_of(*d, basis));
  for (const FileNode* f = tree.files_begin(dir); f != tree.files_end(dir); ++f) sizes.push_back(tree.size_of(*f, basis));
  DirListing out;
  ListingRest& rest = out.rest.emplace();
  const std::vector<bool> kept = largest_places(sizes, n, rest);
  size_t at = 0;
  for (const Dir* d = tree.subdirs_begin(dir); d != tree.subdirs_end(dir); ++d)
    if (kept[at++]) out.subdirviews.push_back(to_dir_view(tree, *d, join_path(path, tree.name(*d)), basis, mounts));
  for (const FileNode* f = tree.files_begin(dir); f != tree.files_end(dir); ++f)
    if (kept[at++]) out.files.push_back(to_file_view(tree, *f, path, basis));
  sort_largest_first(out);
  return out;
}

void sort_largest_first(DirListing& listing) {
  auto larger = [](const auto& a, const auto& b) { return a.size > b.size; };
  std::stable_sort(listing.subdirviews.begin(), listing.subdirviews.end(), larger);
  std::stable_sort(listing.files.begin(), listing.files.end(), larger);
}

}  // namespace ovelle
