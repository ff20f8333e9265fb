/*
 * Connects a page in a WebKitGTK view to the command bridge through a script message handler that
 * can reply. A message is turned into JSON text, read as a call and passed to the bridge; its
 * outcome returns to the GTK thread and settles the page's promise. Events travel the other way,
 * as a script evaluated in the view last given to send_events_to. The message handler holds a
 * plain pointer to the bridge object, which must therefore outlive the manager's signals.
 */
#include "shell/window_bridge.h"

#include <webkit2/webkit2.h>

#include "core/call_reader.h"
#include "core/json_writer.h"
#include "shell/gtk_thread.h"
#include "shell/link_opener.h"

namespace ovelle {

namespace {

/// One call in flight: what is needed to answer it on the GTK thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// Uses up the pending reply: both references taken in on_message are released here, so it must run
// exactly once for each message.
void answer(PendingReply pending, const CommandAnswer& a) {
  std::string wrapped = a.wrapped();
  JSCValue* value = jsc_value_new_from_json(pending.context, wrapped.c_str());
  webkit_script_message_reply_return_value(pending.reply, value);
  g_object_unref(value);
  g_object_unref(pending.context);
  webkit_script_message_reply_unref(pending.reply);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<WindowBridge*>(data);
  // Both objects are referenced because the answer may come after this handler has returned.
  PendingReply pending{webkit_script_message_reply_ref(reply),
                       static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)))};
  // The conversion gives null for a value JSON cannot express, such as undefined; the reader then
  // gets empty text.
  gchar* text = jsc_value_to_json(message, 0);
  ReadOutcome<Call> call = read_call(text ? text : "");
  g_free(text);
  if (!call) {
    answer(pending, {CommandAnswer::Outcome::Rejected, call.rejection});
    return TRUE;
  }
  self->bridge().call(std::move(call.value->name), std::move(call.value->args), [pending](CommandAnswer a) {
    run_on_gtk_thread([pending, a = std::move(a)] { answer(pending, a); });
  });
  return TRUE;
}

}  // namespace

WindowBridge::WindowBridge(ScanState& state, System& system, FolderPicker pick_folder, CommandSet commands)
    : bridge_(
          state, system,
          [this](std::string_view name, std::string_view payload) {
            run_on_gtk_thread([this, name = std::string(name), payload = std::string(payload)] {
              deliver_event(name, payload);
            });
            return true;
          },
          std::move(pick_folder), std::move(commands)) {}

void WindowBridge::serve_calls_from(WebKitUserContentManager* manager) {
  // Connected before the handler is registered, so no message can arrive unheard. The signal
  // detail must equal the registered name.
  g_signal_connect(manager, "script-message-with-reply-received::ovelle", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ovelle", nullptr);
  WebKitUserScript* links =
      webkit_user_script_new(kLinkOpenerScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, links);
  webkit_user_script_unref(links);
}

void WindowBridge::send_events_to(WebKitWebView* view) { view_ = view; }

void WindowBridge::deliver_event(const std::string& name, const std::string& payload) {
  // Events posted before a view is set, or after it is cleared, are dropped.
  if (!view_) return;
  std::string script = "window.__ovelleEvent && window.__ovelleEvent(";
  append_json_string(script, name);
  script.append(",").append(payload).append(");");
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace ovelle
