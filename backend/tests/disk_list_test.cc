/*
 * Checks list_disks against VolumesSystem, an in-memory system whose volumes a test fills in
 * before the call. The disks must keep the order of the volumes, take name and desc from the mount
 * path and sizes, and turn an empty list into an error.
 */
#include "core/scan/disk_list.h"

#include <gtest/gtest.h>
#include "empty_system.h"

namespace ovelle {
namespace {

struct VolumesSystem : testing::EmptySystem {
  std::vector<Volume> volumes;
  std::optional<std::filesystem::path> app_data_folder() override { return std::nullopt; }
  std::vector<Volume> list_volumes() override { return volumes; }
};

TEST(RetreiveDisks, OneDiskPerVolumeInTheSystemsOrderWithSizeTexts) {
  VolumesSystem system;
  // {mount path, total, free}; one device mounted twice gives two disks with equal sizes.
  system.volumes = {{"/home/", 2000000, 1500}, {"/", 999999, 1000}, {"/mnt/same/", 2000000, 1500}};
  Result<std::vector<DiskInfo>> disks = list_disks(system);
  ASSERT_TRUE(disks) << disks.error().text;
  ASSERT_EQ(disks->size(), 3u);
  EXPECT_EQ((*disks)[0].name, "/home/");
  EXPECT_EQ((*disks)[0].desc, "/home/ free 1.50 kB total 2 MB");
  // The unit is chosen before rounding: 999,999 bytes are 999.999 kB, which two decimals show as
  // 1000.00 kB, not as 1 MB.
  EXPECT_EQ((*disks)[1].desc, "/ free 1 kB total 1000.00 kB");
  EXPECT_EQ((*disks)[2].desc, "/mnt/same/ free 1.50 kB total 2 MB");
}

TEST(RetreiveDisks, NamesAreLossyUnicode) {
  VolumesSystem system;
  system.volumes = {{"/media/d\xff/", 10, 1}};
  Result<std::vector<DiskInfo>> disks = list_disks(system);
  ASSERT_TRUE(disks);
  // The byte 0xFF is never valid UTF-8, so it becomes U+FFFD.
  EXPECT_EQ((*disks)[0].name, "/media/d\xEF\xBF\xBD/");
}

TEST(RetreiveDisks, NoVolumeIsTheNoDisksError) {
  VolumesSystem system;
  Result<std::vector<DiskInfo>> disks = list_disks(system);
  ASSERT_FALSE(disks);
  EXPECT_EQ(disks.error().kind, ErrorKind::GeneralLogicalErr);
  EXPECT_EQ(disks.error().text, "No disks found while retrieving disks");
}

}  // namespace
}  // namespace ovelle
