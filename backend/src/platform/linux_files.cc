// The snapshot store's file calls on Linux: every name is resolved relative to the folder's
// descriptor, and O_NOFOLLOW / AT_SYMLINK_NOFOLLOW keep a link at that name from being followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/base/folder_files.h"

namespace ovelle {

namespace {

CommandError last_error() { return CommandError::file_system(std::error_code(errno, std::generic_category())); }

int fd(FileHandle h) { return static_cast<int>(h); }

}  // namespace

Result<FileHandle> open_folder(const std::filesystem::path& path) {
  int d = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return last_error();
  return static_cast<FileHandle>(d);
}

Result<FileHandle> create_new_file(FileHandle folder, const std::filesystem::path& name) {
  // O_EXCL with O_CREAT fails on any existing entry, a dangling link included, so the file
  // opened is always the one just made.
  int f = ::openat(fd(folder), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (f < 0) return last_error();
  return static_cast<FileHandle>(f);
}

Status sync_to_disk(FileHandle handle) {
  // EINVAL: a file system that cannot sync this kind of file (some cannot sync a folder) has
  // nothing more to make durable; a published snapshot must not be answered as a failure.
  if (::fsync(fd(handle)) != 0 && errno != EINVAL) return last_error();
  return success();
}

Status rename_in_folder(FileHandle folder, const std::filesystem::path& from, const std::filesystem::path& to) {
  // rename() never follows a link at either name: a link at `to` is itself replaced.
  if (::renameat(fd(folder), from.c_str(), fd(folder), to.c_str()) != 0) return last_error();
  return success();
}

Result<bool> remove_in_folder(FileHandle folder, const std::filesystem::path& name) {
  // Without AT_REMOVEDIR a folder is refused (EISDIR), and a link is removed, not its target.
  if (::unlinkat(fd(folder), name.c_str(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  return last_error();
}

void close_handle(FileHandle handle) { ::close(fd(handle)); }

}  // namespace ovelle
