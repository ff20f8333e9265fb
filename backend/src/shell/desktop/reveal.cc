// Showing a file in the file manager on Linux, over D-Bus with a fallback.
#include "shell/bridge/reveal.h"

#include "platform/linux_gio.h"

#include <filesystem>

namespace ovelle {

namespace {

// Long enough for a file manager to start when the bus activates it.
constexpr int kShowItemsTimeoutMs = 10000;

// Consumes `error`: the message is copied out before the free, so a caller must not use the
// pointer afterwards. A null error is accepted and gives "unknown error".
std::string take_message(const GioCalls& gio, GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) gio.error_free(error);
  return text;
}

std::optional<std::string> file_uri(const GioCalls& gio, const std::filesystem::path& path) {
  gchar* uri = gio.filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return std::nullopt;
  std::string out = uri;
  gio.free(uri);
  return out;
}

bool show_items(const GioCalls& gio, const std::string& uri, std::string& failure) {
  GError* error = nullptr;
  GDBusConnection* bus = gio.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    failure = take_message(gio, error);
    return false;
  }
  // `^as` in the format below reads a C array of strings up to its null entry, so the closing
  // nullptr is required; the last `s` takes one more string.
  const gchar* uris[] = {uri.c_str(), nullptr};
  GVariant* reply = gio.dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", gio.variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr,
      &error);
  // The call above is synchronous, so the connection's reference can be dropped here, ahead of the
  // reply check, and both outcomes release it.
  gio.object_unref(bus);
  if (!reply) {
    failure = take_message(gio, error);
    return false;
  }
  gio.variant_unref(reply);
  return true;
}

}  // namespace

std::optional<std::string> reveal_item_in_dir(const std::string& path) {
  std::error_code ec;
  std::filesystem::path item = std::filesystem::absolute(path, ec);
  // `symlink_status` looks at the link itself, so a link whose target is gone still counts as
  // existing and can be shown.
  if (ec || !std::filesystem::exists(std::filesystem::symlink_status(item, ec)))
    return "Failed to reveal " + path + ": it does not exist";
  std::string why;
  const GioCalls* gio = gio_calls(&why);
  if (!gio) return "Failed to reveal " + path + ": " + why;
  std::optional<std::string> item_uri = file_uri(*gio, item);
  if (!item_uri) return "Failed to reveal " + path + ": not a local path";

  std::string bus_failure;
  if (show_items(*gio, *item_uri, bus_failure)) return std::nullopt;

  // Normalizing first makes the parent right: "/a/x/../b" becomes "/a/b", whose folder is "/a".
  std::filesystem::path normal = item.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();  // "/a/b/" names the folder b
  std::optional<std::string> folder_uri = file_uri(*gio, normal.parent_path());
  GError* error = nullptr;
  // Without a folder URI nothing is launched and `error` stays null, which `take_message` below
  // accepts.
  if (folder_uri && gio->app_info_launch_default_for_uri(folder_uri->c_str(), nullptr, &error)) return std::nullopt;
  return "Failed to reveal " + path + ": no file manager answered (" + bus_failure + ") and the folder did not open (" +
         take_message(*gio, error) + ")";
}

}  // namespace ovelle
