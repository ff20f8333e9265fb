#pragma once

#include <string_view>

#include "shell/bridge.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace ovelle {

/// The page's side of the bridge in the window: calls arrive through the script message
/// handler `ovelle` and are answered, on the GTK thread, with the wrapped outcome as the
/// promise's value; events reach the page as window.__ovelleEvent(NAME, PAYLOAD).
class WindowBridge {
 public:
  WindowBridge(ScanState& state, System& system, FolderPicker pick_folder, CommandSet commands = {});

  /// Registers the message handler and the link opener on `manager`, before the page loads.
  void serve_calls_from(WebKitUserContentManager* manager);
  /// The view that receives events. GTK thread only.
  void send_events_to(WebKitWebView* view);

  Bridge& bridge() { return bridge_; }

 private:
  void deliver_event(const std::string& name, const std::string& payload);

  WebKitWebView* view_ = nullptr;
  Bridge bridge_;
};

}  // namespace ovelle
