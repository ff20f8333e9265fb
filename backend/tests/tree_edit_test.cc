#include "core/tree/tree_edit.h"

#include <gtest/gtest.h>

#include <map>

#include "scan_tree_builder.h"

namespace ovelle {
namespace {

using testing::build_tree;
using testing::dir;
using testing::EntryShape;
using testing::file;

const EntryShape kHome = dir("ann", {
    file("notes.txt", 10),
    dir("media", {file("movie.mkv", 900), dir("old", {file("a.iso", 700), file("b.iso", 300)})}),
    dir("src", {file("main.cc", 300), dir("empty")}),
});

/// `path` with "/" between names on every system, as the expectations spell it.
std::string slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

/// Every folder's path with its size and direct counts, and every file's path with its size:
/// two trees that agree here show the same everywhere.
std::map<std::string, std::string> described(const ScanTree& t) {
  std::map<std::string, std::string> out;
  std::vector<std::pair<uint32_t, std::string>> todo{{0, t.root_path}};
  while (!todo.empty()) {
    auto [index, path] = todo.back();
    todo.pop_back();
    const Dir& d = t.dirs[index];
    out[slashed(path)] = std::to_string(d.size) + " files=" + std::to_string(d.num_files) + " dirs=" + std::to_string(d.num_subdir);
    for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f)
      out[slashed(join_path(path, t.name(*f)))] = std::to_string(f->size) + " links=" + std::to_string(t.links(*f));
    for (const Dir* s = t.subdirs_begin(d); s != t.subdirs_end(d); ++s)
      todo.push_back({static_cast<uint32_t>(s - t.dirs.data()), join_path(path, t.name(*s))});
  }
  return out;
}

EntryRef ref(const ScanTree& t, const std::string& path) {
  std::optional<FoundEntry> found = find_entry(t, path);
  EXPECT_TRUE(found) << path;
  return found ? found->entry : EntryRef{};
}

TEST(FindEntry, FindsFilesAndFoldersByFullPathOnly) {
  ScanTree t = build_tree("/home/ann", kHome);
  const std::pair<std::string, bool> cases[] = {
      {"/home/ann/notes.txt", true},
      {"/home/ann/media/old/b.iso", true},
      {"/home/ann/src/empty", true},
      {"/home/ann", false},            // the root is not an entry of itself
      {"/home/ann/", false},
      {"/home/annex/notes.txt", false},  // beside the root, not below it
      {"/home/ann/media/../notes.txt", false},
      {"/home/ann/./notes.txt", false},
      {"/home/ann//notes.txt", false},
      {"/home/ann/media/", false},
      {"/home/ann/missing", false},
      {"home/ann/notes.txt", false},
      {"/home/ann/notes.txt/x", false},
  };
  for (const auto& [path, found] : cases) EXPECT_EQ(find_entry(t, path).has_value(), found) << path;

  std::optional<FoundEntry> old = find_entry(t, "/home/ann/media/old");
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->entry.is_dir);
  EXPECT_EQ(old->disk_path, join_path(join_path("/home/ann", "media"), "old"));
  ASSERT_EQ(old->ancestors.size(), 2u);
  EXPECT_EQ(t.name(t.dirs[old->ancestors[1]]), "media");
}

TEST(FindEntry, ARootWithItsSeparatorAndANameThatIsNotUtf8) {
  ScanTree t = build_tree("/", dir("", {dir("data", {file("caf\xe9", 5)})}));
  std::optional<FoundEntry> lossy = find_entry(t, "/data/caf\xEF\xBF\xBD");
  ASSERT_TRUE(lossy);
  // Acted on by its bytes on disk, not by the text the page shows.
  EXPECT_EQ(lossy->disk_path, join_path(join_path("/", "data"), "caf\xe9"));
  EXPECT_FALSE(find_entry(t, "/"));
}

TEST(EditTree, RemovedEntriesLeaveAndEveryFolderAboveShrinksByTheirSize) {
  ScanTree t = build_tree("/home/ann", kHome);
  const EntryRef gone[] = {ref(t, "/home/ann/media/old/a.iso"), ref(t, "/home/ann/src")};
  ScanTree edited = edit_tree(t, gone, {});

  std::map<std::string, std::string> want = described(t);
  want.erase("/home/ann/media/old/a.iso");
  want.erase("/home/ann/src");
  want.erase("/home/ann/src/main.cc");
  want.erase("/home/ann/src/empty");
  want["/home/ann/media/old"] = "300 files=1 dirs=0";
  want["/home/ann/media"] = "1200 files=1 dirs=1";
  want["/home/ann"] = "1210 files=1 dirs=1";
  EXPECT_EQ(described(edited), want);
  EXPECT_EQ(edited.dirs.size(), t.dirs.size() - 2);
  EXPECT_EQ(edited.files.size(), t.files.size() - 2);
}

TEST(EditTree, AnEntryInsideARemovedFolderIsTakenOnce) {
  ScanTree t = build_tree("/home/ann", kHome);
  const EntryRef gone[] = {ref(t, "/home/ann/media/old/a.iso"), ref(t, "/home/ann/media"),
                           ref(t, "/home/ann/media/old")};
  ScanTree edited = edit_tree(t, gone, {});
  EXPECT_EQ(edited.root().size, 310u);
  EXPECT_EQ(edited.root().num_subdir, 1u);
}

TEST(EditTree, GraftsPutBackWhatWasRemovedExactly) {
  ScanTree t = build_tree("/home/ann", kHome);
  t.link_counts.push_back({static_cast<uint32_t>(ref(t, "/home/ann/notes.txt").index), 3});
  const EntryRef gone[] = {ref(t, "/home/ann/media"), ref(t, "/home/ann/src/main.cc")};
  ScanTree without = edit_tree(t, gone, {});
  // Link counts follow their files to their new places.
  EXPECT_EQ(described(without)["/home/ann/notes.txt"], "10 links=3");

  // The folder as a walk of it would find it again, the file as its attributes say.
  ScanTree media = build_tree("/home/ann/media", kHome.children[1]);
  Graft folder{0, "media", &media, {}, 1};
  Graft main_cc{ref(without, "/home/ann/src").index, "main.cc", nullptr, FileNode{{}, 300, 0, 0}, 1};
  const Graft added[] = {folder, main_cc};
  ScanTree back = edit_tree(without, {}, added);
  EXPECT_EQ(described(back), described(t));
}

TEST(EditTree, RemovingAndReplacingTheSameFolderInOneEdit) {
  ScanTree t = build_tree("/home/ann", kHome);
  // A partly deleted folder: the old one leaves, what is left of it comes back.
  ScanTree rest = build_tree("/home/ann/media", dir("media", {file("movie.mkv", 900)}));
  const EntryRef gone[] = {ref(t, "/home/ann/media")};
  const Graft added[] = {Graft{0, "media", &rest, {}, 1}};
  ScanTree edited = edit_tree(t, gone, added);
  EXPECT_EQ(edited.root().size, 10u + 900u + 300u);
  EXPECT_EQ(described(edited)["/home/ann/media"], "900 files=1 dirs=0");
  EXPECT_FALSE(find_entry(edited, "/home/ann/media/old"));
}

}  // namespace
}  // namespace ovelle
