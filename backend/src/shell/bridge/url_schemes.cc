// The link schemes the page may open: http, https, mailto and tel only.
#include "shell/bridge/link_opener.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace ovelle {

bool is_openable_url(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  return std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end();
}

}  // namespace ovelle
