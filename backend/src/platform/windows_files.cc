// The snapshot store's file calls on Windows. Names are joined to the folder's own final path,
// read from its open handle, so the folder cannot be swapped for another while it is open (an
// open folder cannot be renamed or removed); FILE_FLAG_OPEN_REPARSE_POINT and CREATE_NEW keep a
// link at a name from being followed.
#include <windows.h>

#include <system_error>

#include "core/base/folder_files.h"

namespace ovelle {

namespace {

struct OpenEntry {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring folder_path;  // for a folder: its final long path, which names are joined to
};

CommandError last_error(DWORD code = GetLastError()) {
  return CommandError::file_system(std::error_code(static_cast<int>(code), std::system_category()));
}

OpenEntry* entry(FileHandle h) { return reinterpret_cast<OpenEntry*>(h); }

FileHandle to_handle(OpenEntry* e) { return reinterpret_cast<FileHandle>(e); }

std::wstring in_folder(FileHandle folder, const std::filesystem::path& name) {
  return entry(folder)->folder_path + L'\\' + name.native();
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

Result<FileHandle> open_folder(const std::filesystem::path& path) {
  // The folder by its path as given (the data folder is never near the length limit); names in
  // it are then joined to its final path, which has the long form.
  HANDLE h = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DWORD code = GetLastError() ? GetLastError() : ERROR_DIRECTORY;
    CloseHandle(h);
    return last_error(code);
  }
  std::wstring final_path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()), 0);
    if (n == 0) {
      DWORD code = GetLastError();
      CloseHandle(h);
      return last_error(code);
    }
    if (n < final_path.size()) {
      final_path.resize(n);
      break;
    }
    final_path.resize(n + 1);
  }
  while (!final_path.empty() && final_path.back() == L'\\') final_path.pop_back();
  return to_handle(new OpenEntry{h, std::move(final_path)});
}

Result<FileHandle> create_new_file(FileHandle folder, const std::filesystem::path& name) {
  // CREATE_NEW fails on any existing entry, a link included, so the file is always the one
  // just made. Others may open it too: SQLite writes it by its name.
  HANDLE h = CreateFileW(in_folder(folder, name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  return to_handle(new OpenEntry{h, {}});
}

Status sync_to_disk(FileHandle handle) {
  // A folder's entries need no flush of their own: the renames that change them are written
  // through (below), and NTFS journals its metadata.
  if (!entry(handle)->folder_path.empty()) return success();
  if (!FlushFileBuffers(entry(handle)->handle)) return last_error();
  return success();
}

Status rename_in_folder(FileHandle folder, const std::filesystem::path& from, const std::filesystem::path& to) {
  // MoveFileEx replaces a file or link at `to` itself, never what a link points to, and refuses
  // to replace a folder. WRITE_THROUGH: it returns once the rename is on the disk.
  if (!MoveFileExW(in_folder(folder, from).c_str(), in_folder(folder, to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return last_error();
  return success();
}

Result<bool> remove_in_folder(FileHandle folder, const std::filesystem::path& name) {
  const std::wstring path = in_folder(folder, name);
  if (DeleteFileW(path.c_str())) return true;
  DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
  // A link to a folder is itself a folder entry: RemoveDirectoryW removes the link, not the
  // folder it names. A real folder is refused.
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (RemoveDirectoryW(path.c_str())) return true;
    code = GetLastError();
  }
  return last_error(code);
}

void close_handle(FileHandle handle) {
  OpenEntry* e = entry(handle);
  CloseHandle(e->handle);
  delete e;
}

}  // namespace ovelle
