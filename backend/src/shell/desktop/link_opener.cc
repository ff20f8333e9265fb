// Opening links on Linux through GIO's default handlers.
#include "shell/bridge/link_opener.h"

#include <gio/gio.h>

namespace ovelle {

std::optional<std::string> open_url(const std::string& url) {
  if (!is_openable_url(url)) return "Not allowed to open url " + url;
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = "Failed to open " + url + ": " + error->message;
  g_error_free(error);
  return text;
}

}  // namespace ovelle
