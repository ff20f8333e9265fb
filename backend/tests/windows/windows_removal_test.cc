// The Windows delete on real files: a folder emptied and removed, a read-only file reported
// with the rest still gone; and a restore from a Recycle Bin folder laid out as the shell lays it
// out. Recycling itself is not exercised here: under Wine the bin is the Linux user's own trash.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/base/host_path.h"
#include "platform/host_removal.h"
#include "platform/windows_recycle_bin.h"
#include "platform/windows_text.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;

TEST(WindowsRemoval, DeletesAFolderWholeAndReportsWhatStays) {
  testing::TempDir tmp;
  testing::write_file(tmp / "box" / "a.txt", "a");
  testing::write_file(tmp / "box" / "inner" / "b.txt", "b");
  testing::write_file(tmp / "box" / "inner" / "locked.txt", "l");
  // Windows refuses to delete a file marked read-only, which gives one sure failure in the middle
  // of the tree.
  ASSERT_TRUE(SetFileAttributesW((tmp / "box" / "inner" / "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  DeleteLeftovers left = host_removal().delete_tree(native_text(tmp / "box"));
  // Only the file that could not be deleted is counted. The folders inner and box stay as well,
  // because they still hold it, but they are not reported.
  ASSERT_EQ(left.count, 1u);
  EXPECT_NE(left.kept[0].first.find("locked.txt"), std::string::npos) << left.kept[0].first;
  EXPECT_TRUE(fs::exists(tmp / "box" / "inner" / "locked.txt"));
  EXPECT_FALSE(fs::exists(tmp / "box" / "a.txt"));
  EXPECT_FALSE(fs::exists(tmp / "box" / "inner" / "b.txt"));

  // With the mark cleared, a second delete over the half-emptied tree must finish the job.
  SetFileAttributesW((tmp / "box" / "inner" / "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(host_removal().delete_tree(native_text(tmp / "box")).empty());
  EXPECT_FALSE(fs::exists(tmp / "box"));
  // Already gone: nothing to report.
  EXPECT_TRUE(host_removal().delete_tree(native_text(tmp / "box")).empty());
}

std::string contents(const fs::path& path) {
  // Binary mode keeps Windows from translating line ends, so the bytes compare as written.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// An `$I` record as the shell writes it: version 2 with a counted path, or version 1.
std::string record_bytes(const std::wstring& path, int64_t deleted_at, int64_t version = 2) {
  // The head is 24 bytes: the version at 0, eight bytes left at zero, and the deletion time at 16.
  // Version 2 adds a 4-byte character count that includes the terminator, then the text; version 1
  // has a fixed field of 260 characters. A 23-character path gives 24 + 4 + 48 = 76 bytes in
  // version 2 and 24 + 520 = 544 in version 1.
  std::string bytes(24, '\0');
  std::memcpy(bytes.data(), &version, 8);
  std::memcpy(bytes.data() + 16, &deleted_at, 8);
  std::wstring text = path;
  if (version == 2) {
    const uint32_t chars = static_cast<uint32_t>(path.size() + 1);
    bytes.append(reinterpret_cast<const char*>(&chars), 4);
  } else {
    text.resize(260, L'\0');
  }
  text.push_back(L'\0');
  bytes.append(reinterpret_cast<const char*>(text.c_str()), (version == 2 ? path.size() + 1 : 260) * 2);
  return bytes;
}

TEST(WindowsRecycleBin, ReadsBothRecordVersionsAndRefusesDamagedOnes) {
  const std::wstring path = L"C:\\Users\\ann\\report.pdf";
  std::optional<RecycleRecord> v2 = read_recycle_record(record_bytes(path, 42));
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->original_path, path);
  EXPECT_EQ(v2->deleted_at, 42);
  std::optional<RecycleRecord> v1 = read_recycle_record(record_bytes(path, 7, 1));
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->original_path, path);

  // The count at offset 24 now claims far more characters than the record holds, so a reader that
  // trusted it would run past the end.
  std::string too_long = record_bytes(path, 1);
  const uint32_t huge = 0x7fffffff;
  std::memcpy(too_long.data() + 24, &huge, 4);
  std::string unknown = record_bytes(path, 1);
  unknown[0] = 3;
  // The damaged records are an empty one, one cut at 30 bytes so that a single character follows
  // the count, the false count, an unknown version 3, a version 1 record cut inside its fixed
  // field, and one whose path is empty.
  for (const std::string& damaged : {std::string(), record_bytes(path, 1).substr(0, 30), too_long, unknown,
                                     record_bytes(path, 1, 1).substr(0, 200), record_bytes(L"", 1)})
    EXPECT_FALSE(read_recycle_record(damaged)) << damaged.size();
}

TEST(WindowsRecycleBin, RestoresTheNewestEntryFromAPathAndNeverOverwrites) {
  testing::TempDir tmp;
  const fs::path bin = tmp / "bin";
  const fs::path home = tmp / "home";
  fs::create_directories(bin);
  fs::create_directories(home);
  const std::string target = native_text(home / "notes.txt");
  auto recycle = [&](const std::string& id, const std::string& text, int64_t when, const std::wstring& from) {
    testing::write_file(bin / ("$R" + id + ".txt"), text);
    testing::write_file(bin / ("$I" + id + ".txt"), record_bytes(from, when));
  };
  // Two entries share the target, and the one from time 200 must win. The entry from 300 is newer
  // still but came from another path, so the choice has to be made among matches only.
  recycle("OLD001", "old", 100, to_wide(target));
  recycle("NEW002", "new", 200, to_wide(target));
  recycle("OTHER3", "other", 300, to_wide(native_text(home / "other.txt")));

  testing::write_file(home / "notes.txt", "standing");
  Status refused = restore_from_recycle_bin(bin.wstring(), target);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text.find("Something now stands at"), std::string::npos) << refused.error().text;
  EXPECT_EQ(contents(home / "notes.txt"), "standing");
  fs::remove(home / "notes.txt");

  // Paths on Windows match whatever their case.
  std::string upper = target;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(restore_from_recycle_bin(bin.wstring(), upper));
  EXPECT_EQ(contents(home / "notes.txt"), "new");
  // A restore uses up both halves of its pair, and the older entry for the same path stays in the
  // bin.
  EXPECT_FALSE(fs::exists(bin / "$RNEW002.txt"));
  EXPECT_FALSE(fs::exists(bin / "$INEW002.txt"));
  EXPECT_TRUE(fs::exists(bin / "$ROLD001.txt"));

  // The file name matches an entry but the folder does not, so the whole path is what counts.
  Status gone_folder = restore_from_recycle_bin(bin.wstring(), native_text(tmp / "gone" / "other.txt"));
  ASSERT_FALSE(gone_folder);
  EXPECT_NE(gone_folder.error().text.find("holds nothing"), std::string::npos) << gone_folder.error().text;
  // Now the entry does match, but its folder no longer exists. The restore must refuse with a
  // different message and leave the content in the bin.
  fs::remove_all(home);
  Status no_folder = restore_from_recycle_bin(bin.wstring(), native_text(home / "other.txt"));
  ASSERT_FALSE(no_folder);
  EXPECT_NE(no_folder.error().text.find("it was in is gone"), std::string::npos) << no_folder.error().text;
  EXPECT_TRUE(fs::exists(bin / "$ROTHER3.txt"));
}

TEST(WindowsRemoval, RestoreOfWhatTheBinDoesNotHoldSaysSo) {
  Status restored = host_removal().restore_from_trash("C:\\nowhere\\x.txt");
  ASSERT_FALSE(restored);
  EXPECT_NE(restored.error().text.find("Recycle Bin"), std::string::npos);
}

}  // namespace
}  // namespace ovelle
