// Loading GIO when a command first needs it.
#include "platform/linux_gio.h"

#include <dlfcn.h>


namespace ovelle {

namespace {

struct Loaded {
  GioCalls calls{};
  bool ok = false;
  std::string why;
};

template <typename F>
bool find(void* library, const char* name, F& out, std::string& why) {
  out = reinterpret_cast<F>(dlsym(library, name));
  if (!out && why.empty()) why = std::string("GIO has no ") + name;
  return out != nullptr;
}

Loaded load() {
  Loaded l;
  // Its dependencies (GLib, GObject) come with it, and a symbol is looked up among them too. The
  // window has them loaded already; loading again only counts a reference.
  void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    l.why = error ? error : "libgio-2.0.so.0 could not be loaded";
    return l;
  }
  GioCalls& c = l.calls;
  bool ok = find(library, "g_get_user_data_dir", c.get_user_data_dir, l.why);
  ok &= find(library, "g_file_new_for_path", c.file_new_for_path, l.why);
  ok &= find(library, "g_file_trash", c.file_trash, l.why);
  ok &= find(library, "g_object_unref", c.object_unref, l.why);
  ok &= find(library, "g_error_free", c.error_free, l.why);
  ok &= find(library, "g_filename_to_uri", c.filename_to_uri, l.why);
  ok &= find(library, "g_free", c.free, l.why);
  ok &= find(library, "g_app_info_launch_default_for_uri", c.app_info_launch_default_for_uri, l.why);
  ok &= find(library, "g_bus_get_sync", c.bus_get_sync, l.why);
  ok &= find(library, "g_dbus_connection_call_sync", c.dbus_connection_call_sync, l.why);
  ok &= find(library, "g_variant_new", c.variant_new, l.why);
  ok &= find(library, "g_variant_unref", c.variant_unref, l.why);
  l.ok = ok;
  return l;
}

}  // namespace

const GioCalls* gio_calls(std::string* why) {
  static const Loaded loaded = load();
  if (!loaded.ok) {
    if (why) *why = loaded.why;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace ovelle
