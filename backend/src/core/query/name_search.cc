// Entries below a folder of a tree whose name matches a pattern.
#include "core/query/name_search.h"

#include <algorithm>
#include <memory>

#include "core/query/folder_at.h"
#include "core/tree/path_id.h"
#include "core/wire/wire_records.h"

namespace ovelle {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Bytes of the UTF-8 character starting at `at`; 1 for a stray byte, so a name that is not
/// UTF-8 still advances.
size_t char_length(std::string_view s, size_t at) {
  const unsigned char c = static_cast<unsigned char>(s[at]);
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  for (size_t i = 1; i < n; ++i)
    if (at + i >= s.size() || (static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) return i;
  return n;
}

/// The end of the bracket class starting at `open` (the index past its "]"), or 0 when it is
/// never closed: then the "[" is an ordinary character. A "]" right after "[" or "[!" belongs
/// to the class.
size_t class_end(std::string_view p, size_t open) {
  size_t i = open + 1;
  if (i < p.size() && (p[i] == '!' || p[i] == '^')) ++i;
  if (i < p.size() && p[i] == ']') ++i;
  while (i < p.size() && p[i] != ']') ++i;
  return i < p.size() ? i + 1 : 0;
}

bool class_matches(std::string_view cls, char c) {
  bool negated = false;
  size_t i = 0;
  if (i < cls.size() && (cls[i] == '!' || cls[i] == '^')) negated = true, ++i;
  bool found = false;
  for (bool first = true; i < cls.size(); first = false) {
    if (cls[i] == ']' && !first) break;
    if (i + 2 < cls.size() && cls[i + 1] == '-' && cls[i + 2] != ']') {
      found = found || (c >= cls[i] && c <= cls[i + 2]);
      i += 3;
    } else {
      found = found || c == cls[i];
      ++i;
    }
  }
  return found != negated;
}

}  // namespace

NamePattern::NamePattern(std::string_view text, bool case_sensitive)
    : text_(text), glob_(text.find_first_of("*?[") != std::string_view::npos), case_sensitive_(case_sensitive) {
  if (!case_sensitive_) std::transform(text_.begin(), text_.end(), text_.begin(), lower);
}

bool NamePattern::matches(std::string_view name) const {
  if (glob_) return glob_match(name);
  if (case_sensitive_) return name.find(text_) != std::string_view::npos;
  return std::search(name.begin(), name.end(), text_.begin(), text_.end(),
                     [](char n, char p) { return lower(n) == p; }) != name.end();
}

// One pass with a return point at the last "*": a "*" never needs more than the latest one
// retried, so a name is matched in time proportional to its length times the pattern's.
bool NamePattern::glob_match(std::string_view name) const {
  const std::string_view p = text_;
  size_t pi = 0, ni = 0;
  size_t star_p = std::string_view::npos, star_n = 0;
  while (ni < name.size()) {
    if (pi < p.size()) {
      const char n = case_sensitive_ ? name[ni] : lower(name[ni]);
      if (p[pi] == '*') {
        star_p = ++pi;
        star_n = ni;
        continue;
      }
      if (p[pi] == '?') {
        ++pi;
        ni += char_length(name, ni);
        continue;
      }
      if (p[pi] == '[') {
        if (size_t end = class_end(p, pi)) {
          if (class_matches(p.substr(pi + 1, end - pi - 1), n)) {
            pi = end;
            ni += static_cast<unsigned char>(n) < 0x80 ? 1 : char_length(name, ni);
            continue;
          }
          goto retry;
        }
      }
      if (p[pi] == '\\' && pi + 1 < p.size()) {
        if (p[pi + 1] == n) {
          pi += 2;
          ++ni;
          continue;
        }
        goto retry;
      }
      if (p[pi] == n) {
        ++pi;
        ++ni;
        continue;
      }
    }
  retry:
    if (star_p == std::string_view::npos) return false;
    pi = star_p;
    star_n += char_length(name, star_n);
    ni = star_n;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

namespace {

struct Match {
  uint64_t size;
  uint32_t index;  // in tree.dirs or tree.files
  uint32_t dir;    // the folder holding a file; the directory itself for a directory
  bool is_dir;
};

class Search {
 public:
  Search(const ScanTree& tree, const Dir& folder, const std::string& folder_path, SizeBasis basis)
      : tree_(tree),
        basis_(tree.basis(basis)),
        folder_(static_cast<uint32_t>(&folder - tree.dirs.data())),
        folder_path_(folder_path),
        parent_(new uint32_t[tree.dirs.size()]) {}

  NameSearch run(const NamePattern& pattern, size_t limit) {
    limit_ = limit;
    compact_at_ = std::max<size_t>(4 * limit, 4096);
    std::vector<uint32_t> todo{folder_};
    while (!todo.empty()) {
      const uint32_t d = todo.back();
      todo.pop_back();
      const Dir& dir = tree_.dirs[d];
      for (uint32_t s = dir.first_subdir; s < dir.first_subdir + dir.num_subdir; ++s) {
        parent_[s] = d;
        todo.push_back(s);
        if (pattern.matches(tree_.name(tree_.dirs[s]))) keep({tree_.size_of(tree_.dirs[s], basis_), s, s, true});
      }
      for (uint32_t f = dir.first_file; f < dir.first_file + dir.num_files; ++f)
        if (pattern.matches(tree_.name(tree_.files[f]))) keep({tree_.size_of(tree_.files[f], basis_), f, d, false});
    }
    std::vector<Match>& matches = kept_;
    NameSearch out;
    out.matched = matched_;
    // Only the largest `limit` and every match tied with the last of them need a path: ties
    // are ordered by path, and a whole tree matched by "*" must not form a million paths.
    size_t answered = matches.size();
    if (limit < matches.size()) {
      std::nth_element(matches.begin(), matches.begin() + (limit - 1), matches.end(), larger_);
      const uint64_t last = matches[limit - 1].size;
      answered = std::partition(matches.begin() + limit, matches.end(), [&](const Match& m) { return m.size == last; }) -
             matches.begin();
    }
    out.entries.reserve(answered);
    for (size_t i = 0; i < answered; ++i) out.entries.push_back(entry(matches[i]));
    std::sort(out.entries.begin(), out.entries.end(), [](const NameMatch& a, const NameMatch& b) {
      return a.size != b.size ? a.size > b.size : a.path < b.path;
    });
    if (out.entries.size() > limit) out.entries.resize(limit);
    out.capped = out.matched > out.entries.size();
    return out;
  }

 private:
  /// Counts a match and keeps it unless it is smaller than the `limit`-th largest kept so far:
  /// such a match can never be answered. A search that every entry matches ("*") then holds a
  /// few thousand matches instead of millions.
  void keep(const Match& m) {
    ++matched_;
    if (limit_ == 0 || m.size < floor_) return;
    kept_.push_back(m);
    if (kept_.size() < compact_at_) return;
    std::nth_element(kept_.begin(), kept_.begin() + (limit_ - 1), kept_.end(), larger_);
    floor_ = kept_[limit_ - 1].size;
    // Ties with the floor stay: equal sizes are ordered by path at the end.
    kept_.erase(std::partition(kept_.begin() + limit_, kept_.end(), [&](const Match& k) { return k.size == floor_; }),
                kept_.end());
    if (kept_.size() * 2 > compact_at_) compact_at_ *= 2;  // mostly ties: trimming again would gain little
  }

  static bool larger_(const Match& a, const Match& b) { return a.size > b.size; }

  NameMatch entry(const Match& m) {
    if (m.is_dir) {
      const Dir& d = tree_.dirs[m.index];
      return {dir_path(m.index), std::string(tree_.name(d)), true, m.size, d.modified};
    }
    const FileNode& f = tree_.files[m.index];
    return {join_path(dir_path(m.dir), tree_.name(f)), std::string(tree_.name(f)), false, m.size, f.modified};
  }

  std::string dir_path(uint32_t d) {
    chain_.clear();
    for (; d != folder_; d = parent_[d]) chain_.push_back(d);
    std::string path = folder_path_;
    for (size_t i = chain_.size(); i-- > 0;) path = join_path(path, tree_.name(tree_.dirs[chain_[i]]));
    return path;
  }

  const ScanTree& tree_;
  const SizeBasis basis_;
  const uint32_t folder_;
  const std::string& folder_path_;
  std::unique_ptr<uint32_t[]> parent_;  // of every directory met below the folder
  std::vector<uint32_t> chain_;
  size_t limit_ = 0;
  size_t compact_at_ = 0;
  uint64_t matched_ = 0;
  uint64_t floor_ = 0;  // no match smaller than this can be answered
  std::vector<Match> kept_;
};

}  // namespace

NameSearch search_names(const ScanTree& tree, const Dir& folder, const std::string& folder_path,
                        const NamePattern& pattern, size_t limit, SizeBasis basis) {
  return Search(tree, folder, folder_path, basis).run(pattern, limit);
}

Result<NameSearch> search_names_below(const ScanTree& tree, const std::vector<std::string>& path_list,
                                      const NamePattern& pattern, size_t limit, SizeBasis basis) {
  Result<FolderAt> at = folder_at(tree, path_list);
  if (!at) return at.error();
  return search_names(tree, *at->dir, at->path, pattern, limit, basis);
}

void write_json(JsonWriter& w, const NameMatch& e) {
  w.begin_object();
  w.key("path").string(e.path);
  w.key("name").string(e.name);
  w.key("is_dir").boolean(e.is_dir);
  w.key("size").u64(e.size);
  write_timestamp(w.key("modified"), e.modified);
  w.end_object();
}

void write_json(JsonWriter& w, const NameSearch& s) {
  w.begin_object();
  w.key("entries").begin_array();
  for (const NameMatch& e : s.entries) write_json(w, e);
  w.end_array();
  w.key("matched").u64(s.matched);
  w.key("capped").boolean(s.capped);
  w.end_object();
}

}  // namespace ovelle
