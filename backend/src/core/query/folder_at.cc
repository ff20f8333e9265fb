// The folder a listing's path words name.
#include "core/query/folder_at.h"

#include "core/tree/path_id.h"

namespace ovelle {

// Walks down from the root one word at a time, joining the path as it goes; an empty list gives
// the root, and the first unmatched word ends the walk.
Result<FolderAt> folder_at(const ScanTree& tree, const std::vector<std::string>& path_list) {
  FolderAt at{&tree.root(), tree.root_path};
  for (const std::string& word : path_list) {
    at.dir = tree.find_subdir(*at.dir, word);
    if (!at.dir)
      return CommandError::general("Requested query path has word " + word + " which was not found in that directory");
    at.path = join_path(at.path, word);
  }
  return at;
}

}  // namespace ovelle
