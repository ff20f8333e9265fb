// The Windows delete on real files: a folder emptied and removed, a read-only file reported
// with the rest still gone, and a restore that sends the person to the Recycle Bin. The Recycle
// Bin itself is not exercised here: under Wine it is the Linux user's own trash.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/host_path.h"
#include "platform/host_removal.h"
#include "test_support.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;

TEST(WindowsRemoval, DeletesAFolderWholeAndReportsWhatStays) {
  testing::TempDir tmp;
  testing::write_file(tmp / "box" / "a.txt", "a");
  testing::write_file(tmp / "box" / "inner" / "b.txt", "b");
  testing::write_file(tmp / "box" / "inner" / "locked.txt", "l");
  ASSERT_TRUE(SetFileAttributesW((tmp / "box" / "inner" / "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  DeleteLeftovers left = host_removal().delete_tree(native_text(tmp / "box"));
  ASSERT_EQ(left.count, 1u);
  EXPECT_NE(left.kept[0].first.find("locked.txt"), std::string::npos) << left.kept[0].first;
  EXPECT_TRUE(fs::exists(tmp / "box" / "inner" / "locked.txt"));
  EXPECT_FALSE(fs::exists(tmp / "box" / "a.txt"));
  EXPECT_FALSE(fs::exists(tmp / "box" / "inner" / "b.txt"));

  SetFileAttributesW((tmp / "box" / "inner" / "locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(host_removal().delete_tree(native_text(tmp / "box")).empty());
  EXPECT_FALSE(fs::exists(tmp / "box"));
  // Already gone: nothing to report.
  EXPECT_TRUE(host_removal().delete_tree(native_text(tmp / "box")).empty());
}

TEST(WindowsRemoval, RestoreSendsThePersonToTheRecycleBin) {
  Status restored = host_removal().restore_from_trash("C:\\nowhere\\x.txt");
  ASSERT_FALSE(restored);
  EXPECT_NE(restored.error().text.find("Recycle Bin"), std::string::npos);
}

}  // namespace
}  // namespace ovelle
