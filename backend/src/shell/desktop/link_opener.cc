// Opening links on Linux through GIO's default handlers.
#include "shell/bridge/link_opener.h"

#include "platform/linux_gio.h"

namespace ovelle {

// Hands an accepted URL to the desktop's default application and answers nothing on success, else
// a message; GIO's error is freed only after its text has been copied into that message.
std::optional<std::string> open_url(const std::string& url) {
  if (!is_openable_url(url)) return "Not allowed to open url " + url;
  std::string why;
  const GioCalls* gio = gio_calls(&why);
  if (!gio) return "Failed to open " + url + ": " + why;
  GError* error = nullptr;
  if (gio->app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string text = "Failed to open " + url + ": " + (error ? error->message : "no application opens it");
  if (error) gio->error_free(error);
  return text;
}

}  // namespace ovelle
