// Paths as this system spells them: the separator, joining, and the conversion between native paths
// and UTF-8 text.
#include "core/base/host_path.h"

#include "core/base/utf8.h"

namespace ovelle {

namespace {

bool is_windows_separator(char c) { return c == '\\' || c == '/'; }

/// Length of "server\\share" at the start of `rest`, or of what there is of it.
size_t server_and_share_length(std::string_view rest) {
  size_t i = 0;
  for (int part = 0; part < 2; ++part) {
    if (part == 1) {
      if (i >= rest.size()) return i;
      ++i;  // the separator between server and share
    }
    while (i < rest.size() && !is_windows_separator(rest[i])) ++i;
  }
  return i;
}

bool starts_with_drive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

}  // namespace

size_t windows_root_prefix_length(std::string_view path) {
  if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
    std::string_view rest = path.substr(4);
    if (rest.size() >= 4 && (rest.substr(0, 3) == "UNC" || rest.substr(0, 3) == "unc") && is_windows_separator(rest[3]))
      return 8 + server_and_share_length(rest.substr(4));
    if (starts_with_drive(rest)) return 6;
    // A device or volume name such as "Volume{...}": the first component is the prefix.
    size_t end = 0;
    while (end < rest.size() && !is_windows_separator(rest[end])) ++end;
    return 4 + end;
  }
  if (path.size() >= 2 && is_windows_separator(path[0]) && is_windows_separator(path[1]))
    return 2 + server_and_share_length(path.substr(2));
  return starts_with_drive(path) ? 2 : 0;
}

std::string native_text(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring& w = path.native();
  return utf16_to_lossy_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
#else
  return path.native();
#endif
}

std::filesystem::path path_from_text(std::string_view text) {
#ifdef _WIN32
  std::u16string w = utf8_to_utf16(text);
  return std::filesystem::path(std::wstring(reinterpret_cast<const wchar_t*>(w.data()), w.size()));
#else
  return std::filesystem::path(std::string(text));
#endif
}

}  // namespace ovelle
