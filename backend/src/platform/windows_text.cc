// UTF-8 and UTF-16 conversion for the Windows calls, in one pair.
#include "platform/windows_text.h"

#include <windows.h>

#include <mutex>
#include <unordered_map>

#include "core/base/utf8.h"

namespace ovelle {

namespace {

/// Names whose UTF-16 holds an unpaired surrogate, by their folder and lossy form: the lossy
/// name names no file, so the walk could not enter such a folder without it. Rare enough to keep
/// for the life of the process.
class ChangedNames {
 public:
  void remember(std::wstring key, std::wstring exact) {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.insert_or_assign(std::move(key), std::move(exact));
  }
  std::optional<std::wstring> find(const std::wstring& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = names_.find(key);
    if (it == names_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::wstring, std::wstring> names_;
};

ChangedNames& changed_names() {
  static ChangedNames names;
  return names;
}

/// A multi-string (names ended by a null, the list by an empty one) as its names.
std::vector<std::wstring> split_multi_string(const std::vector<wchar_t>& buffer) {
  std::vector<std::wstring> out;
  for (const wchar_t* p = buffer.data(); p < buffer.data() + buffer.size() && *p; p += wcslen(p) + 1)
    out.emplace_back(p);
  return out;
}

std::vector<std::wstring> mount_paths_of(const wchar_t* volume) {
  DWORD length = 0;
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  while (!GetVolumePathNamesForVolumeNameW(volume, buffer.data(), static_cast<DWORD>(buffer.size()), &length)) {
    if (GetLastError() != ERROR_MORE_DATA) return {};
    buffer.resize(length);
  }
  return split_multi_string(buffer);
}

/// Whether the volume's device can be opened for querying, without read or write access.
bool device_opens(std::wstring volume) {
  if (!volume.empty() && volume.back() == L'\\') volume.pop_back();
  HANDLE h = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

std::wstring to_wide(std::string_view utf8) {
  std::u16string u = utf8_to_utf16(utf8);
  return std::wstring(reinterpret_cast<const wchar_t*>(u.data()), u.size());
}

std::string to_utf8(std::wstring_view w) {
  return utf16_to_lossy_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
}

std::wstring long_path(std::string_view utf8_path) {
  std::wstring w = to_wide(utf8_path);
  if (w.starts_with(L"\\\\?\\") || w.starts_with(L"\\\\.\\")) return w;
  DWORD size = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (size == 0) return L"\\\\?\\" + w;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(w.c_str(), size, full.data(), nullptr);
  full.resize(size);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string listed_name(const std::wstring& dir_path, const wchar_t* name) {
  std::wstring exact(name);
  std::string utf8 = to_utf8(exact);
  std::wstring lossy = to_wide(utf8);
  if (lossy != exact) changed_names().remember(dir_path + L'\\' + lossy, std::move(exact));
  return utf8;
}

std::wstring exact_name(const std::wstring& dir_path_with_separator, std::string_view utf8_name) {
  std::wstring lossy = to_wide(utf8_name);
  if (lossy.find(L'\xFFFD') == std::wstring::npos) return lossy;
  return changed_names().find(dir_path_with_separator + lossy).value_or(lossy);
}

std::vector<Volume> windows_volumes() {
  std::vector<Volume> out;
  wchar_t volume[MAX_PATH + 1];
  HANDLE find = FindFirstVolumeW(volume, MAX_PATH + 1);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    std::vector<std::wstring> mounts = mount_paths_of(volume);
    if (mounts.empty()) continue;
    UINT type = GetDriveTypeW(volume);
    // Some implementations (Wine) know the type only by a mount path, not by the volume's name.
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) type = GetDriveTypeW(mounts[0].c_str());
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) continue;
    if (!GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) continue;
    if (!device_opens(volume)) continue;
    ULARGE_INTEGER available, total, free;
    if (!GetDiskFreeSpaceExW(mounts[0].c_str(), &available, &total, &free) || total.QuadPart == 0) continue;
    for (const std::wstring& m : mounts) out.push_back({to_utf8(m), total.QuadPart, free.QuadPart});
  } while (FindNextVolumeW(find, volume, MAX_PATH + 1));
  FindVolumeClose(find);
  return out;
}

}  // namespace ovelle
