// Entries below a folder of a tree whose name matches a pattern: "where are my *.iso files",
// "where is every node_modules".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

/// A name pattern: a glob when it holds `*`, `?` or `[`, matched against the whole name;
/// otherwise a piece of text found anywhere in the name. Letters A-Z match either case unless
/// `case_sensitive`; other characters match only themselves.
class NamePattern {
 public:
  explicit NamePattern(std::string_view text, bool case_sensitive = false);

  bool matches(std::string_view name) const;
  bool is_glob() const { return glob_; }

 private:
  bool glob_match(std::string_view name) const;

  std::string text_;  // lowered unless case sensitive
  bool glob_ = false;
  bool case_sensitive_ = false;
};

/// One entry whose name matched.
struct NameMatch {
  std::string path;  // full path, as the scan forms paths
  std::string name;
  bool is_dir = false;
  uint64_t size = 0;
  FileTime modified = 0;
};

/// The matches, the largest `limit` of them, and how many there were in all.
struct NameSearch {
  std::vector<NameMatch> entries;  // largest first; equal sizes by path, bytewise
  uint64_t matched = 0;             // every match below the folder, listed or not
  bool capped = false;              // matched > entries.size()
};

/// The answer is held to this many entries, however many are asked for.
inline constexpr size_t kNameSearchCap = 1000;

/// Folders and files anywhere below `folder` (a directory of `tree` whose full path is
/// `folder_path`; the folder itself is not a candidate) whose name matches `pattern`. Every
/// hard link is an entry of its own, as in the listings.
NameSearch search_names(const ScanTree& tree, const Dir& folder, const std::string& folder_path,
                        const NamePattern& pattern, size_t limit, SizeBasis basis = SizeBasis::Apparent);

/// The same below the folder of `tree` at `path_list` (names from the root). A word that
/// names no folder there is a GeneralLogicalErr.
Result<NameSearch> search_names_below(const ScanTree& tree, const std::vector<std::string>& path_list,
                                      const NamePattern& pattern, size_t limit, SizeBasis basis = SizeBasis::Apparent);

void write_json(JsonWriter& w, const NameMatch& e);
void write_json(JsonWriter& w, const NameSearch& s);

}  // namespace ovelle
