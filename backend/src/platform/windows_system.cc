// The System on Windows: known folders, volumes and FindFirstFileExW listings.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "core/base/host_path.h"
#include "core/base/utf8.h"
#include "platform/host_system.h"
#include "platform/windows_text.h"

namespace ovelle {

namespace {

constexpr const char* kAppIdentifier = "dev.ovelle.app";

// FILETIME counts 100 ns steps from 1601-01-01 UTC; this many of them lie before 1970.
constexpr int64_t kEpochDifference = 116444736000000000;

int64_t to_ns(const FILETIME& t) {
  const uint64_t ticks = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  constexpr int64_t kMaxTicks = std::numeric_limits<int64_t>::max() / 100;
  const int64_t since_1970 = static_cast<int64_t>(ticks > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                                                       ? std::numeric_limits<int64_t>::max()
                                                       : ticks) -
                             kEpochDifference;
  if (since_1970 > kMaxTicks) return std::numeric_limits<int64_t>::max();
  return since_1970 * 100;
}

uint64_t join_halves(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

/// Symbolic links, junctions and volume mount points carry a name-surrogate tag: they name
/// another place and are never followed. Other reparse points (deduplicated or cloud files)
/// hold their data here and count as what their attributes say.
bool is_link(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(reparse_tag);
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (ok()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

/// Opens an entry for reading its attributes only: no read or write access, so a file in use
/// by another program is still seen.
HANDLE open_for_attributes(const std::wstring& path, bool follow_link) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

std::optional<EntryAttributes> attributes_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  EntryAttributes a;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
      is_link(info.dwFileAttributes, tag.ReparseTag)) {
    a.kind = EntryKind::Link;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    a.kind = EntryKind::Directory;
  }
  a.size = a.kind == EntryKind::File ? join_halves(info.nFileSizeHigh, info.nFileSizeLow) : 0;
  a.created_ns = to_ns(info.ftCreationTime);
  a.modified_ns = to_ns(info.ftLastWriteTime);
  a.device = info.dwVolumeSerialNumber;
  a.inode = join_halves(info.nFileIndexHigh, info.nFileIndexLow);
  return a;
}

/// An open directory: its whole long path and its volume's serial number. Listing goes by the
/// path (FindFirstFileExW takes no handle), so nothing of the system stays open between calls.
struct OpenDirectory {
  std::wstring path;  // "\\?\C:\Data", no trailing separator
  uint64_t serial = 0;
  uint32_t cluster = 0;  // the volume's allocation unit; 0 when it cannot be read
};

/// The allocation unit of the volume holding `path`: files take whole clusters.
uint32_t cluster_size(const std::wstring& path) {
  std::wstring volume(path.size() + 2, L'\0');
  if (!GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return 0;
  DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceW(volume.c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters)) return 0;
  return sectors_per_cluster * bytes_per_sector;
}

/// Bytes a file of `size` takes on its volume: whole clusters, except that a compressed or
/// sparse file takes what the system says it takes.
uint64_t allocated_bytes(const std::wstring& path, DWORD attributes, uint64_t size, uint32_t cluster) {
  if (attributes & (FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_SPARSE_FILE)) {
    DWORD high = 0;
    const DWORD low = GetCompressedFileSizeW(path.c_str(), &high);
    if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR) return join_halves(high, low);
  }
  if (cluster == 0) return size;
  return (size + cluster - 1) / cluster * cluster;
}

/// The directory at `path`, when it is one and, without `follow_link`, not a link. `cluster`
/// is its volume's allocation unit when the caller knows it already.
DirectoryHandle open_at(std::wstring path, bool follow_link, std::optional<uint32_t> cluster = std::nullopt) {
  FileHandle h(open_for_attributes(path, follow_link));
  if (!h.ok()) return kNoDirectory;
  std::optional<EntryAttributes> a = attributes_of(h.get());
  if (!a || (a->kind != EntryKind::Directory && !(follow_link && a->kind == EntryKind::Link))) return kNoDirectory;
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  const uint32_t unit = cluster ? *cluster : cluster_size(path);
  auto* dir = new OpenDirectory{std::move(path), a->device, unit};
  return reinterpret_cast<DirectoryHandle>(dir);
}

OpenDirectory* from_handle(DirectoryHandle handle) { return reinterpret_cast<OpenDirectory*>(handle); }

class WindowsSystem : public System {
 public:
  std::optional<std::filesystem::path> app_data_folder() override {
    // The variable first, as the known folder gives it unless it was moved for this process.
    if (const wchar_t* env = _wgetenv(L"LOCALAPPDATA"); env && std::filesystem::path(env).is_absolute())
      return std::filesystem::path(env) / kAppIdentifier;
    PWSTR folder = nullptr;
    std::optional<std::filesystem::path> out;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK)
      out = std::filesystem::path(folder) / kAppIdentifier;
    CoTaskMemFree(folder);
    return out;
  }

  std::vector<Volume> list_volumes() override { return windows_volumes(); }

  std::optional<EntryAttributes> read_attributes(const std::string& path) override {
    const std::wstring wide = long_path(path);
    FileHandle h(open_for_attributes(wide, true));
    if (!h.ok()) return std::nullopt;
    std::optional<EntryAttributes> a = attributes_of(h.get());
    if (a) a->block_size = cluster_size(wide);
    return a;
  }

  DirectoryHandle open_directory(DirectoryHandle from, std::span<const std::string_view> names,
                                 bool follow_link) override {
    if (from == kNoDirectory) {
      if (names.size() != 1) return kNoDirectory;
      return open_at(long_path(names[0]), follow_link);
    }
    if (names.empty()) return kNoDirectory;
    std::wstring path = from_handle(from)->path;
    for (std::string_view n : names) {
      path += L'\\';
      path += exact_name(path, n);
    }
    // Only the last level is checked for a link: the walk opens a directory from an ancestor it
    // listed itself, and it entered every level in between because none was a link then. It is
    // on the same volume (another is reached only through a mount point, a link).
    return open_at(std::move(path), false, from_handle(from)->cluster);
  }

  bool list_directory(DirectoryHandle handle, uint64_t, DirectoryEntries& out, const ListingFilter* filter) override {
    out.clear();
    const OpenDirectory& dir = *from_handle(handle);
    WIN32_FIND_DATAW data;
    // Basic: no 8.3 short names, which a scan never shows; large fetch: fewer round trips.
    HANDLE find = FindFirstFileExW((dir.path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root
    bool ok = true;
    do {
      const wchar_t* n = data.cFileName;
      if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
      EntryAttributes a;
      if (is_link(data.dwFileAttributes, data.dwReserved0))
        a.kind = EntryKind::Link;
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        a.kind = EntryKind::Directory;
      else
        a.size = join_halves(data.nFileSizeHigh, data.nFileSizeLow);
      if (a.kind == EntryKind::File)
        a.allocated = allocated_bytes(dir.path + L'\\' + n, data.dwFileAttributes, a.size, dir.cluster);
      a.block_size = dir.cluster;
      a.created_ns = to_ns(data.ftCreationTime);
      a.modified_ns = to_ns(data.ftLastWriteTime);
      // Another volume inside this one is reached only through a mount point, a link: every
      // entry listed here is on this directory's volume.
      a.device = dir.serial;
      std::string name = listed_name(dir.path, n);
      // The listing already holds the attributes: nothing is spared by asking earlier.
      if (filter && filter->leaves_out(name, a.kind == EntryKind::Directory)) continue;
      out.add(name, a);
    } while (FindNextFileW(find, &data));
    if (GetLastError() != ERROR_NO_MORE_FILES) ok = false;
    FindClose(find);
    return ok;
  }

  void close_directory(DirectoryHandle dir) override {
    if (dir != kNoDirectory) delete from_handle(dir);
  }
};

}  // namespace

System& host_system() {
  static WindowsSystem system;
  return system;
}

}  // namespace ovelle
