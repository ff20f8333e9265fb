// The desktop window: a GTK window around a WebKitGTK view of the embedded page.
#include "shell/window/app_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/window/folder_picker.h"
#include "shell/bridge/link_opener.h"
#include "shell/window/page_scheme.h"

namespace ovelle {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

WebKitWebContext* new_web_context(const std::filesystem::path& data_dir) {
  // Persistent, not private: the page keeps its theme in local storage.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", (data_dir / "cache").c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}

/// Only the page's own origin is shown. Links out (a plain click, or one that opens a new
/// window) go to the system's handler when openable and never replace the page, so no other
/// site ever reaches the bridge.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer open_link) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string address = uri ? uri : "";
  // A reload would throw away the scan on screen; the page keeps its state across nothing else.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && address.starts_with("ovelle://app/")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (webkit_navigation_action_is_user_gesture(action) && is_openable_url(address))
    (*static_cast<LinkOpener*>(open_link))(address);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

/// The view's own menu (Back, Forward, Stop, Reload) never shows: the page draws its own.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  g_printerr("ovelle: the page did not load (%s): %s\n", uri, error->message);
  return FALSE;
}

}  // namespace

AppWindow::AppWindow(ScanState& state, System& system, WindowOptions options) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, "ovelle");
  gtk_window_set_role(window_, "main");
  gtk_window_set_default_size(window_, kWidth, kHeight);

  bridge_ = std::make_unique<WindowBridge>(state, system, native_folder_picker(window_), std::move(options.commands));

  WebKitWebContext* context = new_web_context(options.web_data_dir);
  register_page_scheme(context, std::move(options.page), bridge_->bridge());
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  open_link_ = std::move(options.open_link);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), &open_link_);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  bridge_->send_events_to(view_);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

AppWindow::~AppWindow() {
  bridge_->send_events_to(nullptr);
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void AppWindow::open() {
  gtk_window_maximize(window_);
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, kPageAddress);
}

}  // namespace ovelle
