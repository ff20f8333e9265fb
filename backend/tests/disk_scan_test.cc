/*
 * Runs directory scans over real folders and over an in-memory FakeSystem, and checks the trees,
 * errors, progress events and command answers that come out. Most tests lay out files, call the
 * scan helper, and look records up by name through subdir and find_file. Where several workers may
 * lay a tree out differently, trees are compared by the name-sorted text that dump makes. Totals
 * of real folders are compared with what du prints. Tests that install trees share a ScanState,
 * whose current_tree has to survive a scan that fails or is cancelled.
 */
#include "core/scan/disk_scan.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/tree/path_id.h"
#include "core/scan/tree_builder.h"
#include "core/commands/tree_commands.h"
#include "fake_system.h"
#include "scan_tree_builder.h"
#include "platform/host_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;
using testing::FakeSystem;
using testing::id_of;
using testing::TempDir;
using testing::write_file;

// One text answers each way a root can fail, from a missing path to a folder that may not be read,
// so the message does not tell these cases apart.
const char* const kNoRoot = "During scan a single root directory for the disk does not exist";

// Returns null after recording a test failure, so a caller has to assert the pointer before it
// uses the tree. Scans that are expected to fail call scan_directory directly instead.
std::unique_ptr<ScanTree> scan(System& system, const std::string& target, unsigned workers = 2,
                               std::vector<uint64_t>* events = nullptr) {
  // The sink answers true each time, which lets the scan go on. It appends without a lock, so it
  // relies on progress calls not overlapping, even with several workers.
  ProgressSink sink = [&](uint64_t n) {
    if (events) events->push_back(n);
    return true;
  };
  Result<std::unique_ptr<ScanTree>> tree = scan_directory(system, target, sink, workers);
  EXPECT_TRUE(tree) << tree.error().text;
  return tree ? std::move(*tree) : nullptr;
}

const Dir& subdir(const ScanTree& t, const Dir& d, std::string_view name) {
  const Dir* s = t.find_subdir(d, name);
  EXPECT_TRUE(s) << name;
  // The returned reference must outlive the call, hence the static. A missing folder is reported
  // above, and the test then goes on with this empty record instead of following a null pointer.
  static const Dir kNone;
  return s ? *s : kNone;
}

// Compares the raw bytes of the names, in the folder's own files only. The result points into the
// tree's array, so it is valid only as long as the tree. Null is an expected answer too: tests use
// it to show that a link was left out.
const FileNode* find_file(const ScanTree& t, const Dir& d, std::string_view name) {
  for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f)
    if (t.name(*f) == name) return f;
  return nullptr;
}

/// The whole tree as text, children by name: equal texts are equal trees whatever the layout.
std::string dump(const ScanTree& t, const TreeIds& ids, const Dir& d, const std::string& indent) {
  // The pointer difference is the record's index in t.dirs, and ids.dirs runs parallel to that
  // array. So d must be a reference into this very tree; a copied Dir would give a meaningless
  // index. The counts print as subfolders/files, for example 2/3.
  std::string out = indent + std::string(t.name(d)) + " " + std::to_string(d.size) + " " + std::to_string(d.usage) +
                    " " + std::to_string(d.num_subdir) +
                    "/" + std::to_string(d.num_files) + " " + std::to_string(ids.dirs[&d - t.dirs.data()]) + "\n";
  std::vector<std::string> files;
  for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f)
    files.push_back(indent + "  " + std::string(t.name(*f)) + " " + std::to_string(f->size) + " " +
                    std::to_string(t.usage(*f)) + " " + std::to_string(ids.files[f - t.files.data()]) + "\n");
  // Records of one folder may lie in another order when other threads listed them. Sorting whole
  // lines removes that difference, since each line begins with the file's name.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) out += f;
  std::vector<std::pair<std::string_view, const Dir*>> subs;
  for (const Dir* s = t.subdirs_begin(d); s != t.subdirs_end(d); ++s) subs.emplace_back(t.name(*s), s);
  // Names are unique within a folder, so the pairs are ordered by name and the pointers, whose
  // order could change from run to run, never decide.
  std::sort(subs.begin(), subs.end());
  for (auto& [name, s] : subs) out += dump(t, ids, *s, indent + "  ");
  return out;
}

// The ids of the whole tree are worked out once here and handed down the recursion, rather than
// again for each folder.
std::string dump(const ScanTree& t, const Dir& d) { return dump(t, tree_ids(t), d, ""); }

TEST(DiskScan, RecordsSizesCountsIdsAndNamesOfARealFolder) {
  TempDir tmp;
  const std::string root = (tmp / "fx").string();
  write_file(root + "/a/x.txt", "hello");
  write_file(root + "/a/b/deep.bin", std::string(1000, 'x'));
  write_file(root + "/y", "abc");
  // Without a content argument the file is created empty. It must still be listed and counted,
  // with size 0.
  write_file(root + "/zero");
  write_file(root + "/.hidden", "12");
  fs::create_directories(root + "/empty");
  // One link leads to a folder inside the tree and the next one to nothing. Following the first
  // would count the 1,005 bytes of a twice.
  fs::create_symlink(root + "/a", root + "/link_to_dir");
  fs::create_symlink("/nonexistent", root + "/dangling");

  std::unique_ptr<ScanTree> t = scan(host_system(), root);
  ASSERT_TRUE(t);
  const Dir& r = t->root();
  EXPECT_EQ(t->name(r), "fx");
  EXPECT_EQ(id_of(*t, r), path_id(root));
  EXPECT_EQ(r.size, 5u + 1000 + 3 + 0 + 2);  // links add nothing
  // Counts cover direct children only, while size covers everything below. The two subfolders are
  // a and empty, and the three files are y, zero and .hidden, though the size also holds the bytes
  // of a/b/deep.bin.
  EXPECT_EQ(r.num_subdir, 2u);
  EXPECT_EQ(r.num_files, 3u);

  const Dir& a = subdir(*t, r, "a");
  EXPECT_EQ(id_of(*t, a), path_id(root + "/a"));
  EXPECT_EQ(a.size, 1005u);
  EXPECT_EQ(a.num_subdir, 1u);
  EXPECT_EQ(a.num_files, 1u);
  const Dir& b = subdir(*t, a, "b");
  EXPECT_EQ(b.size, 1000u);
  ASSERT_TRUE(find_file(*t, b, "deep.bin"));
  EXPECT_EQ(id_of(*t, *find_file(*t, b, "deep.bin")), path_id(root + "/a/b/deep.bin"));

  const Dir& empty = subdir(*t, r, "empty");
  EXPECT_EQ(empty.size, 0u);
  EXPECT_EQ(empty.num_files + empty.num_subdir, 0u);

  const FileNode* zero = find_file(*t, r, "zero");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->size, 0u);
  EXPECT_TRUE(find_file(*t, r, ".hidden"));
  EXPECT_FALSE(find_file(*t, r, "link_to_dir"));
  EXPECT_FALSE(find_file(*t, r, "dangling"));
  EXPECT_FALSE(t->find_subdir(r, "link_to_dir"));

  // Times are the file's own: modified is the last write.
  struct stat st;
  ASSERT_EQ(stat((root + "/y").c_str(), &st), 0);
  // Both sides are nanoseconds since the epoch, so a time cut to whole seconds would fail here
  // wherever the file system keeps finer ones.
  EXPECT_EQ(find_file(*t, r, "y")->modified, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);
}

// A listing stops reading a directory early on file systems known to fill the buffer to the
// end: names of every length across many buffers, and folders of every small size, must all be
// found, on disk and in memory.
TEST(DiskScan, ListingsAcrossManyBuffersAndOfEverySmallSizeMissNoEntry) {
  TempDir tmp;
  std::vector<std::string> roots{(tmp / "disk").string()};
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal. Where /dev/shm is absent, only the disk folder is tested.
  char in_memory[] = "/dev/shm/ovelle-listing-XXXXXX";
  if (fs::is_directory("/dev/shm") && mkdtemp(in_memory)) roots.push_back(in_memory);
  for (const std::string& root : roots) {
    fs::create_directories(root + "/wide");
    // The letter part grows from 1 to 250 characters and the number adds up to 4, so the longest
    // name has 254, just inside the usual limit of 255. The number also keeps names apart when the
    // letters repeat.
    for (int i = 0; i < 3000; ++i) write_file(root + "/wide/" + std::string(1 + i % 250, 'a' + i % 26) + std::to_string(i));
    for (int n = 0; n < 40; ++n) {
      fs::create_directories(root + "/small/" + std::to_string(n));
      // Folder n holds n files with names of about 6n characters, so both the number and the
      // length of the entries grow. Folder 0 stays empty, and folder 39 has names of up to 236
      // characters.
      for (int i = 0; i < n; ++i) write_file(root + "/small/" + std::to_string(n) + "/" + std::string(n * 6, 'f') + std::to_string(i));
    }
    std::unique_ptr<ScanTree> t = scan(host_system(), root, 4);
    // The in-memory folder lies outside tmp and has to be removed by hand. This comes before the
    // assertions, because a failed ASSERT returns from the test at once. The finished tree no
    // longer needs the files.
    if (root == in_memory) fs::remove_all(root);
    ASSERT_TRUE(t) << root;
    EXPECT_EQ(subdir(*t, t->root(), "wide").num_files, 3000u) << root;
    const Dir& small = subdir(*t, t->root(), "small");
    EXPECT_EQ(small.num_subdir, 40u) << root;
    for (unsigned n = 0; n < 40; ++n) EXPECT_EQ(subdir(*t, small, std::to_string(n)).num_files, n) << root;
  }
}

TEST(DiskScan, ChildIdsJoinTheRootTextAsGiven) {
  TempDir tmp;
  write_file(tmp / "r/f", "1");
  // The root's id is made from the text with its slash. Joining adds no second one: ".../r/" and
  // "f" give ".../r/f". The name leaves the slash out.
  const std::string with_slash = (tmp / "r").string() + "/";
  std::unique_ptr<ScanTree> t = scan(host_system(), with_slash);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->name(t->root()), "r");
  EXPECT_EQ(id_of(*t, t->root()), path_id(with_slash));
  EXPECT_EQ(id_of(*t, *find_file(*t, t->root(), "f")), path_id(with_slash + "f"));
}

TEST(DiskScan, NamesThatAreNotUnicodeKeepTheirBytesAndIdsOfTheirOwn) {
  TempDir tmp;
  const std::string root = (tmp / "r").string();
  write_file(root + "/bad\xff/inner", "1");
  // Both bad bytes turn into the same replacement character, so these two files look alike in the
  // lossy form. Only ids made from the raw bytes can tell them apart.
  write_file(root + "/f\xfe", "22");
  write_file(root + "/f\xfd", "333");
  std::unique_ptr<ScanTree> t = scan(host_system(), root);
  ASSERT_TRUE(t);
  // find_subdir accepts the raw bytes here and the lossy text further down, and both must lead to
  // the same record.
  const Dir& bad = subdir(*t, t->root(), "bad\xff");
  EXPECT_EQ(id_of(*t, bad), path_id(root + "/bad\xff"));
  EXPECT_EQ(id_of(*t, *find_file(*t, bad, "inner")), path_id(root + "/bad\xff/inner"));
  // The page knows the lossy form only, and finds the folder by it.
  EXPECT_EQ(t->find_subdir(t->root(), "bad\xEF\xBF\xBD"), &bad);
  const FileNode* f = find_file(*t, t->root(), "f\xfe");
  const FileNode* g = find_file(*t, t->root(), "f\xfd");
  ASSERT_TRUE(f && g);
  EXPECT_EQ(id_of(*t, *f), path_id(root + "/f\xfe"));
  EXPECT_NE(id_of(*t, *f), id_of(*t, *g));
}

TEST(DiskScan, ARootThatLinksToADirectoryIsFollowed) {
  TempDir tmp;
  write_file(tmp / "real/f", "1234");
  fs::create_symlink(tmp / "real", tmp / "alias");
  const std::string alias = (tmp / "alias").string();
  std::unique_ptr<ScanTree> t = scan(host_system(), alias);
  ASSERT_TRUE(t);
  // Name and ids come from the path as it was passed, not from the folder the link leads to. An id
  // made from tmp/real would not match what a caller works out from the alias.
  EXPECT_EQ(t->name(t->root()), "alias");
  EXPECT_EQ(t->root().size, 4u);
  EXPECT_EQ(id_of(*t, *find_file(*t, t->root(), "f")), path_id(alias + "/f"));
}

TEST(DiskScan, OnlyARootThatCannotBeReadAsADirectoryFails) {
  TempDir tmp;
  write_file(tmp / "file", "x");
  fs::create_symlink(tmp / "file", tmp / "link_to_file");
  fs::create_symlink(tmp / "gone", tmp / "dangling");
  FakeSystem fake;
  // This folder exists but refuses to be listed, which is another failure than a missing path and
  // yet must give the same error.
  fake.dir("/denied");
  fake.deny("/denied");
  struct Case {
    System& system;
    std::string target;
  } cases[] = {
      {host_system(), (tmp / "missing").string()}, {host_system(), (tmp / "file").string()},
      {host_system(), (tmp / "link_to_file").string()}, {host_system(), (tmp / "dangling").string()},
      {host_system(), ""}, {fake, "/denied"},
  };
  for (const Case& c : cases) {
    // Calls scan_directory itself, since the scan helper would record the expected error as a
    // failure. The null sink means that no progress is reported.
    Result<std::unique_ptr<ScanTree>> r = scan_directory(c.system, c.target, nullptr, 2);
    ASSERT_FALSE(r) << c.target;
    EXPECT_EQ(r.error().kind, ErrorKind::GeneralLogicalErr);
    EXPECT_EQ(r.error().text, kNoRoot);
  }
}

TEST(DiskScan, UnreadableSubfoldersAreLeftOutOfTheirParents) {
  FakeSystem fake;
  fake.dir("/r");
  fake.dir("/r/ok");
  fake.file("/r/ok/f", 7);
  // A folder that is refused directly below the root; mid/vanished is the same case one level
  // down, beside a sibling that can be read and must keep its place.
  fake.dir("/r/denied");
  fake.file("/r/denied/secret", 1000);
  fake.dir("/r/mid");
  fake.dir("/r/mid/vanished");
  fake.dir("/r/mid/stays");
  fake.file("/r/mid/stays/g", 5);
  fake.file("/r/top", 3);
  fake.deny("/r/denied");
  fake.deny("/r/mid/vanished");

  for (unsigned workers : {1u, 3u}) {
    std::unique_ptr<ScanTree> t = scan(fake, "/r", workers);
    ASSERT_TRUE(t);
    const Dir& r = t->root();
    // 7 + 5 + 3 = 15 bytes: the 1,000 of the secret file must not reach any total. The two
    // subfolders left are ok and mid.
    EXPECT_EQ(r.size, 7u + 5 + 3);
    EXPECT_EQ(r.num_subdir, 2u);
    EXPECT_FALSE(t->find_subdir(r, "denied"));
    const Dir& mid = subdir(*t, r, "mid");
    EXPECT_EQ(mid.num_subdir, 1u);
    EXPECT_EQ(mid.size, 5u);
    EXPECT_EQ(subdir(*t, mid, "stays").size, 5u);
    // Nothing of the left-out folders remains anywhere in the arrays.
    EXPECT_EQ(t->dirs.size(), 4u);
    // The four records are r, ok, mid and stays. Looking through the array itself also finds a
    // record that no parent points to, which a walk from the root would miss.
    for (const Dir& d : t->dirs) EXPECT_NE(t->name(d), "denied");
  }
}

TEST(DiskScan, ATreeLargerThanTheBuildersChunksIsTheSameWithOneOrManyWorkers) {
  // Tens of thousands of records: every worker's part spans several storage chunks, and
  // listings land in directory records that other workers are still appending beside.
  FakeSystem fake;
  fake.dir("/r");
  for (int a = 0; a < 40; ++a) {
    const std::string da = "/r/d" + std::to_string(a);
    fake.dir(da);
    for (int b = 0; b < 450; ++b) {
      const std::string db = da + "/e" + std::to_string(b);
      fake.dir(db);
      // Sizes vary with the place of the file, so a listing that lands in the wrong folder changes
      // the folder totals that are compared below.
      for (int f = 0; f < 2; ++f) fake.file(db + "/f" + std::to_string(f), a * 1000 + b * 10 + f);
    }
  }
  fake.deny("/r/d3/e7");
  fake.deny("/r/d39");
  // The second argument puts this folder on device 2. It gets a record, but the megabyte inside it
  // adds neither a file nor bytes.
  fake.dir("/r/d5/mounted", 2);
  fake.file("/r/d5/mounted/hidden", 1 << 20);

  std::unique_ptr<ScanTree> one = scan(fake, "/r", 1);
  ASSERT_TRUE(one);
  // The root, 39 readable d folders, 39 * 450 = 17,550 e folders less the denied one, and the
  // mounted folder make 17,590. Each of the 17,549 readable e folders holds two files, 35,098 in
  // all.
  EXPECT_EQ(one->dirs.size(), 1u + 39 + 39 * 450 - 1 + 1);
  EXPECT_EQ(one->files.size(), (39u * 450 - 1) * 2);
  // Counts d3/e7 and d39. The 450 folders below d39 are never met, so they do not add to it.
  EXPECT_EQ(one->unreadable_count, 2u);
  for (unsigned workers : {2u, 4u, 7u}) {
    std::unique_ptr<ScanTree> many = scan(fake, "/r", workers);
    ASSERT_TRUE(many);
    EXPECT_EQ(dump(*many, many->root()), dump(*one, one->root())) << workers << " workers";
    EXPECT_EQ(many->unreadable_count, 2u);
  }
}

TEST(DiskScan, AFolderFiveThousandLevelsDeepScansWithItsFullSizeAndCount) {
  TempDir tmp;
  const std::string root = (tmp / "deep").string();
  // Built level by level relative to the open parent: the full paths go far past the system's
  // path limit. The empty sibling "e" of every level stays to be listed while the walk goes
  // deeper, which tempts a walk to keep a descriptor open per level.
  constexpr int kLevels = 5000;
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < kLevels && fd >= 0; ++i) {
    // One byte per level makes the total size equal to the depth, so a level that is lost shows in
    // the sum.
    int f = openat(fd, "f", O_CREAT | O_WRONLY, 0644);
    EXPECT_EQ(write(f, "x", 1), 1);
    close(f);
    mkdirat(fd, "e", 0755);
    mkdirat(fd, "level", 0755);
    int next = openat(fd, "level", O_RDONLY | O_DIRECTORY);
    // The parent is closed as soon as its child is open, so building the tree holds few
    // descriptors however deep it goes.
    close(fd);
    fd = next;
  }
  // A failed openat ends the loop with fd at -1, so this shows that all 5,000 levels exist before
  // the scan is judged by them.
  ASSERT_GE(fd, 0);
  close(fd);

  struct rlimit old;
  getrlimit(RLIMIT_NOFILE, &old);
  // At most 512 descriptors for 5,000 levels: a walk that kept one open per level would run out
  // and lose folders. Only the soft limit is lowered, so it can be raised again afterwards.
  struct rlimit few = {std::min<rlim_t>(512, old.rlim_cur), old.rlim_max};
  setrlimit(RLIMIT_NOFILE, &few);
  std::unique_ptr<ScanTree> t = scan(host_system(), root, 2);
  // The limit belongs to the whole process. It is put back before the first assertion, which may
  // return early and would otherwise leave later tests with few descriptors.
  setrlimit(RLIMIT_NOFILE, &old);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->root().size, uint64_t(kLevels));
  EXPECT_EQ(t->files.size(), size_t(kLevels));
  // The root plus "e" and "level" at each of the 5,000 levels: 10,001 folders.
  EXPECT_EQ(t->dirs.size(), size_t(1 + 2 * kLevels));
  EXPECT_EQ(t->unreadable_count, 0u);

  // Ids still come from the full path text.
  const Dir* d = &t->root();
  std::string path = root;
  for (int i = 0; i < kLevels && d; ++i) {
    // Descends through the finished tree by name while the path grows beside it, to about 30,000
    // characters. No file call could take that text, but an id can still be made from it.
    d = t->find_subdir(*d, "level");
    path += "/level";
  }
  ASSERT_TRUE(d);
  EXPECT_EQ(id_of(*t, *d), path_id(path));
  // rm copes with trees deeper than the path limit, as it does not need to pass full paths to the
  // system. Checking its status shows that nothing of the tree is left behind.
  EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

TEST(DiskScan, OpenDirectoriesStayFewAndAreAllClosed) {
  FakeSystem fake;
  std::string d = "/r";
  fake.dir(d);
  for (int i = 0; i < 2000; ++i) {
    // As in the deep folder on disk, an empty sibling waits at every level while the walk goes
    // down, so holding a handle for each waiting level would reach 2,000.
    fake.dir(d + "/e");
    fake.file(d + "/f", 1);
    d += "/level";
    fake.dir(d);
  }
  for (unsigned workers : {1u, 4u}) {
    std::unique_ptr<ScanTree> t = scan(fake, "/r", workers);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->root().size, 2000u);
    // The bound is loose on purpose for several workers, yet far below one handle per level. The
    // line after it checks that a finished scan has given every handle back.
    EXPECT_LT(fake.max_open_handles(), 400u);
    EXPECT_EQ(fake.open_handles(), 0u);
  }
  // Workers on different threads ask whether to stop, so the counter has to be atomic. The first
  // 300 questions are answered no, which lets the walk get under way, and all later ones yes.
  std::atomic<int> asked{0};
  CancelCheck cancel_midway = [&] { return ++asked > 300; };
  ASSERT_FALSE(scan_directory(fake, "/r", nullptr, 4, cancel_midway));
  // A cancelled walk still has folders waiting to be listed, and the handles held for them must be
  // closed as well.
  EXPECT_EQ(fake.open_handles(), 0u);
}

TEST(DiskScan, UnreadableFoldersAreCountedWithTheFirstPathsInOrder) {
  FakeSystem fake;
  fake.dir("/r");
  fake.dir("/r/ok");
  for (int i = 0; i < 25; ++i) {
    // Starting at 100 gives all names three digits, so the order of the text is also the order of
    // the numbers.
    std::string p = "/r/ok/locked" + std::to_string(100 + i);
    fake.dir(p);
    fake.dir(p + "/unseen");  // below a locked folder: never met, never counted
    fake.deny(p);
  }
  // Made last but expected first: the paths are ordered by their text and not by when they were
  // made.
  fake.dir("/r/a");
  fake.deny("/r/a");
  ScanState state;
  CommandContext ctx{state, fake, nullptr};
  auto unreadable = [&] { return dispatch(ctx, "get_unreadable_folders", nlohmann::json::object()).wrapped(); };
  // Before any scan the command answers an empty list and not an error.
  EXPECT_EQ(unreadable(), R"({"ok":{"count":0,"paths":[]}})");

  ASSERT_EQ(dispatch(ctx, "disk_scan", nlohmann::json::parse(R"({"target":"/r","snapshotFile":"","snapshotFlag":false})")).outcome,
            CommandAnswer::Outcome::Ok);
  // The count covers all 26 folders, 25 locked ones and /r/a, but the list stops at 20 paths: /r/a
  // and then locked100 to locked118.
  std::string expected = R"({"ok":{"count":26,"paths":["/r/a")";
  for (int i = 0; i < 19; ++i) expected += ",\"/r/ok/locked" + std::to_string(100 + i) + "\"";
  EXPECT_EQ(unreadable(), expected + "]}}");
}

TEST(DiskScan, DirectoriesOnAnotherDeviceAreRecordedEmptyAndNotEntered) {
  FakeSystem fake;
  fake.dir("/r");
  fake.dir("/r/mnt", 2);
  fake.file("/r/mnt/big", 1 << 30);
  fake.file("/r/f", 10);
  std::unique_ptr<ScanTree> t = scan(fake, "/r");
  ASSERT_TRUE(t);
  const Dir& mnt = subdir(*t, t->root(), "mnt");
  EXPECT_EQ(mnt.size, 0u);
  EXPECT_EQ(mnt.num_files + mnt.num_subdir, 0u);
  EXPECT_EQ(t->root().size, 10u);
  std::vector<std::string> listed = fake.listed();
  // An empty record could also come from listing the folder and dropping the result. The log of
  // listings shows that the folder was never opened for it.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "/r/mnt"), 0);
}

TEST(DiskScan, MountPointsAreRecordedWithTheirDeviceAndKind) {
  FakeSystem fake;
  fake.dir("/r");
  fake.dir("/r/usb", 2);
  fake.file("/r/usb/photo", 1 << 20);
  fake.dir("/r/plain");
  fake.dir("/r/plain/backup", 3);
  // Only device 2 is described. Device 3 stays unknown to the system, so the mount at backup must
  // still be recorded, with an empty source.
  fake.describe(2, "/dev/sdb1", "vfat");
  std::unique_ptr<ScanTree> t = scan(fake, "/r");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->mounts.size(), 2u);
  const MountedFolder* usb = t->mount(subdir(*t, t->root(), "usb"));
  ASSERT_TRUE(usb);
  EXPECT_EQ(usb->kind, MountedFolder::Kind::OtherDevice);
  EXPECT_EQ(usb->device, 2u);
  EXPECT_EQ(usb->source, "/dev/sdb1");
  EXPECT_EQ(usb->fs_type, "vfat");
  EXPECT_EQ(usb->path, "/r/usb");
  const Dir& plain = subdir(*t, t->root(), "plain");
  // mount answers null for an ordinary folder, even one that has a mount directly below it. The
  // root itself is not reported as a mount either.
  EXPECT_FALSE(t->mount(plain));
  const MountedFolder* backup = t->mount(subdir(*t, plain, "backup"));
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->device, 3u);
  EXPECT_EQ(backup->source, "");  // the system did not say
  EXPECT_FALSE(t->mount(t->root()));
}

TEST(DiskScan, ABindMountOfAFolderAlreadyMetIsRecordedAndNotWalkedAgain) {
  // /r/a/view shows /r itself again (a bind mount of a parent); /r/other shows a folder outside
  // the tree, walked once; /r/twice shows that same outside folder again.
  FakeSystem fake;
  fake.dir("/r");
  fake.dir("/r/a");
  fake.file("/r/a/data", 10'000'000);
  // Walking into this view would find a, and view again inside it, without end.
  fake.bind("/r/a/view", "/r");
  fake.dir("/outside");
  fake.file("/outside/log", 500);
  fake.bind("/r/other", "/outside");
  fake.bind("/r/twice", "/outside");
  for (unsigned workers : {1u, 4u}) {
    std::unique_ptr<ScanTree> t = scan(fake, "/r", workers);
    ASSERT_TRUE(t);
    // 10,000,000 bytes of data and 500 of the log, each counted once, although the log can be
    // reached through two folders.
    EXPECT_EQ(t->root().size, 10'000'500u) << workers;
    const Dir& view = subdir(*t, subdir(*t, t->root(), "a"), "view");
    EXPECT_EQ(view.size, 0u);
    EXPECT_EQ(view.num_files + view.num_subdir, 0u);
    ASSERT_TRUE(t->mount(view));
    EXPECT_EQ(t->mount(view)->kind, MountedFolder::Kind::Repeat);
    const Dir& other = subdir(*t, t->root(), "other");
    // Of the two views of /outside it has to be other that is walked and twice that is the repeat,
    // with four workers as with one. The choice may not depend on which thread arrives first.
    EXPECT_EQ(other.size, 500u);
    ASSERT_TRUE(t->mount(other));
    EXPECT_EQ(t->mount(other)->kind, MountedFolder::Kind::Bind);
    ASSERT_TRUE(t->mount(subdir(*t, t->root(), "twice")));
    EXPECT_EQ(t->mount(subdir(*t, t->root(), "twice"))->kind, MountedFolder::Kind::Repeat);
  }
}

TEST(DiskScan, EveryWorkerCountBuildsTheSameTree) {
  FakeSystem fake;
  fake.dir("/r");
  // A std::function, because the lambda calls itself and needs a named object to capture by
  // reference.
  std::function<void(const std::string&, int)> grow = [&](const std::string& d, int depth) {
    for (int i = 0; i < 4; ++i) fake.file(d + "/f" + std::to_string(i), depth * 100 + i);
    // Each folder links back to the root, so a walk that followed links would never end.
    fake.link(d + "/l", "/r");
    if (depth == 0) return;
    for (int i = 0; i < 3; ++i) {
      fake.dir(d + "/d" + std::to_string(i));
      grow(d + "/d" + std::to_string(i), depth - 1);
    }
  };
  // Depth 5 with three subfolders each gives 1 + 3 + 9 + 27 + 81 + 243 = 364 folders and 1,456
  // files. The deepest folders have files and a link but no children.
  grow("/r", 5);
  std::unique_ptr<ScanTree> one = scan(fake, "/r", 1);
  ASSERT_TRUE(one);
  for (unsigned workers : {2u, 4u, 8u}) {
    std::unique_ptr<ScanTree> many = scan(fake, "/r", workers);
    ASSERT_TRUE(many);
    EXPECT_EQ(dump(*many, many->root()), dump(*one, one->root())) << workers;
  }
}

/// What `du --apparent-size` says of the files below `path`: its total less the directories' own
/// lengths, which du adds and a scan does not.
uint64_t du_file_bytes(const std::string& path) {
  FILE* p = popen(("du -sb --apparent-size '" + path + "'").c_str(), "r");
  unsigned long long total = 0;
  EXPECT_EQ(fscanf(p, "%llu", &total), 1);
  pclose(p);
  struct stat st;
  stat(path.c_str(), &st);
  // The iterator below does not visit path itself, so its own length is put in first.
  uint64_t dirs = st.st_size;
  // is_directory follows links, so the link test is needed: du adds the length of a link, not of
  // the folder it leads to.
  for (const auto& e : fs::recursive_directory_iterator(path))
    if (e.is_directory() && !e.is_symlink() && stat(e.path().c_str(), &st) == 0) dirs += st.st_size;
  return total - dirs;
}

TEST(DiskScan, HardLinksCountOncePerFileAsDuCountsThem) {
  TempDir tmp;
  const std::string root = (tmp / "r").string();
  write_file(root + "/drivers/blob.so", std::string(25'000, 'x'));
  // Twelve more names for one file, 13 links with the original. Adding up the listed lengths would
  // give 325,000 bytes where the file has only 25,000.
  for (int i = 0; i < 12; ++i) fs::create_hard_link(root + "/drivers/blob.so", root + "/drivers/alias" + std::to_string(i) + ".so");
  write_file(root + "/drivers/own.txt", "12345");
  write_file(root + "/a/shared.bin", std::string(1000, 'y'));
  fs::create_directories(root + "/b/deep");
  fs::create_hard_link(root + "/a/shared.bin", root + "/b/deep/shared.bin");
  write_file(root + "/b/solo", "abc");

  std::unique_ptr<ScanTree> first = scan(host_system(), root, 1);
  ASSERT_TRUE(first);
  const Dir& drivers = subdir(*first, first->root(), "drivers");
  const std::string drivers_path = join_path(first->root_id_path(), "drivers");
  EXPECT_EQ(drivers.size, du_file_bytes(root + "/drivers"));
  // 25,000 for the blob, once, and 5 for own.txt. The 14 files listed are the 13 links and
  // own.txt, so sizes of the listed files need not add up to the folder's size.
  EXPECT_EQ(drivers.size, 25'005u);
  EXPECT_EQ(drivers.num_files, 14u);  // every link is still listed, with its length
  // 25,005 bytes in drivers and 1,003 in a and b together: 26,008.
  EXPECT_EQ(first->root().size, du_file_bytes(root));
  // The file shared by a and b/deep counts in exactly one of them.
  EXPECT_EQ(subdir(*first, first->root(), "a").size + subdir(*first, first->root(), "b").size, 1003u);

  const FileNode* alias = find_file(*first, drivers, "alias3.so");
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->size, 25'000u);
  // The link count is kept per file and is the same for each name of it, whichever name the bytes
  // were counted under. A file with a single name answers 1.
  EXPECT_EQ(first->links(*alias), 13u);
  EXPECT_EQ(first->links(*find_file(*first, drivers, "own.txt")), 1u);
  EXPECT_EQ(to_file_view(*first, *alias, drivers_path).links, 13u);
  EXPECT_EQ(to_file_view(*first, *find_file(*first, drivers, "own.txt"), drivers_path).links, 1u);

  // Thread timing differs from run to run, so one comparison proves little. The text holds each
  // folder's size, which means that the folder charged with shared.bin must be the same each time,
  // not just the total.
  for (int run = 0; run < 20; ++run) {
    std::unique_ptr<ScanTree> again = scan(host_system(), root, 4);
    ASSERT_TRUE(again);
    EXPECT_EQ(dump(*again, again->root()), dump(*first, first->root())) << "run " << run;
  }
}

/// What `du` says of `path` with `options`: its first number.
uint64_t du(const std::string& options, const std::string& path) {
  FILE* p = popen(("du " + options + " '" + path + "'").c_str(), "r");
  unsigned long long total = 0;
  EXPECT_EQ(fscanf(p, "%llu", &total), 1);
  pclose(p);
  return total;
}

/// What `du -s -B1 -c` says of `paths` together: each file identity counted once.
uint64_t du_total(const std::vector<std::string>& paths) {
  // All paths go to a single du, which remembers the files it has met. Adding up separate runs
  // would count a file shared by two paths twice. With -c the grand total is the last line, which
  // tail picks out.
  std::string command = "du -s -B1 -c";
  for (const std::string& p : paths) command += " '" + p + "'";
  FILE* p = popen((command + " | tail -1").c_str(), "r");
  unsigned long long total = 0;
  EXPECT_EQ(fscanf(p, "%llu", &total), 1);
  pclose(p);
  return total;
}

/// A file of `size` bytes of which only `written` at its start take space: the rest is a hole.
void sparse_file(const std::string& path, uint64_t size, size_t written) {
  write_file(path, std::string(written, 'z'));
  // Growing the file adds a hole after the written part. size must not be below written, or the
  // call would cut the file instead.
  fs::resize_file(path, size);
}

TEST(DiskScan, DiskUsageOfEveryFolderIsWhatDuCounts) {
  TempDir tmp;
  const std::string root = (tmp / "r").string();
  // Sparse images, a hole only, a partly written one; small and odd-sized files; hard links
  // within one folder and across two; empty files and folders.
  sparse_file(root + "/images/disk.img", 5'000'000'000, 0);
  // 40,000,000 bytes long but only the first 100,000 are written, so its disk use is neither
  // nothing nor its length rounded up.
  sparse_file(root + "/images/half.img", 40'000'000, 100'000);
  write_file(root + "/images/small.txt", "abc");
  write_file(root + "/docs/page.html", std::string(10'000, 'p'));
  write_file(root + "/docs/empty", "");
  for (int i = 0; i < 3; ++i) fs::create_hard_link(root + "/docs/page.html", root + "/docs/alias" + std::to_string(i));
  write_file(root + "/a/shared.bin", std::string(70'000, 'y'));
  fs::create_directories(root + "/b/deep/er");
  fs::create_hard_link(root + "/a/shared.bin", root + "/b/deep/shared.bin");
  fs::create_directories(root + "/void");

  for (unsigned workers : {1u, 4u}) {
    std::unique_ptr<ScanTree> t = scan(host_system(), root, workers);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->has_usage);
    // The folders a and b are not in this list. du and the scan may charge the shared file to
    // different ones, so their usage is compared as a sum further down.
    struct Folder {
      const char* name;  // below the root; "" for the root itself
    } folders[] = {{""}, {"images"}, {"docs"}, {"void"}};
    for (const Folder& f : folders) {
      // The empty name stands for the root, and *f.name is zero for it alone.
      const Dir& d = *f.name ? subdir(*t, t->root(), f.name) : t->root();
      const std::string path = *f.name ? root + "/" + f.name : root;
      // du counts the blocks of the folders too, so usage includes them. size leaves the folders'
      // own lengths out, which is why even the empty folder void may have a usage above 0.
      EXPECT_EQ(d.usage, du("-s -B1", path)) << f.name << ", " << workers << " workers";
    }
    // The apparent size beside it is unchanged, and far larger for the sparse images.
    EXPECT_EQ(t->root().size, du_file_bytes(root));
    // The lengths in images add up to 5,040,000,003 bytes, so this allows about 50 MB on disk
    // where 100,003 bytes were written. The wide margin leaves room for any block size.
    EXPECT_GT(subdir(*t, t->root(), "images").size, 100 * subdir(*t, t->root(), "images").usage);
    // A file shared by a and b/deep takes its blocks in exactly one of them, as its size does:
    // du given both counts it once too (in the first, where the scan may choose the other).
    EXPECT_EQ(subdir(*t, t->root(), "a").usage + subdir(*t, t->root(), "b").usage,
              du_total({root + "/a", root + "/b"}));
  }
}

TEST(DiskScan, FileUsageIsKeptOnlyWhereItIsNotTheSizeInWholeBlocks) {
  // 4 KiB blocks: 1 byte takes 4096, 4096 takes 4096; a hole takes nothing; a file whose blocks
  // are neither (preallocated, compressed) is listed beside the tree.
  FakeSystem fake;
  fake.dir("/r");
  struct Case {
    const char* name;
    uint64_t size, allocated;
    // Rounded and Nothing need no number of their own, as the usage follows from the size or is 0.
    // An empty file is Rounded, since 0 rounds to 0; a hole has a size but no blocks. Only Listed
    // files keep their usage in listed_usage.
    UsageKind kind;
  } cases[] = {
      {"one", 1, 4096, UsageKind::Rounded},      {"block", 4096, 4096, UsageKind::Rounded},
      {"empty", 0, 0, UsageKind::Rounded},       {"hole", 1 << 30, 0, UsageKind::Nothing},
      {"prealloc", 10, 1 << 20, UsageKind::Listed}, {"part", 1 << 20, 8192, UsageKind::Listed},
  };
  for (const Case& c : cases) fake.file_on_disk(std::string("/r/") + c.name, c.size, c.allocated, 4096);
  std::unique_ptr<ScanTree> t = scan(fake, "/r");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->usage_unit, 4096u);
  uint64_t total = 0;
  for (const Case& c : cases) {
    const FileNode* f = find_file(*t, t->root(), c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(static_cast<UsageKind>(f->usage_kind), c.kind) << c.name;
    EXPECT_EQ(t->usage(*f), c.allocated) << c.name;
    EXPECT_EQ(f->size, c.size) << c.name;
    total += c.allocated;
  }
  // Only prealloc and part: 10 bytes would round to 4,096 but take 1,048,576, and 1,048,576 bytes
  // would stay as they are but take 8,192.
  EXPECT_EQ(t->listed_usage.size(), 2u);
  // 4,096 + 4,096 + 1,048,576 + 8,192 = 1,064,960. The root folder of the fake system adds no
  // blocks of its own.
  EXPECT_EQ(t->root().usage, total);
}

TEST(DiskScan, ABindMountOfAParentIsCountedOnceAsDuCountsIt) {
  TempDir tmp;
  const std::string root = (tmp / "r").string();
  write_file(root + "/a/data", std::string(1'000'000, 'd'));
  fs::create_directories(root + "/a/view");
  // Needs the right to mount (root, outside a locked-down container).
  if (std::system(("mount --bind '" + root + "' '" + root + "/a/view' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "mount --bind is not permitted here";
  // Unmounts on every way out of the test, a failed ASSERT included. It is declared after tmp and
  // so destroyed before it, which takes the mount away before the folder around it goes.
  struct Unmount {
    std::string at;
    ~Unmount() { std::system(("umount '" + at + "'").c_str()); }
  } unmount{root + "/a/view"};

  for (unsigned workers : {1u, 4u}) {
    std::unique_ptr<ScanTree> t = scan(host_system(), root, workers);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->root().usage, du("-s -B1", root)) << workers;
    // The view shows a/data a second time, so entering it even once would give 2,000,000.
    EXPECT_EQ(t->root().size, 1'000'000u) << workers;
    const Dir& view = subdir(*t, subdir(*t, t->root(), "a"), "view");
    ASSERT_TRUE(t->mount(view));
    EXPECT_EQ(t->mount(view)->kind, MountedFolder::Kind::Repeat);
    EXPECT_EQ(view.num_files + view.num_subdir, 0u);
  }
}

TEST(DiskScan, SharedFilesGiveTheSameTotalsWhicheverThreadListsThem) {
  // Identities spread over many folders that several threads list in varying order.
  FakeSystem fake;
  fake.dir("/r");
  uint64_t unique_bytes = 0;
  for (int d = 0; d < 40; ++d) {
    const std::string dir = "/r/d" + std::to_string(d);
    fake.dir(dir);
    fake.dir(dir + "/inner");
    for (int k = 0; k < 5; ++k) {
      // d * 5 + k runs through 0 to 199, so each of the 17 remainders occurs 11 or 12 times, and
      // once more each time in inner. The size is made from the inode, so all names of one file
      // agree on its length.
      const uint64_t inode = 1000 + (d * 5 + k) % 17;  // 17 identities, each met in many folders
      fake.hard_link(dir + "/h" + std::to_string(k), inode * 10, inode, 12);
      fake.hard_link(dir + "/inner/h" + std::to_string(k), inode * 10, inode, 12);
    }
    fake.file(dir + "/plain", 1);
    unique_bytes += 1;
  }
  // The inodes 1000 to 1016 add up to 17,136, which makes 171,360 bytes, and the 40 plain files
  // bring the total to 171,400.
  for (uint64_t inode = 1000; inode < 1017; ++inode) unique_bytes += inode * 10;

  std::unique_ptr<ScanTree> one = scan(fake, "/r", 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->root().size, unique_bytes);
  for (int run = 0; run < 30; ++run) {
    for (unsigned workers : {2u, 4u, 8u}) {
      std::unique_ptr<ScanTree> many = scan(fake, "/r", workers);
      ASSERT_TRUE(many);
      // The totals of single folders are compared too, so a shared file has to be charged to the
      // same folder whichever thread meets it first.
      EXPECT_EQ(dump(*many, many->root()), dump(*one, one->root())) << workers << " workers, run " << run;
    }
  }
}

TEST(DiskScan, ProgressIsSentEveryTenThousandEntriesCountingLinksAndTheRoot) {
  struct Case {
    int folders;
    int files_per_folder;
    int links;
    // Entries are folders, files, links and the root. The last case has 250 + 250 * 99 + 50 + 1 =
    // 25,051 of them, which passes 10,000 and 20,000 but not 30,000.
    std::vector<uint64_t> events;
  } cases[] = {
      {0, 0, 0, {}},                     // an empty folder: the root alone
      {0, 25000, 0, {10000, 20000}},     // 25,001 entries
      {0, 9998, 0, {}},                  // 9,998 files and the root
      {0, 9998, 1, {10000}},             // a link counts too
      {99, 100, 0, {10000}},             // 99 folders + 9,900 files + the root = 10,000
      {250, 99, 50, {10000, 20000}},     // spread over folders, listed by several threads
  };
  for (const Case& c : cases) {
    FakeSystem fake;
    fake.dir("/r");
    // With no folders the files go straight into the root, so one listing alone has to pass the
    // steps.
    for (int i = 0; i < c.files_per_folder && c.folders == 0; ++i) fake.file("/r/f" + std::to_string(i), 1);
    for (int d = 0; d < c.folders; ++d) {
      std::string dir = "/r/d" + std::to_string(d);
      fake.dir(dir);
      for (int i = 0; i < c.files_per_folder; ++i) fake.file(dir + "/f" + std::to_string(i), 1);
    }
    for (int l = 0; l < c.links; ++l) fake.link("/r/l" + std::to_string(l), "/r");
    for (unsigned workers : {1u, 4u}) {
      std::vector<uint64_t> events;
      ASSERT_TRUE(scan(fake, "/r", workers, &events));
      // The whole vector is compared: each step is reported once, in rising order and as the round
      // number, even when four workers count together.
      EXPECT_EQ(events, c.events) << c.folders << " folders, " << workers << " workers";
    }
  }
}

/// 300 folders of 100 files: many more than the walkers, so a scan stopped early has listed a
/// part of them. The first progress event comes after about 100.
void grow_big(FakeSystem& fake) {
  // With the folders and the root this makes 30,301 entries, so a full scan would send three
  // events. Stopping at the first or second leaves many folders unlisted.
  fake.dir("/big");
  for (int d = 0; d < 300; ++d) {
    fake.dir("/big/d" + std::to_string(d));
    for (int i = 0; i < 100; ++i) fake.file("/big/d" + std::to_string(d) + "/f" + std::to_string(i), 1);
  }
}

TEST(DiskScan, AnUndeliveredProgressEventStopsTheScanAndKeepsThePreviousTree) {
  FakeSystem fake;
  fake.dir("/small");
  fake.file("/small/f", 1);
  grow_big(fake);
  ScanState state;
  ASSERT_TRUE(scan_and_install(state, fake, "/small", "", false, nullptr));

  int sent = 0;
  // Accepts the first event and refuses the second. The check of sent below shows that nothing
  // more is sent after a refusal.
  ProgressSink refuse_second = [&](uint64_t) { return ++sent < 2; };
  Result<DirView> r = scan_and_install(state, fake, "/big", "", false, refuse_second);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::FrameworkError);
  EXPECT_EQ(sent, 2);
  // The log also holds the listing of /small: 1 + 1 + 300 = 302 for two complete scans.
  EXPECT_LT(fake.listed().size(), 302u);  // it stopped before listing everything
  EXPECT_EQ(state.current_tree->name(state.current_tree->root()), "small");

  // A root that cannot be read fails before there is a tree at all, and this must leave the
  // installed one alone too.
  Result<DirView> missing = scan_and_install(state, fake, "/missing", "", false, nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(state.current_tree->name(state.current_tree->root()), "small");
}


TEST(DiskScan, ACancelledScanAnswersTheCancelErrorAndKeepsThePreviousTree) {
  FakeSystem fake;
  fake.dir("/small");
  fake.file("/small/f", 1);
  grow_big(fake);
  ScanState state;
  ASSERT_TRUE(scan_and_install(state, fake, "/small", "", false, nullptr));

  // Returns true, so the event counts as delivered and the stop comes from the cancel alone. The
  // error kind differs from that of a refused event, which lets a caller tell the two apart.
  ProgressSink cancel_at_first_event = [&](uint64_t) {
    state.scan_cancel.cancel();
    return true;
  };
  Result<DirView> r = scan_and_install(state, fake, "/big", "", false, cancel_at_first_event);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::CustomError);
  EXPECT_EQ(r.error().text, "Scan cancelled");
  // Each walker finishes the folder at hand after the first event; none starts another.
  EXPECT_LT(fake.listed().size(), 101u + default_walk_workers() + 2);
  EXPECT_EQ(state.current_tree->name(state.current_tree->root()), "small");

  // A cancel stops only the scans running when it came.
  ASSERT_TRUE(scan_and_install(state, fake, "/big", "", false, nullptr));
  // 300 * 100 files of one byte: the new scan ran to its end and replaced the small tree.
  EXPECT_EQ(state.current_tree->root().size, 30'000u);
}

TEST(DiskScan, CancelScanCommandStopsARunningScanFromAnotherThread) {
  FakeSystem fake;
  fake.dir("/small");
  grow_big(fake);
  ScanState state;
  // started goes from the scan to the test and cancel_sent goes back. Several walkers may wait for
  // the second one, which needs a shared_future, as a plain future can be waited on by one owner
  // only.
  std::promise<void> started, cancel_sent;
  std::shared_future<void> sent = cancel_sent.get_future().share();
  std::atomic<bool> first{true};
  // The scan waits at its first event until cancel_scan has answered, and so does every listing
  // after that event, so the cancel surely lands while the walk still has folders to list.
  EventSink emit = [&](std::string_view, std::string_view) {
    // exchange lets only one call through. Setting the promise a second time would throw.
    if (first.exchange(false)) {
      started.set_value();
      sent.wait();
    }
    return true;
  };
  // Listings wait only once the first event has come. If they waited from the start, the walk
  // would never reach that event and the test would hang.
  fake.before_listing = [&] {
    if (!first) sent.wait();
  };
  CommandContext ctx{state, fake, emit};
  // Runs on the test's own thread, so an event here would wait for a cancel that is not yet sent.
  // A single empty folder stays far below the first progress step, and first is still true
  // afterwards.
  ASSERT_EQ(dispatch(ctx, "disk_scan", nlohmann::json::parse(R"({"target":"/small","snapshotFile":"","snapshotFlag":false})")).outcome,
            CommandAnswer::Outcome::Ok);

  std::future<CommandAnswer> scan = std::async(std::launch::async, [&] {
    return dispatch(ctx, "disk_scan", nlohmann::json::parse(R"({"target":"/big","snapshotFile":"","snapshotFlag":false})"));
  });
  started.get_future().wait();
  CommandContext quiet{state, fake, nullptr};
  // Sent while disk_scan is held inside its event on the other thread. cancel_scan must therefore
  // answer without waiting for the running scan, or neither would get any further.
  CommandAnswer cancel = dispatch(quiet, "cancel_scan", nlohmann::json::object());
  // Releases the event and the waiting listings. It has to follow the cancel, or the walk could
  // finish first.
  cancel_sent.set_value();
  EXPECT_EQ(cancel.wrapped(), R"({"ok":null})");

  // A scan that does not stop within a minute is reported here, before get could wait for it
  // without limit.
  ASSERT_EQ(scan.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(scan.get().wrapped(),
            R"({"err":{"user_error_string_desc":"Scan cancelled","library_generated_error_desc":"N/A","err_code":5}})");
  EXPECT_LT(fake.listed().size(), 302u);  // 302 folders in all: it stopped before the end
  EXPECT_EQ(state.current_tree->name(state.current_tree->root()), "small");
}

TEST(DiskScan, AnswersTheRootViewWithoutDiffAndInstallsTheTree) {
  FakeSystem fake;
  // The time is given in nanoseconds: 5,000,000,000 comes out as 5 seconds and 0 nanoseconds in
  // the answer.
  fake.dir("/r", 1, 5'000'000'000);
  fake.file("/r/f", 42);
  ScanState state;
  // With the snapshot flag false the file name is not used, so a file that does not exist causes
  // no error.
  Result<DirView> r = scan_and_install(state, fake, "/r", "ignored", false, nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(to_json(*r),
            R"({"meta":{"size":42,"num_files":1,"num_subdir":0,"created":{"secs_since_epoch":5,"nanos_since_epoch":0},)"
            R"("modified":{"secs_since_epoch":5,"nanos_since_epoch":0}},"name":"r","id":")" +
                std::to_string(path_id("/r")) + R"("})");
  ASSERT_TRUE(state.current_tree);
  EXPECT_EQ(state.current_tree->root().size, 42u);
}

TEST(DiskScan, ListingsSayWhichSizeTheyCarryAndWhereMountsBeginOnlyWhenAsked) {
  FakeSystem fake;
  fake.dir("/r");
  fake.file_on_disk("/r/sparse", 1'000'000, 0, 4096);
  fake.file_on_disk("/r/note", 10, 4096, 4096);
  fake.dir("/r/usb", 2);
  fake.describe(2, "/dev/sdb1", "vfat");
  ScanState state;
  CommandContext ctx{state, fake, nullptr};
  // Parses the body into ordered_json, which keeps the keys as they were sent. The plain json type
  // would sort them, and their order is part of what is checked.
  auto call = [&](const char* name, const char* args) {
    CommandAnswer a = dispatch(ctx, name, nlohmann::json::parse(args));  // keys in the answer's order below
    EXPECT_EQ(a.outcome, CommandAnswer::Outcome::Ok) << a.body;
    return nlohmann::ordered_json::parse(a.body);
  };
  // On disk the sparse file takes 0 bytes and the note 4,096, so the size in the answer is 4,096
  // and not 1,000,010.
  nlohmann::ordered_json root = call("disk_scan", R"({"target":"/r","snapshotFile":"","snapshotFlag":false,"usage":"disk"})");
  EXPECT_EQ(root["meta"]["size"], 4096);
  EXPECT_EQ(root["usage"], "disk");
  const std::string usb_id = std::to_string(path_id("/r/usb"));
  const nlohmann::ordered_json mount = {{"kind", "other_device"}, {"device", "0:2"}, {"source", "/dev/sdb1"},
                                {"fs_type", "vfat"}, {"path", "/r/usb"}, {"entered", false}};
  struct Case {
    const char* args;
    std::vector<std::string> keys;  // of the answer, in order
    // By length the sparse file comes first with 1,000,000. By disk usage it takes nothing, so the
    // note leads with 4,096: the order follows the chosen size too.
    uint64_t first_file_size;       // the largest file, first in its list
  } cases[] = {
      {R"({"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":""})", {"subdirviews", "files"}, 1'000'000},
      {R"({"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":"","usage":"disk","mounts":true})",
       {"subdirviews", "files", "usage"}, 4096},
      {R"({"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":"","compact":true,"usage":"apparent"})",
       {"subdirviews", "files", "usage"}, 1'000'000},
      {R"({"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":"","compact":true,"usage":"disk","mounts":true})",
       {"subdirviews", "files", "usage", "mounts"}, 4096},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json l = call("query_new_dir_object", c.args);
    std::vector<std::string> keys;
    for (auto& [key, value] : l.items()) keys.push_back(key);
    EXPECT_EQ(keys, c.keys) << c.args;
    const nlohmann::ordered_json& first = l["files"][0];
    // Compact files are arrays with the size at index 2; the full form keeps it under meta.
    EXPECT_EQ(first.is_array() ? first[2] : first["meta"]["size"], c.first_file_size) << c.args;
    const nlohmann::ordered_json& usb = l["subdirviews"][0];
    const bool asked = std::string(c.args).find("mounts") != std::string::npos;
    // A compact folder is an array without room for a named field, so its mount is found in a
    // separate map keyed by folder id. The full form carries it inside the folder. An absent mount
    // compares as null, which covers the calls that did not ask.
    if (usb.is_array())
      EXPECT_EQ(l.contains("mounts") ? l["mounts"][usb_id] : nlohmann::ordered_json(), asked ? mount : nlohmann::ordered_json()) << c.args;
    else
      EXPECT_EQ(usb.contains("mount") ? usb["mount"] : nlohmann::ordered_json(), asked ? mount : nlohmann::ordered_json()) << c.args;
  }
  // The scan was asked for disk usage, yet this call gets 1,000,000 + 10 by length: both sizes are
  // kept in the tree and each request chooses one.
  nlohmann::ordered_json again = call("get_tree_root", R"({"usage":"apparent"})");
  EXPECT_EQ(again["meta"]["size"], 1'000'010);
  EXPECT_EQ(again["usage"], "apparent");
}

TEST(ScanRootName, LastComponentOrTheWholeText) {
  // Slashes at the end and a final "." are passed over, so "a/b/." gives "b". When no proper name
  // is left, as in "/", "." or "/a/..", the whole text is the name.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/", "/"},         {"/home/", "home"}, {"/data/photos/2020", "2020"}, {"relative", "relative"},
      {"a/b/.", "b"},     {".", "."},         {"..", ".."},                  {"/a/..", "/a/.."},
      {"//srv//x//", "x"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(scan_root_name(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace ovelle
