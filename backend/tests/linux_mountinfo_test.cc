/*
 * Checks the reading of Linux mountinfo text and the choice of file systems that count as local
 * disks. The text is given as literals, so the tests do not depend on the mounts of the machine.
 */
#include "platform/linux_mountinfo.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

// The number of optional fields such as "shared:5 master:2" varies, so the type has to be found
// from the lone dash, not from a fixed column. "\040" is an octal escape for a space. Six lines
// give five entries, as the garbage line is dropped; the last line counts without a newline.
TEST(Mountinfo, MountPointsAndTypesInOrderWithEscapesUndone) {
  const char* text =
      "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
      "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "40 27 8:17 / /media/USB\\040Stick rw shared:5 master:2 - vfat /dev/sdb1 rw\n"
      "41 27 0:44 /@home /home rw - btrfs /dev/sda2 rw\n"
      "garbage line\n"
      "42 27 0:45 / /srv rw,relatime - nfs4 server:/export rw";
  std::vector<MountEntry> mounts = parse_mountinfo(text);
  ASSERT_EQ(mounts.size(), 5u);
  EXPECT_EQ(mounts[0].mount_point, "/proc");
  EXPECT_EQ(mounts[1].mount_point, "/");
  EXPECT_EQ(mounts[1].fs_type, "ext4");
  EXPECT_EQ(mounts[2].mount_point, "/media/USB Stick");
  EXPECT_EQ(mounts[2].fs_type, "vfat");
  EXPECT_EQ(mounts[3].mount_point, "/home");
  EXPECT_EQ(mounts[3].fs_type, "btrfs");
  EXPECT_EQ(mounts[4].fs_type, "nfs4");
}

TEST(Mountinfo, DeviceNumbersAndSourcesForMountPoints) {
  const char* text =
      "40 27 8:17 / /media/USB\\040Stick rw shared:5 master:2 - vfat /dev/sdb1 rw\n"
      "41 27 259:65536 /@home /home rw - btrfs /dev/disk\\040two rw\n"
      "42 27 0:45 / /srv rw,relatime - nfs4 server:/export rw";
  struct Want {
    uint32_t major, minor;
    const char* source;
  };
  const Want want[] = {{8, 17, "/dev/sdb1"}, {259, 65536, "/dev/disk two"}, {0, 45, "server:/export"}};
  std::vector<MountEntry> mounts = parse_mountinfo(text);
  ASSERT_EQ(mounts.size(), std::size(want));
  for (size_t i = 0; i < mounts.size(); ++i) {
    EXPECT_EQ(mounts[i].major, want[i].major) << i;
    EXPECT_EQ(mounts[i].minor, want[i].minor) << i;
    EXPECT_EQ(mounts[i].source, want[i].source) << i;
  }
}

// The type is judged by its whole name: fuseblk is a disk, fuse.sshfs is not. Optical and image
// formats such as iso9660 and squashfs are refused too.
TEST(Mountinfo, OnlyLocalDiskFileSystemsAreDisks) {
  for (const char* t : {"ext4", "xfs", "btrfs", "vfat", "exfat", "ntfs3", "fuseblk", "zfs"})
    EXPECT_TRUE(is_local_disk_fs(t)) << t;
  for (const char* t : {"proc", "tmpfs", "overlay", "nfs4", "cifs", "iso9660", "udf", "squashfs", "fuse.sshfs"})
    EXPECT_FALSE(is_local_disk_fs(t)) << t;
}

}  // namespace
}  // namespace ovelle
