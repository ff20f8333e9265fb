// How much of a folder each kind of file takes: size and count per extension.
#include "core/query/file_types.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "core/query/folder_at.h"

namespace ovelle {

namespace {

/// Whether `rest` is a shared library's version: one or more ".DIGITS" (".13", ".1.2.3").
bool is_version(std::string_view rest) {
  if (rest.empty()) return false;
  for (size_t i = 0; i < rest.size();) {
    if (rest[i] != '.' || i + 1 >= rest.size() || !std::isdigit(static_cast<unsigned char>(rest[i + 1]))) return false;
    ++i;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
  }
  return true;
}

/// file_type_of into `out`, which keeps its buffer: the count forms a type per file.
void type_into(std::string_view name, std::string& out) {
  out.clear();
  // Linux names libraries by version ("libc.so.6"); seen as extensions they would make one
  // type per version and almost nothing of /usr/lib would read as a library.
  for (size_t at = name.find(".so.", 1); at != std::string_view::npos; at = name.find(".so.", at + 1)) {
    if (is_version(name.substr(at + 3))) {
      out = ".so";
      return;
    }
  }
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
    out = kNoExtension;
    return;
  }
  for (char c : name.substr(dot)) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

struct TypeHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Totals {
  uint64_t size = 0;
  uint64_t count = 0;
};

}  // namespace

std::string file_type_of(std::string_view name) {
  std::string out;
  type_into(name, out);
  return out;
}

std::vector<FileTypeTotal> count_file_types(const ScanTree& tree, const Dir& folder, SizeBasis basis) {
  std::unordered_map<std::string, Totals, TypeHash, std::equal_to<>> totals;
  std::string type;
  // Below a folder every directory's files lie in one block per directory; a walk reaches them
  // without forming any path.
  std::vector<const Dir*> todo{&folder};
  while (!todo.empty()) {
    const Dir* d = todo.back();
    todo.pop_back();
    for (const Dir* s = tree.subdirs_begin(*d); s != tree.subdirs_end(*d); ++s) todo.push_back(s);
    for (const FileNode* f = tree.files_begin(*d); f != tree.files_end(*d); ++f) {
      type_into(tree.name(*f), type);
      auto it = totals.find(std::string_view(type));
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
