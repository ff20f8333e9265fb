// The window's side of the bridge: calls from the page's message handler, answers and events back
// to it.
#pragma once

#include <string_view>

#include "shell/bridge/bridge.h"

typedef struct _WebKitWebView WebKitWebView;

namespace ovelle {

/// The window's bridge. Calls arrive by fetch on the page's own scheme (page_scheme); this
/// delivers events, on the GTK thread, as window.__ovelleEvent(NAME, PAYLOAD).
class WindowBridge {
 public:
  WindowBridge(ScanState& state, System& system, FolderPicker pick_folder, CommandSet commands = {});

  /// The view that receives events. GTK thread only.
  void send_events_to(WebKitWebView* view);

  Bridge& bridge() { return bridge_; }

 private:
  void deliver_event(const std::string& name, const std::string& payload);

  WebKitWebView* view_ = nullptr;
  Bridge bridge_;
};

}  // namespace ovelle
