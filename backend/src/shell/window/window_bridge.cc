// The window's side of the bridge: calls from the page's message handler, answers and events back
// to it.
#include "shell/window/window_bridge.h"

#include <webkit2/webkit2.h>

#include "core/base/json_writer.h"
#include "shell/window/gtk_thread.h"

namespace ovelle {

WindowBridge::WindowBridge(ScanState& state, System& system, FolderPicker pick_folder, CommandSet commands)
    : bridge_(
          state, system,
          [this](std::string_view name, std::string_view payload) {
            // Events can be raised on a worker thread, so the work is posted. The views are copied
            // into strings first, as their text need not live until the task runs.
            run_on_gtk_thread([this, name = std::string(name), payload = std::string(payload)] {
              deliver_event(name, payload);
            });
            return true;
          },
          std::move(pick_folder), std::move(commands)) {}

void WindowBridge::send_events_to(WebKitWebView* view) { view_ = view; }

// Without a view the event is dropped, not kept for later. The name is quoted here, but the
// payload goes into the script as it is and so must already be JSON.
void WindowBridge::deliver_event(const std::string& name, const std::string& payload) {
  if (!view_) return;
  std::string script = "window.__ovelleEvent && window.__ovelleEvent(";
  append_json_string(script, name);
  script.append(",").append(payload).append(");");
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace ovelle
