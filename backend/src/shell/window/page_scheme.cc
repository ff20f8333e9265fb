// The window's own URI scheme: the embedded page, and calls fetched from it.
#include "shell/window/page_scheme.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/wire/call_reader.h"
#include "shell/window/gtk_thread.h"

namespace ovelle {

namespace {

constexpr const char* kScheme = "ovelle";
constexpr const char* kIpcPrefix = "/ipc/";

// What the scheme's handler needs for each request. The page source is owned here, the bridge only
// referred to.
struct SchemeData {
  PageSource page;
  Bridge& bridge;
};

/// Hands `body` to WebKit without copying it: answers can be tens of megabytes.
void finish(WebKitURISchemeRequest* request, int status, std::string body, const std::string& content_type) {
  // The string moves to the heap so that its buffer outlives this call: WebKit may still be
  // reading the stream after finish returns. The free function deletes it when the last reference
  // to the bytes goes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // The response takes ownership of these headers, which is why they are not released below with
  // the other objects.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_set_content_type(headers, content_type.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

/// The request's body, or nothing once it grows past any call: the rest is never read.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char buffer[16384];
  gssize n;
  // The size is tested before each read, so the body can pass the limit by at most one buffer,
  // 16384 bytes. A body of exactly kMaxCallBytes is accepted; the loop reads once more there to
  // notice a longer one.
  while (body.size() <= kMaxCallBytes &&
         (n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0)
    body.append(buffer, n);
  g_object_unref(stream);
  if (body.size() > kMaxCallBytes) return std::nullopt;
  return body;
}

/// Percent-decodes a path segment; NAME arrives URL-encoded ("plugin%3Apath%7Csep").
std::string unescape(const std::string& text) {
  // GLib returns null for a malformed escape such as "%zz"; the text is then used as it came.
  gchar* plain = g_uri_unescape_string(text.c_str(), nullptr);
  std::string out = plain ? plain : text;
  g_free(plain);
  return out;
}

// Answers one POST. "/ipc/greet" calls "greet": the prefix is cut off first and only the rest is
// decoded. An oversize body gets status 413 in plain text, while a call that was read gets 200
// with its outcome in the JSON.
void answer_call(WebKitURISchemeRequest* request, Bridge& bridge, const std::string& path) {
  std::string name = unescape(path.substr(std::string(kIpcPrefix).size()));
  std::optional<std::string> body = read_body(request);
  if (!body) {
    finish(request, 413, oversize_call_text(), "text/plain; charset=utf-8");
    return;
  }
  ReadOutcome<nlohmann::json> args = read_arguments(*body);
  if (!args) {
    // Bad arguments never reach the bridge, but the page sees the same wrapped shape as for a
    // command that was rejected.
    finish(request, 200, CommandAnswer{CommandAnswer::Outcome::Rejected, args.rejection}.wrapped(), "application/json");
    return;
  }
  // The answer can come after this handler has returned, so the request is kept alive until finish
  // has run.
  g_object_ref(request);
  bridge.call(std::move(name), std::move(*args.value), [request](CommandAnswer answer) {
    // The bridge may answer on a worker thread, and WebKit objects may only be touched on the GTK
    // thread.
    run_on_gtk_thread([request, answer = std::move(answer)] {
      finish(request, 200, answer.wrapped(), "application/json");
      g_object_unref(request);
    });
  });
}

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* data = static_cast<SchemeData*>(user_data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Both the method and the prefix must match. A GET under /ipc/ is looked up as a page file like
  // other paths.
  if (method && std::string(method) == "POST" && path.starts_with(kIpcPrefix)) {
    answer_call(request, data->bridge, path);
    return;
  }
  std::optional<PageFile> file = data->page(path);
  if (!file) {
    finish(request, 404, "Not found", "text/plain; charset=utf-8");
    return;
  }
  finish(request, 200, std::move(file->content), file->content_type);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, PageSource page, Bridge& bridge) {
  // The context owns the SchemeData and deletes it through the callback when it drops the
  // registration.
  webkit_web_context_register_uri_scheme(context, kScheme, on_request, new SchemeData{std::move(page), bridge},
                                         [](gpointer p) { delete static_cast<SchemeData*>(p); });
  // A secure context, as the served page would have over https: the clipboard needs it.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), kScheme);
}

}  // namespace ovelle
