#pragma once

#include <string>
#include <string_view>

namespace ovelle {

/// True when `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// The lossy Unicode form of a platform name: every ill-formed subsequence (maximal subpart)
/// becomes one U+FFFD. Valid input is returned unchanged.
std::string to_lossy_utf8(std::string_view bytes);

}  // namespace ovelle
