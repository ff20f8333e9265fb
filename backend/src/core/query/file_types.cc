// How much of a folder each kind of file takes: size and count per extension.
#include "core/query/file_types.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "core/query/folder_at.h"

namespace ovelle {

namespace {

struct TypeHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Totals {
  uint64_t size = 0;
  uint64_t count = 0;
};

}  // namespace

std::string_view file_type_view(std::string_view name, std::string& scratch) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Linux names libraries by version ("libc.so.6"); seen as extensions they would make one
  // type per version and almost nothing of /usr/lib would read as a library. Walked from the
  // end, one ".DIGITS" at a time, so only the name's tail is read.
  for (size_t end = name.size();;) {
    size_t at = end;
    while (at > 0 && digit(name[at - 1])) --at;
    if (at == end || at == 0 || name[at - 1] != '.') break;
    end = at - 1;  // name[end..] is a version
    if (end >= 4 && name.substr(end - 3, 3) == ".so") return ".so";
  }
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return kNoExtension;
  const std::string_view ext = name.substr(dot);
  if (std::none_of(ext.begin(), ext.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return ext;
  scratch.clear();
  for (char c : ext) scratch.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return scratch;
}

std::string file_type_of(std::string_view name) {
  std::string scratch;
  return std::string(file_type_view(name, scratch));
}

std::vector<FileTypeTotal> count_file_types(const ScanTree& tree, const Dir& folder, SizeBasis basis) {
  std::unordered_map<std::string, Totals, TypeHash, std::equal_to<>> totals;
  std::string scratch;
  // Below a folder every directory's files lie in one block per directory; a walk reaches them
  // without forming any path.
  std::vector<const Dir*> todo{&folder};
  while (!todo.empty()) {
    const Dir* d = todo.back();
    todo.pop_back();
    for (const Dir* s = tree.subdirs_begin(*d); s != tree.subdirs_end(*d); ++s) todo.push_back(s);
    for (const FileNode* f = tree.files_begin(*d); f != tree.files_end(*d); ++f) {
      const std::string_view type = file_type_view(tree.name(*f), scratch);
      auto it = totals.find(type);
      if (it == totals.end()) it = totals.emplace(type, Totals{}).first;
      it->second.size += tree.size_of(*f, basis);
      ++it->second.count;
    }
  }
  uint64_t all = 0;
  for (const auto& [name, t] : totals) all += t.size;
  std::vector<FileTypeTotal> out;
  out.reserve(totals.size());
  for (auto& [name, t] : totals)
    out.push_back({name, t.size, t.count, all ? static_cast<double>(t.size) / static_cast<double>(all) : 0.0});
  std::sort(out.begin(), out.end(), [](const FileTypeTotal& a, const FileTypeTotal& b) {
    if (a.size != b.size) return a.size > b.size;
    if (a.count != b.count) return a.count > b.count;
    return a.type < b.type;
  });
  return out;
}

Result<std::vector<FileTypeTotal>> file_types_below(const ScanTree& tree, const std::vector<std::string>& path_list,
                                                    SizeBasis basis) {
  Result<FolderAt> at = folder_at(tree, path_list);
  if (!at) return at.error();
  return count_file_types(tree, *at->dir, basis);
}

void write_json(JsonWriter& w, const FileTypeTotal& t) {
  w.begin_object();
  w.key("type").string(t.type);
  w.key("size").u64(t.size);
  w.key("count").u64(t.count);
  // Six decimals: a share is shown as a percentage with at most two.
  char text[32];
  const double rounded = std::round(t.share * 1e6) / 1e6;
  auto [end, ec] = std::to_chars(text, text + sizeof text, rounded);
  w.key("share").raw(std::string_view(text, end - text));
  w.end_object();
}

}  // namespace ovelle
