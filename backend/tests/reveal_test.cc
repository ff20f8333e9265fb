/*
 * Checks that revealing a file asks the desktop's file manager over D-Bus to show it. A fake file
 * manager starts its own bus, registers an object there and takes the well-known name; the reveal
 * then runs on a second thread while the test's thread serves the bus and records the URIs
 * received. Building the fake, pumping its calls and reading the record all happen on that one
 * thread, so the record needs no lock.
 */
#include "shell/bridge/reveal.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <future>

#include "test_support.h"

namespace ovelle {
namespace {

constexpr const char* kFileManagerXml = R"(
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>)";

/// A private session bus with a file manager on it that notes what it was asked to show.
class FakeFileManager {
 public:
  FakeFileManager() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    connection_ = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
    // A lambda without captures converts to the C callback, so the object arrives through `data`,
    // the `this` given at registration.
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer data) {
          auto* self = static_cast<FakeFileManager*>(data);
          GVariantIter* uris;
          const gchar* startup_id;
          // `as` allocates an iterator that must be freed here, while `&s` only borrows text from
          // the message; `push_back` copies it.
          g_variant_get(parameters, "(as&s)", &uris, &startup_id);
          for (const gchar* uri; g_variant_iter_next(uris, "&s", &uri);) self->shown.push_back(uri);
          g_variant_iter_free(uris);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {}};
    // Registered before the name is requested, so whoever finds the name also finds the object
    // behind it.
    g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
  }
  ~FakeFileManager() {
    g_object_unref(connection_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  /// Runs `reveal` while this thread answers the bus.
  std::optional<std::string> reveal(const std::string& path) {
    // The handler runs only when this thread iterates the main context, so a reveal waiting for
    // its reply here would block its own answer. The iteration does not block, which lets the loop
    // notice the finished future.
    auto done = std::async(std::launch::async, [&] { return reveal_item_in_dir(path); });
    while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
    return done.get();
  }

  std::vector<std::string> shown;

 private:
  GTestDBus* bus_;
  GDBusConnection* connection_;
};

TEST(Reveal, AsksTheFileManagerToShowTheItem) {
  testing::TempDir dir;
  // The space and `#` must be escaped in a URI, as `%20` and `%23`; a bare `#` would start a
  // fragment.
  testing::write_file(dir / "a b#1.txt", "x");
  FakeFileManager file_manager;
  EXPECT_EQ(file_manager.reveal((dir / "a b#1.txt").string()), std::nullopt);
  gchar* uri = g_filename_to_uri((dir / "a b#1.txt").c_str(), nullptr, nullptr);
  EXPECT_EQ(file_manager.shown, std::vector<std::string>{uri});
  EXPECT_NE(std::string(uri).find("a%20b%231.txt"), std::string::npos);
  g_free(uri);
}

}  // namespace
}  // namespace ovelle
