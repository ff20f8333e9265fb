// UTF-8 and UTF-16 conversion for the Windows calls, in one pair.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/system.h"

namespace ovelle {

/// UTF-8 as the UTF-16 of the system's wide calls.
std::wstring to_wide(std::string_view utf8);

/// UTF-16 from the system as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view utf16);

/// The absolute long form of a UTF-8 path ("\\?\C:\...", "\\?\UNC\server\share\..."), which
/// no 260-character limit applies to. A path already in that form is kept as it is.
std::wstring long_path(std::string_view utf8_path);

/// The UTF-8 name of an entry listed in the directory `dir_path`: an unpaired surrogate becomes
/// U+FFFD. Such a name is remembered, so that exact_name() can open the entry again.
std::string listed_name(const std::wstring& dir_path, const wchar_t* name);

/// The UTF-16 name on disk of `utf8_name` in the directory `dir_path_with_separator`.
std::wstring exact_name(const std::wstring& dir_path_with_separator, std::string_view utf8_name);

/// Fixed and removable volumes in the system's order, one disk per mount path.
std::vector<Volume> windows_volumes();

}  // namespace ovelle
