// Paths as this system spells them: the separator, joining, and the conversion between native paths
// and UTF-8 text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ovelle {

/// The separator that joins path components on the system this program was built for. Ids are
/// hashes of path text, so a path must be joined the way the page and the user type it there.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

/// True for a character that ends a path component here. Windows takes "/" as well; on Linux a
/// "\\" is an ordinary character of a name.
constexpr bool is_path_separator(char c) { return c == kPathSeparator || (kPathSeparator == '\\' && c == '/'); }

/// Length of the part of a Windows path before its first component: "C:", "\\\\server\\share",
/// "\\\\?\\C:", "\\\\?\\UNC\\server\\share"; 0 when there is none.
size_t windows_root_prefix_length(std::string_view path);

/// The same for the paths of this system: 0 on Linux, where every path's components begin
/// after its slashes.
inline size_t root_prefix_length(std::string_view path) {
  return kPathSeparator == '\\' ? windows_root_prefix_length(path) : 0;
}

/// The narrow text of `path` that this program shows, hashes and hands to SQLite: its bytes as
/// they are on Linux, UTF-8 on Windows (unpaired surrogates become U+FFFD).
std::string native_text(const std::filesystem::path& path);

/// The path of a narrow text as native_text writes it.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace ovelle
