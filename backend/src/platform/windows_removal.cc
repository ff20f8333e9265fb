// The Recycle Bin through the shell, a delete that never follows a link, and opening a file with
// its default application, on Windows.
#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_removal.h"
#include "platform/windows_recycle_bin.h"
#include "platform/windows_text.h"

namespace ovelle {

namespace {

std::string system_text(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

/// Removes `path` (long form) and, for a folder, everything below it. A junction or a symbolic
/// link (a reparse point) is removed itself and never entered.
void remove_below(const std::wstring& path, const std::string& shown, DeleteLeftovers& left) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) left.add(shown, system_text(code));
    return;
  }
  const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
  if (folder && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        remove_below(path + L"\\" + name, shown + "\\" + to_utf8(name), left);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
  }
  const BOOL removed = folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  if (removed) return;
  const DWORD code = GetLastError();
  // A folder that keeps entries which could not go is not reported again: they are.
  if (code != ERROR_DIR_NOT_EMPTY && code != ERROR_FILE_NOT_FOUND) left.add(shown, system_text(code));
}

class WindowsRemoval : public EntryRemoval {
 public:
  Status move_to_trash(const std::string& path) override {
    // The shell takes a list ended by an empty name; long paths are not accepted here.
    std::wstring from = to_wide(path);
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // FOF_ALLOWUNDO recycles. FOF_WANTNUKEWARNING: where the Recycle Bin cannot take the entry
    // (a network share, a full bin) the shell asks before deleting it for good, instead of doing
    // so silently.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_WANTNUKEWARNING;
    const int result = SHFileOperationW(&operation);
    if (result != 0)
      return CommandError{ErrorKind::FileSystemError,
                          "The Recycle Bin did not take " + path + " (shell error " + std::to_string(result) + ")"};
    if (operation.fAnyOperationsAborted)
      return CommandError::general("Moving " + path + " to the Recycle Bin was cancelled");
    return success();
  }

  Status restore_from_trash(const std::string& path) override {
    std::optional<std::wstring> bin = recycle_bin_folder(path);
    if (!bin) return CommandError::general("The Recycle Bin holds nothing that was at " + path);
    return restore_from_recycle_bin(*bin, path);
  }

  Status open_with_default_app(const std::string& path) override {
    // The shell's own call with the file as its object, never a command line to parse.
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", to_wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return success();
    return CommandError::general("Failed to open " + path + ": " +
                                 (result == SE_ERR_NOASSOC ? std::string("no application opens it")
                                                           : "shell error " + std::to_string(result)));
  }

  DeleteLeftovers delete_tree(const std::string& path) override {
    DeleteLeftovers left;
    remove_below(long_path(path), path, left);
    return left;
  }
};

}  // namespace

EntryRemoval& host_removal() {
  static WindowsRemoval removal;
  return removal;
}

}  // namespace ovelle
