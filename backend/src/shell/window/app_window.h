// The desktop window: a GTK window around a WebKitGTK view of the embedded page.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "shell/bridge/embedded_page.h"
#include "shell/bridge/link_opener.h"
#include "shell/window/window_bridge.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace ovelle {

/// Hands an openable address (http, https, mailto, tel) to the system.
using LinkOpener = std::function<void(const std::string& url)>;

struct WindowOptions {
  PageSource page = embedded_page_file;
  LinkOpener open_link = [](const std::string& url) { open_url(url); };
  CommandSet commands;
  /// Where the web view keeps the page's local storage (the theme choice) between runs.
  std::filesystem::path web_data_dir;
};

/// The one window, "main": titled "ovelle", 800 by 600 when not maximised, its whole client
/// area a web view showing the page. Create and use on the GTK thread.
class AppWindow {
 public:
  AppWindow(ScanState& state, System& system, WindowOptions options);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  /// Shows the window maximised and starts loading the page.
  void open();

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

 private:
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  LinkOpener open_link_;
  std::unique_ptr<WindowBridge> bridge_;
};

}  // namespace ovelle
