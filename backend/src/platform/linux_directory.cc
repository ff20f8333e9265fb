// Listing one directory on Linux with getdents64 and statx, relative to an open handle.
#include "platform/linux_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace ovelle {

namespace {

// Only what a scan records: asking for less lets network and FUSE file systems answer from
// what they already hold.
constexpr unsigned kStatxMask =
    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME | STATX_INO | STATX_NLINK | STATX_BLOCKS;

// Older headers lack it; the kernel has set it in stx_attributes since 5.8.
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

// DONT_SYNC: cached attributes are good enough and never wait on a remote server.
// NO_AUTOMOUNT: walking past an automount point must not mount it.
constexpr int kStatxFlags = AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT;

int64_t to_ns(const struct statx_timestamp& t) {
  constexpr int64_t kNanos = 1'000'000'000;
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / kNanos - 1;
  if (t.tv_sec > kMaxSeconds) return std::numeric_limits<int64_t>::max();
  if (t.tv_sec < -kMaxSeconds) return std::numeric_limits<int64_t>::min();
  return t.tv_sec * kNanos + t.tv_nsec;
}

EntryAttributes to_attributes(const struct statx& st) {
  EntryAttributes a;
  if (S_ISLNK(st.stx_mode))
    a.kind = EntryKind::Link;
  else if (S_ISDIR(st.stx_mode))
    a.kind = EntryKind::Directory;
  else
    a.kind = EntryKind::File;
  a.size = st.stx_size;
  a.created_ns = to_ns((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
  a.modified_ns = to_ns(st.stx_mtime);
  a.device = (static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  a.inode = st.stx_ino;
  if ((st.stx_mask & STATX_NLINK) && st.stx_nlink > 1) a.links = st.stx_nlink;
  // stx_blocks counts 512-byte units whatever the file system's block size.
  if (st.stx_mask & STATX_BLOCKS) a.allocated = st.stx_blocks * 512;
  a.block_size = st.stx_blksize;
  a.mount_root = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  return a;
}

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}


// Room for the longest record getdents64 writes: its header and a name of NAME_MAX bytes,
// rounded up to 8.
constexpr size_t kLongestRecord = (offsetof(struct dirent64, d_name) + 256 + 7) & ~size_t{7};

// Whether a listing of this file system that left room in the buffer reached the end. ext2/3/4
// and tmpfs fill the buffer until it is full or the directory ends, so the last getdents64,
// which answers nothing, can be spared: one system call of every seven in a scan. Others (FUSE,
// network file systems) may answer a part at a time, so they are read until they answer empty.
bool listing_fills_buffer(int dir, uint64_t device) {
  // Few devices in a walk: a short list per walker thread, asked once per device.
  thread_local std::vector<std::pair<uint64_t, bool>> known;
  for (const auto& [d, fills] : known)
    if (d == device) return fills;
  struct statfs fs;
  const bool fills = fstatfs(dir, &fs) == 0 && (fs.f_type == EXT4_SUPER_MAGIC || fs.f_type == TMPFS_MAGIC);
  if (known.size() < 64) known.emplace_back(device, fills);
  return fills;
}

}  // namespace

std::optional<EntryAttributes> linux_read_attributes(const std::string& path) {
  struct statx st;
  if (statx(AT_FDCWD, path.c_str(), kStatxFlags, kStatxMask, &st) != 0) return std::nullopt;
  return to_attributes(st);
}

DirectoryHandle linux_open_directory(DirectoryHandle from, std::span<const std::string_view> names, bool follow_link) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  std::string name;
  if (from == kNoDirectory) {
    if (names.size() != 1) return kNoDirectory;
    name.assign(names[0]);
    int fd = open(name.c_str(), kFlags | (follow_link ? 0 : O_NOFOLLOW));
    return fd < 0 ? kNoDirectory : fd;
  }
  int fd = static_cast<int>(from);
  bool owned = false;
  for (std::string_view n : names) {
    name.assign(n);
    int next = openat(fd, name.c_str(), kFlags | O_NOFOLLOW);
    if (owned) close(fd);
    if (next < 0) return kNoDirectory;
    fd = next;
    owned = true;
  }
  return owned ? fd : kNoDirectory;
}

void linux_close_directory(DirectoryHandle dir) {
  if (dir != kNoDirectory) close(static_cast<int>(dir));
}

bool linux_list_directory(DirectoryHandle handle, uint64_t device, DirectoryEntries& out, const ListingFilter* filter) {
  out.clear();
  const int dir = static_cast<int>(handle);
  alignas(struct dirent64) char buffer[64 * 1024];
  for (;;) {
    ssize_t n = getdents64(dir, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t pos = 0; pos < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer + pos);
      pos += d->d_reclen;
      if (is_dot_or_dot_dot(d->d_name)) continue;
      // The kind from the listing spares an excluded entry its statx; a file system that does not
      // give it is asked after.
      const bool kind_known = d->d_type != DT_UNKNOWN;
      if (filter && kind_known && filter->leaves_out(d->d_name, d->d_type == DT_DIR)) continue;
      // A link is never followed or recorded, so its attributes are not needed.
      if (d->d_type == DT_LNK) {
        out.add(d->d_name, EntryAttributes{.kind = EntryKind::Link});
        continue;
      }
      struct statx st;
      if (statx(dir, d->d_name, AT_SYMLINK_NOFOLLOW | kStatxFlags, kStatxMask, &st) != 0) continue;
      if (filter && !kind_known && filter->leaves_out(d->d_name, S_ISDIR(st.stx_mode))) continue;
      out.add(d->d_name, to_attributes(st));
    }
    if (static_cast<size_t>(n) + kLongestRecord <= sizeof buffer && listing_fills_buffer(dir, device))
      return true;
  }
}

}  // namespace ovelle
