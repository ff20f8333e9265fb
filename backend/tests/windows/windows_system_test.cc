// The Windows platform layer on real files: what a scan records of them, and the names, ids,
// times and disks it shows. Runs under Wine in CI (scripts/windows.sh) and on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/scan/disk_scan.h"
#include "core/scan/scan_root_check.h"
#include "core/scan/typed_path.h"
#include "core/base/host_path.h"
#include "core/tree/path_id.h"
#include "core/tree/scan_tree.h"
#include "core/base/utf8.h"
#include "platform/host_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

using testing::TempDir;

void write_wide(const std::wstring& path, size_t bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  std::string data(bytes, 'x');
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
  CloseHandle(h);
}

/// Wine keeps names as UTF-8 on the Linux file system and simulates birth times: what depends on
/// either is checked on Windows only.
bool under_wine() {
  // Every Windows process already has ntdll loaded, so there is no handle to load or release here.
  // Wine's own ntdll exports wine_get_version and the Windows one does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Walks with two threads and turns any error into nullptr, so tests can assert on the pointer; the
// reason for a failure is lost.
std::unique_ptr<ScanTree> scan(const std::string& target) {
  ProgressSink sink = [](uint64_t) { return true; };
  Result<std::unique_ptr<ScanTree>> tree = scan_directory(host_system(), target, sink, 2);
  if (!tree) return nullptr;
  return std::move(*tree);
}

/// The folder as the user types it: "C:\users\...\ovelle-test-...", never the long form.
std::string text_of(const TempDir& dir) { return native_text(dir.path().lexically_normal()); }

const Dir* child_dir(const ScanTree& t, const Dir& d, std::string_view name) { return t.find_subdir(d, name); }

// The index comes from the address, so d must be a reference into t.dirs itself. A copied Dir
// would give a meaningless offset.
uint64_t id_of(const ScanTree& t, const Dir& d) { return tree_ids(t).dirs.at(&d - t.dirs.data()); }
uint64_t id_of(const ScanTree& t, const FileNode& f) { return tree_ids(t).files.at(&f - t.files.data()); }

// A directory's files lie side by side in t.files, starting at first_file. The returned pointer
// points into the tree and must not outlive it.
const FileNode* child_file(const ScanTree& t, const Dir& d, std::string_view name) {
  for (uint32_t i = d.first_file; i < d.first_file + d.num_files; ++i)
    if (t.name(t.files[i]) == name) return &t.files[i];
  return nullptr;
}

TEST(WindowsScan, SizesCountsAndIdsFollowTheWindowsPathText) {
  TempDir dir;
  testing::write_file(dir / "a.txt", "12345");
  testing::write_file(dir / "sub" / "b.bin", std::string(1000, 'b'));
  testing::write_file(dir / "sub" / "empty");
  std::filesystem::create_directories(dir / "sub" / "nothing");
  const std::string root = text_of(dir);
  // The expected ids below are built by appending "\\sub" to this text, so a forward slash in the
  // root would make them differ.
  ASSERT_EQ(root.find('/'), std::string::npos) << root;

  std::unique_ptr<ScanTree> t = scan(root);
  ASSERT_TRUE(t);
  const Dir& r = t->root();
  // Size adds up the whole subtree, 5 + 1000 + 0 bytes, while the two counts below cover direct
  // children only: a.txt and sub.
  EXPECT_EQ(r.size, 1005u);
  EXPECT_EQ(r.num_files, 1u);
  EXPECT_EQ(r.num_subdir, 1u);
  EXPECT_EQ(id_of(*t, r), path_id(root));
  const Dir* sub = child_dir(*t, r, "sub");
  ASSERT_TRUE(sub);
  EXPECT_EQ(id_of(*t, *sub), path_id(root + "\\sub"));
  EXPECT_EQ(sub->size, 1000u);
  EXPECT_EQ(sub->num_files, 2u);
  EXPECT_EQ(sub->num_subdir, 1u);
  const FileNode* b = child_file(*t, *sub, "b.bin");
  ASSERT_TRUE(b);
  EXPECT_EQ(id_of(*t, *b), path_id(root + "\\sub\\b.bin"));

  // A root typed with a trailing separator joins without doubling it.
  std::unique_ptr<ScanTree> again = scan(root + "\\");
  ASSERT_TRUE(again);
  EXPECT_EQ(id_of(*again, *child_dir(*again, again->root(), "sub")), path_id(root + "\\sub"));
}

TEST(WindowsScan, CaseOfTheRootTextChangesEveryId) {
  TempDir dir;
  testing::write_file(dir / "f.txt", "x");
  const std::string root = text_of(dir);
  // Only the drive letter is flipped below, for example "C:\x" to "c:\x", so the text must start
  // with one.
  ASSERT_EQ(root[1], ':');
  std::string other = root;
  other[0] = static_cast<char>(std::islower(static_cast<unsigned char>(root[0])) ? std::toupper(root[0])
                                                                                  : std::tolower(root[0]));
  // Drive letters ignore case, so both scans read the same folder and only the root text differs.
  // Despite the names, upper simply holds the text as it came.
  std::unique_ptr<ScanTree> upper = scan(root), lower = scan(other);
  ASSERT_TRUE(upper && lower);
  EXPECT_NE(id_of(*upper, upper->root()), id_of(*lower, lower->root()));
  EXPECT_EQ(id_of(*lower, lower->files.at(0)), path_id(other + "\\f.txt"));
}

TEST(WindowsScan, NamesFromUtf16AndUnpairedSurrogates) {
  TempDir dir;
  const std::wstring root = dir.path().native();
  write_wide(root + L"\\caf\u00e9 \u65e5\u672c.txt", 3);
  // A name Windows allows and Unicode does not: a high surrogate with no partner.
  const std::wstring broken = std::wstring(L"bad") + wchar_t(0xD800);
  // Creation itself is the probe: a refusal under Wine skips the rest of the test, while on
  // Windows it is a failure.
  if (!CreateDirectoryW((root + L"\\" + broken).c_str(), nullptr)) {
    if (under_wine()) GTEST_SKIP() << "Wine cannot hold an unpaired surrogate in a name";
    FAIL() << GetLastError();
  }
  write_wide(root + L"\\" + broken + L"\\inside.txt", 7);

  std::unique_ptr<ScanTree> t = scan(text_of(dir));
  ASSERT_TRUE(t);
  EXPECT_TRUE(child_file(*t, t->root(), "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.txt"));
  // The lone surrogate has no UTF-8 form and appears as U+FFFD, the three bytes EF BF BD.
  const Dir* bad = child_dir(*t, t->root(), "bad\xef\xbf\xbd");
  ASSERT_TRUE(bad) << "the name is shown with one replacement character";
  // The folder is still entered, by its name on disk.
  EXPECT_EQ(bad->size, 7u);
  // 3 bytes from the file beside it and 7 from inside the oddly named folder.
  EXPECT_EQ(t->root().size, 10u);
}

TEST(WindowsScan, ARootNamedOutsideAsciiIsCheckedResolvedAndScanned) {
  TempDir dir;
  const std::wstring root = dir.path().native() + L"\\caf\u00e9";
  ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr)) << GetLastError();
  write_wide(root + L"\\f.txt", 4);
  // As the command line receives it: UTF-8 text.
  const std::string text = text_of(dir) + "\\caf\xc3\xa9";

  // An empty result means the check found no problem with the root.
  EXPECT_FALSE(check_scan_root(text).has_value()) << "an existing folder, not a missing one";
  EXPECT_EQ(resolve_scan_path(host_system(), text), text);
  std::unique_ptr<ScanTree> t = scan(text);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->name(t->root()), "caf\xc3\xa9");
  EXPECT_EQ(t->root().size, 4u);
  // The fallback is a different problem on purpose: if the check wrongly accepted "cafe", value_or
  // would yield Unreadable and the comparison would fail.
  EXPECT_EQ(check_scan_root(text_of(dir) + "\\cafe").value_or(RootCheck{RootProblem::Unreadable, ""}).problem,
            RootProblem::Missing);
}

TEST(WindowsScan, PathsBeyondTheOldLimitAreScanned) {
  TempDir dir;
  std::wstring path = L"\\\\?\\" + dir.path().native();
  const std::wstring level(40, L'd');
  for (int i = 0; i < 10; ++i) {
    // CreateDirectoryW makes one level at a time. Each adds 41 characters, so ten levels add 410
    // to the root's length.
    path += L"\\" + level;
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError() << " at depth " << i;
  }
  ASSERT_GT(path.size(), 400u);
  write_wide(path + L"\\deep.txt", 11);

  std::unique_ptr<ScanTree> t = scan(text_of(dir));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->root().size, 11u);
  // The root and the ten nested folders.
  EXPECT_EQ(t->dirs.size(), 11u);
}

TEST(WindowsScan, CreationAndLastWriteTimesComeThroughToTheNanosecond) {
  TempDir dir;
  const std::wstring file = dir.path().native() + L"\\timed.txt";
  write_wide(file, 1);
  // 2021-03-03 08:46:07.1234567 UTC and one day later, in 100 ns steps since 1601.
  const uint64_t created = 132592347671234567ull, written = created + 864000000000ull;
  // FILETIME holds the 64-bit count as two halves, the low 32 bits first.
  FILETIME c{static_cast<DWORD>(created), static_cast<DWORD>(created >> 32)};
  FILETIME w{static_cast<DWORD>(written), static_cast<DWORD>(written >> 32)};
  HANDLE h = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The null leaves the last access time alone. The times are set after the content is written,
  // since a later write would move the last write time again.
  ASSERT_TRUE(SetFileTime(h, &c, nullptr, &w));
  CloseHandle(h);

  std::unique_ptr<ScanTree> t = scan(text_of(dir));
  ASSERT_TRUE(t);
  const FileNode* f = child_file(*t, t->root(), "timed.txt");
  ASSERT_TRUE(f);
  // 1970 lies 116444736000000000 steps after 1601; the remaining 16147611671234567 steps times 100
  // give these nanoseconds. The last two digits are zero because a step is 100 ns.
  EXPECT_EQ(f->modified, 1614761167123456700ll + 86400'000'000'000ll);
  if (!under_wine()) {
    EXPECT_EQ(f->created, 1614761167123456700ll);
  }
}

TEST(WindowsScan, AFileOrAMissingFolderIsNoRoot) {
  TempDir dir;
  testing::write_file(dir / "plain.txt", "x");
  // scan gives nullptr for any error, so these lines check that the root is refused, not why.
  EXPECT_FALSE(scan(text_of(dir) + "\\plain.txt"));
  EXPECT_FALSE(scan(text_of(dir) + "\\missing"));
}

TEST(WindowsSystem, DataFolderIsTheLocalAppDataFolderOfTheApplication) {
  const char* local = std::getenv("LOCALAPPDATA");
  ASSERT_TRUE(local);
  std::optional<std::filesystem::path> folder = host_system().app_data_folder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(native_text(*folder), std::string(local) + "\\dev.ovelle.app");
}

TEST(WindowsSystem, TheSystemDriveIsListedAsADriveRoot) {
  const char* drive = std::getenv("SystemDrive");  // "C:"
  ASSERT_TRUE(drive);
  bool found = false;
  for (const Volume& v : host_system().list_volumes()) {
    // These checks apply to every listed volume, so one reporting a total size of zero fails the
    // test even when the system drive is found.
    EXPECT_TRUE(v.mount_path.ends_with('\\')) << v.mount_path;
    EXPECT_GT(v.total_bytes, 0u) << v.mount_path;
    EXPECT_LE(v.free_bytes, v.total_bytes) << v.mount_path;
    // SystemDrive has no trailing separator, so "C:" is compared as "C:\".
    found = found || v.mount_path == std::string(drive) + "\\";
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace ovelle
