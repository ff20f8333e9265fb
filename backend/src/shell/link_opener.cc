/*
 * Opens a URL in the desktop's default application, but only when its scheme is on a short list;
 * the result is empty on success and a message otherwise.
 */
#include "shell/link_opener.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace ovelle {

bool is_openable_url(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  // Schemes ignore case, so "HTTPS:" passes as "https"; `unsigned char` keeps `tolower` defined
  // for bytes above 127.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  return std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end();
}

std::optional<std::string> open_url(const std::string& url) {
  if (!is_openable_url(url)) return "Not allowed to open url " + url;
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = "Failed to open " + url + ": " + error->message;
  g_error_free(error);
  return text;
}

}  // namespace ovelle
