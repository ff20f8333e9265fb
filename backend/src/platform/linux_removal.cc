// The freedesktop.org trash through GIO, restoring from it, a delete that never follows a link,
// and opening a file with its default application, on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_removal.h"
#include "platform/linux_gio.h"

namespace ovelle {

namespace {

std::string parent_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

CommandError errno_error(const std::string& what) {
  return {ErrorKind::FileSystemError, what + ": " + std::strerror(errno)};
}

/// "%2F"-style escapes of a trash info record's Path undone.
std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

/// The top folder of the file system that holds `path` (or its nearest existing folder): where
/// a trash of that disk other than the user's own lives.
std::string mount_top(std::string path) {
  struct stat st;
  while (::lstat(path.c_str(), &st) != 0 && path != "/") path = parent_of(path);
  const dev_t dev = st.st_dev;
  while (path != "/") {
    const std::string up = parent_of(path);
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != dev) break;
    path = up;
  }
  return path;
}

/// The trash folders an entry from `path` may have gone to: the user's own, then those of the
/// disk that holds it.
std::vector<std::string> trash_folders(const GioCalls& gio, const std::string& path) {
  std::vector<std::string> folders{std::string(gio.get_user_data_dir()) + "/Trash"};
  std::string top = mount_top(parent_of(path));
  if (top == "/") top.clear();
  const std::string uid = std::to_string(::getuid());
  folders.push_back(top + "/.Trash/" + uid);
  folders.push_back(top + "/.Trash-" + uid);
  return folders;
}

struct TrashedItem {
  std::string info_file;
  std::string trashed_file;
  std::string deleted_at;  // the record's DeletionDate: ISO text sorts as time
};

/// The newest entry of the trash folder `trash` that came from `path`.
std::optional<TrashedItem> find_trashed(const std::string& trash, const std::string& path) {
  const std::string info_dir = trash + "/info";
  DIR* dir = ::opendir(info_dir.c_str());
  if (!dir) return std::nullopt;
  // A trashed name is the original one, or it with a number added after its first part
  // ("notes.txt", "notes.2.txt"): records of other names need not be read.
  const std::string base = base_of(path);
  const size_t dot = base.find('.', 1);
  const std::string prefix = base.substr(0, dot);
  const std::string top = mount_top(parent_of(path));
  std::optional<TrashedItem> best;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    constexpr std::string_view kSuffix = ".trashinfo";
    if (!name.starts_with(prefix) || !name.ends_with(kSuffix)) continue;
    std::ifstream in(info_dir + "/" + name);
    std::string line, original, deleted_at;
    while (std::getline(in, line)) {
      if (line.starts_with("Path=")) original = unescape(line.substr(5));
      if (line.starts_with("DeletionDate=")) deleted_at = line.substr(13);
    }
    // A disk's own trash records paths from its top folder.
    if (!original.starts_with("/")) original = (top == "/" ? "" : top) + "/" + original;
    if (original != path) continue;
    const std::string trashed = trash + "/files/" + name.substr(0, name.size() - kSuffix.size());
    struct stat st;
    if (::lstat(trashed.c_str(), &st) != 0) continue;
    if (!best || deleted_at >= best->deleted_at) best = TrashedItem{info_dir + "/" + name, trashed, deleted_at};
  }
  ::closedir(dir);
  return best;
}

/// Moves `from` to `to` unless something stands at `to`: never replaces what is there.
Status move_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return success();
  if (errno == EEXIST) return CommandError::general("Something now stands at " + to + "; it was left as it is");
  if (errno != EINVAL && errno != ENOSYS) return errno_error("Could not move it back to " + to);
  // A file system without the no-replace rename: look first, then move.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return CommandError::general("Something now stands at " + to + "; it was left as it is");
  if (::rename(from.c_str(), to.c_str()) != 0) return errno_error("Could not move it back to " + to);
  return success();
}

/// Removes `name` in the open folder `dir` (full path `path`) and everything below it.
void remove_below(int dir, const std::string& name, const std::string& path, DeleteLeftovers& left) {
  // Without AT_REMOVEDIR a folder is refused and a link is removed itself, never its target.
  if (::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT) return;
  // A folder is refused (EISDIR), or EACCES comes first where its own folder is read-only:
  // its contents may still go, so look at what it is.
  const int unlink_error = errno;
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
    left.add(path, std::strerror(unlink_error));
    return;
  }
  // O_NOFOLLOW: were the folder swapped for a link meanwhile, it is not entered.
  const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) {
    left.add(path, std::strerror(errno));
    return;
  }
  DIR* listing = ::fdopendir(sub);
  if (!listing) {
    left.add(path, std::strerror(errno));
    ::close(sub);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(listing)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  for (const std::string& n : names) remove_below(::dirfd(listing), n, path + "/" + n, left);
  ::closedir(listing);
  // A folder that keeps entries which could not go is not reported again: they are.
  if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST)
    left.add(path, std::strerror(errno));
}

class LinuxRemoval : public EntryRemoval {
 public:
  Status move_to_trash(const std::string& path) override {
    std::string why;
    const GioCalls* gio = gio_calls(&why);
    if (!gio) return CommandError{ErrorKind::FileSystemError, "The desktop's trash cannot be reached: " + why};
    GFile* file = gio->file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool moved = gio->file_trash(file, nullptr, &error);
    gio->object_unref(file);
    if (moved) return success();
    CommandError e{ErrorKind::FileSystemError, error ? error->message : "The trash refused it"};
    if (error) gio->error_free(error);
    return e;
  }

  Status restore_from_trash(const std::string& path) override {
    std::string why;
    const GioCalls* gio = gio_calls(&why);
    if (!gio) return CommandError::general("The desktop's trash cannot be reached: " + why);
    std::optional<TrashedItem> item;
    for (const std::string& trash : trash_folders(*gio, path)) {
      std::optional<TrashedItem> found = find_trashed(trash, path);
      if (found && (!item || found->deleted_at >= item->deleted_at)) item = found;
    }
    if (!item) return CommandError::general("The trash holds nothing that was at " + path);
    struct stat st;
    const std::string parent = parent_of(path);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return CommandError::general("The folder " + parent + " it was in is gone");
    Status moved = move_without_replacing(item->trashed_file, path);
    if (!moved) return moved;
    ::unlink(item->info_file.c_str());
    return success();
  }

  Status open_with_default_app(const std::string& path) override {
    std::string why;
    const GioCalls* gio = gio_calls(&why);
    if (!gio) return CommandError::general("Failed to open " + path + ": " + why);
    gchar* uri = gio->filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return CommandError::general("Failed to open " + path + ": not a local path");
    GError* error = nullptr;
    const bool opened = gio->app_info_launch_default_for_uri(uri, nullptr, &error);
    gio->free(uri);
    if (opened) return success();
    CommandError e = CommandError::general("Failed to open " + path + ": " +
                                           (error ? error->message : "no application opens it"));
    if (error) gio->error_free(error);
    return e;
  }

  DeleteLeftovers delete_tree(const std::string& path) override {
    DeleteLeftovers left;
    const int parent = ::open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
      left.add(path, std::strerror(errno));
      return left;
    }
    remove_below(parent, base_of(path), path, left);
    ::close(parent);
    return left;
  }
};

}  // namespace

EntryRemoval& host_removal() {
  static LinuxRemoval removal;
  return removal;
}

}  // namespace ovelle
