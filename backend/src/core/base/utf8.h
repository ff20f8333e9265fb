// UTF-8 checks and lossy conversion, so names that are not valid text still reach the page
// readably.
#pragma once

#include <string>
#include <string_view>

namespace ovelle {

/// True when `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// The lossy Unicode form of a platform name: every ill-formed subsequence (maximal subpart)
/// becomes one U+FFFD. Valid input is returned unchanged.
std::string to_lossy_utf8(std::string_view bytes);

/// UTF-8 of UTF-16 text such as a Windows name: an unpaired surrogate becomes one U+FFFD.
std::string utf16_to_lossy_utf8(std::u16string_view units);

/// UTF-16 of UTF-8 text; every ill-formed subsequence becomes one U+FFFD, as in to_lossy_utf8.
std::u16string utf8_to_utf16(std::string_view bytes);

}  // namespace ovelle
