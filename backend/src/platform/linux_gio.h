// The desktop's GIO, loaded on first use: the trash, opening files and links, and revealing a
// file need it, and every other command starts faster without its nine libraries.
#pragma once

#include <gio/gio.h>

#include <string>

namespace ovelle {

/// The GIO and GLib calls the program makes, from the library loaded at run time.
struct GioCalls {
  decltype(&g_get_user_data_dir) get_user_data_dir;
  decltype(&g_file_new_for_path) file_new_for_path;
  decltype(&g_file_trash) file_trash;
  decltype(&g_object_unref) object_unref;
  decltype(&g_error_free) error_free;
  decltype(&g_filename_to_uri) filename_to_uri;
  decltype(&g_free) free;
  decltype(&g_app_info_launch_default_for_uri) app_info_launch_default_for_uri;
  decltype(&g_bus_get_sync) bus_get_sync;
  decltype(&g_dbus_connection_call_sync) dbus_connection_call_sync;
  decltype(&g_variant_new) variant_new;
  decltype(&g_variant_unref) variant_unref;
};

/// The calls, loaded once; null when GIO cannot be loaded, with the reason in `why` if given.
const GioCalls* gio_calls(std::string* why = nullptr);

}  // namespace ovelle
