// The largest files below a folder of a tree.
#include "core/query/largest_files.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/query/file_types.h"
#include "core/query/folder_at.h"
#include "core/tree/path_id.h"
#include "core/wire/wire_records.h"

namespace ovelle {

namespace {

struct Pick {
  uint64_t size;
  uint32_t file;  // index in tree.files
  uint32_t dir;   // index in tree.dirs of the folder holding it
};

/// One walk below a folder with a heap of the best `limit` files seen so far; the heap's front
/// is the one that would be dropped next. Paths are formed only for ties and for the answer.
class Search {
 public:
  Search(const ScanTree& tree, const Dir& folder, const std::string& folder_path, size_t limit,
         const std::optional<std::string>& type, SizeBasis basis)
      : tree_(tree),
        basis_(tree.basis(basis)),
        folder_(static_cast<uint32_t>(&folder - tree.dirs.data())),
        folder_path_(folder_path),
        limit_(limit),
        type_(type),
        parent_(new uint32_t[tree.dirs.size()]) {}

  std::vector<LargestFile> run() {
    if (limit_ == 0) return {};
    heap_.reserve(limit_);
    auto ranks_after = [this](const Pick& a, const Pick& b) { return before(a, b); };
    std::vector<uint32_t> todo{folder_};
    while (!todo.empty()) {
      uint32_t d = todo.back();
      todo.pop_back();
      const Dir& dir = tree_.dirs[d];
      for (uint32_t s = dir.first_subdir; s < dir.first_subdir + dir.num_subdir; ++s) {
        parent_[s] = d;
        todo.push_back(s);
      }
      for (uint32_t f = dir.first_file; f < dir.first_file + dir.num_files; ++f) {
        if (type_ && file_type_of(tree_.name(tree_.files[f])) != *type_) continue;
        Pick p{tree_.size_of(tree_.files[f], basis_), f, d};
        if (heap_.size() < limit_) {
          heap_.push_back(p);
          std::push_heap(heap_.begin(), heap_.end(), ranks_after);
        } else if (p.size > heap_.front().size || (p.size == heap_.front().size && path_of(p) < front_path())) {
          std::pop_heap(heap_.begin(), heap_.end(), ranks_after);
          heap_.back() = p;
          std::push_heap(heap_.begin(), heap_.end(), ranks_after);
        }
      }
    }
    std::sort_heap(heap_.begin(), heap_.end(), ranks_after);
    std::vector<LargestFile> out;
    out.reserve(heap_.size());
    for (const Pick& p : heap_) {
      const FileNode& f = tree_.files[p.file];
      out.push_back({path_of(p), std::string(tree_.name(f)), p.size, f.modified});
    }
    return out;
  }

 private:
  /// Whether `a` comes before `b` in the answer: larger first, equal sizes by path.
  bool before(const Pick& a, const Pick& b) {
    if (a.size != b.size) return a.size > b.size;
    if (a.file == b.file) return false;
    return path_of(a) < path_of(b);
  }

  /// Ties with the front are checked file after file when many files have one size (empty files).
  const std::string& front_path() {
    if (front_file_ != heap_.front().file) {
      front_file_ = heap_.front().file;
      front_path_ = path_of(heap_.front());
    }
    return front_path_;
  }

  std::string path_of(const Pick& p) {
    chain_.clear();
    for (uint32_t d = p.dir; d != folder_; d = parent_[d]) chain_.push_back(d);
    std::string path = folder_path_;
    for (size_t i = chain_.size(); i-- > 0;) path = join_path(path, tree_.name(tree_.dirs[chain_[i]]));
    return join_path(path, tree_.name(tree_.files[p.file]));
  }

  const ScanTree& tree_;
  const SizeBasis basis_;
  const uint32_t folder_;
  const std::string& folder_path_;
  const size_t limit_;
  const std::optional<std::string>& type_;
  std::unique_ptr<uint32_t[]> parent_;  // of every directory met below the folder
  std::vector<Pick> heap_;
  std::vector<uint32_t> chain_;
  uint32_t front_file_ = UINT32_MAX;
  std::string front_path_;
};

}  // namespace

std::vector<LargestFile> find_largest_files(const ScanTree& tree, const Dir& folder, const std::string& folder_path,
                                            size_t limit, const std::optional<std::string>& type, SizeBasis basis) {
  return Search(tree, folder, folder_path, limit, type, basis).run();
}

Result<std::vector<LargestFile>> largest_files_below(const ScanTree& tree, const std::vector<std::string>& path_list,
                                                     size_t limit, const std::optional<std::string>& type, SizeBasis basis) {
  Result<FolderAt> at = folder_at(tree, path_list);
  if (!at) return at.error();
  return find_largest_files(tree, *at->dir, at->path, limit, type, basis);
}

void write_json(JsonWriter& w, const LargestFile& f) {
  w.begin_object();
  w.key("path").string(f.path);
  w.key("name").string(f.name);
  w.key("size").u64(f.size);
  write_timestamp(w.key("modified"), f.modified);
  w.end_object();
}

}  // namespace ovelle
