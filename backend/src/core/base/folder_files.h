// The few file calls the snapshot store makes relative to an open folder, so a link or a renamed
// folder cannot redirect them; each system has its own file of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>

#include "core/base/result.h"

namespace ovelle {

/// An open file or folder of the operating system (a descriptor on Linux).
using FileHandle = int64_t;
inline constexpr FileHandle kNoFile = -1;

// The few file calls the snapshot store makes on the entries of its folder, declared here for
// the core and defined once per system in platform/. Each works on a name directly inside an
// open folder and never follows a link at that name: a link planted in the folder must not
// redirect a save or a delete to a file elsewhere. Failures are FileSystemErrors.

/// Opens the folder `path` for work on its entries. A link to a folder is followed: the user
/// may keep the folder elsewhere; only the entries inside it are never followed.
Result<FileHandle> open_folder(const std::filesystem::path& path);

/// Creates `name` in `folder` as a new, empty regular file open for writing. Anything already
/// there under that name (a file, a folder, a link, even a dangling one) is an error.
Result<FileHandle> create_new_file(FileHandle folder, const std::filesystem::path& name);

/// Makes everything written to the open file, or the entries of the open folder, durable.
Status sync_to_disk(FileHandle handle);

/// Renames `from` to `to`, both in `folder`, in one step: a file or link at `to` is replaced
/// whole, never followed; a folder at `to` is an error and stays.
Status rename_in_folder(FileHandle folder, const std::filesystem::path& from, const std::filesystem::path& to);

/// Removes the file or link `name` in `folder` (a link itself, never what it points to): true,
/// or false when there is no entry of that name. A folder is refused and stays.
Result<bool> remove_in_folder(FileHandle folder, const std::filesystem::path& name);

void close_handle(FileHandle handle);

/// A handle closed when it goes out of scope.
class OwnedHandle {
 public:
  explicit OwnedHandle(FileHandle h = kNoFile) : handle_(h) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNoFile)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, kNoFile));
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }

  FileHandle get() const { return handle_; }
  void reset(FileHandle h = kNoFile) {
    if (handle_ != kNoFile) close_handle(handle_);
    handle_ = h;
  }

 private:
  FileHandle handle_;
};

}  // namespace ovelle
