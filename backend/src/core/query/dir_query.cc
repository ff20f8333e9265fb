// One directory query on a tree: the path walked word by word, listed plainly or compared.
#include "core/query/dir_query.h"

#include "core/query/dir_compare.h"
#include "core/query/dir_listing.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/tree/path_id.h"
#include "core/wire/compact_listing.h"

namespace ovelle {

namespace {

Result<DirListing> list_or_compare(const ScanTree& tree, const std::filesystem::path& folder,
                                   SnapshotChildrenCache& cache, const std::vector<std::string>& path_list,
                                   bool compare, const std::string& stem, const ListingOptions& options) {
  bool named = false;
  if (compare && is_safe_stem(stem)) {
    // Only a snapshot with names knows its root; one without is compared as it always was.
    Result<std::optional<SnapshotInfo>> info = read_snapshot_info(snapshot_file_path(folder, stem));
    if (info && *info) {
      if ((*info)->root_path != tree.root_path) return other_root_error(stem, (*info)->root_path, tree.root_path);
      named = true;
    }
  }
  const Dir* dir = &tree.root();
  std::string path = tree.root_id_path();
  for (size_t i = 0; i < path_list.size(); ++i) {
    const Dir* sub = tree.find_subdir(*dir, path_list[i]);
    if (!sub && named) {
      std::span<const std::string> rest(path_list.begin() + i, path_list.end());
      if (auto deleted = list_deleted_folder(folder, tree, *dir, path, rest, stem, cache, options.basis()))
        return std::move(*deleted);
    }
    if (!sub)
      return CommandError::general("Requested query path has word " + path_list[i] +
                                   " which was not found in that directory");
    dir = sub;
    append_path(path, tree.name(*sub));  // the name as found on disk: ids are formed from it
  }
  if (!compare) {
    DirListing l = options.largest
                       ? list_largest_children(tree, *dir, path, *options.largest, options.basis(), options.mounts)
                       : list_children(tree, *dir, path, options.basis(), options.mounts);
    l.basis = tree.basis(options.basis());
    return l;
  }
  return compare_children(folder, tree, *dir, path, stem, cache, named, options.basis(), options.mounts);
}

}  // namespace

Result<DirListing> query_directory(const ScanTree& tree, const std::filesystem::path& folder,
                                   SnapshotChildrenCache& cache, const std::vector<std::string>& path_list,
                                   bool compare, const std::string& stem, const ListingOptions& options) {
  Result<DirListing> listing = list_or_compare(tree, folder, cache, path_list, compare, stem, options);
  // A plain listing was cut before its views were built; a compared one is cut here.
  if (listing && options.largest && !listing->rest) keep_largest(*listing, *options.largest);
  if (listing && !options.usage) listing->basis.reset();
  return listing;
}

}  // namespace ovelle
