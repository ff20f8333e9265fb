/*
 * Serves the page, its commands and a live event stream over HTTP on 127.0.0.1. Each request first
 * passes admit(), which wants a loopback Host and this run's token, and then goes to the route for
 * a command, the events or a page file. A command goes to the bridge while its request thread
 * waits for the answer; events flow the other way, from the bridge through ServerEvents to the
 * open streams. bind() must succeed before url() and serve() are of use, and stop() closes the
 * streams before it stops the server.
 */
#include "shell/web_server.h"

#include <httplib.h>

#include <cstring>
#include <future>

#include "shell/server_access.h"
#include "shell/server_events.h"

namespace ovelle {

namespace {

// The cookie serves requests that cannot set a header of their own, such as the browser loading a
// script of the page.
constexpr const char* kTokenCookie = "ovelle_token";
constexpr const char* kTokenHeader = "X-Ovelle-Token";
// Every open event stream holds one thread; a page holds one stream and a few calls at once.
constexpr size_t kServerThreads = 16;
// A comment line this often lets a stream notice that its reader went away.
constexpr std::chrono::seconds kKeepAlive{15};
// The exact content type keeps the HTTP library from compressing answers: on the loopback
// interface compressing tens of megabytes costs far more than sending them.
constexpr const char* kJsonType = "application/json; charset=utf-8";

// A line that starts with a colon is a comment in Server-Sent Events, so the page sees no event.
constexpr const char* kStreamOpen = ": open\n\n";

constexpr const char* kFolderPickerRefusal =
    "The folder picker is only available in the desktop window. Type the folder's path instead.";

// Only fills in the answer; admit() must still return false to keep the request from its route.
void forbid(httplib::Response& res, const char* why) {
  res.status = 403;
  res.set_content(why, "text/plain; charset=utf-8");
}

}  // namespace

struct WebServer::Impl {
  Impl(ScanState& state, System& system, PageSource page, CommandSet commands)
      : page(std::move(page)),
        token(new_access_token()),
        bridge(
            state, system, [this](std::string_view name, std::string_view payload) {
              events.publish(name, payload);
              return true;
            },
            [](const FolderPickerRequest&, Reply reply) {
              // A reply is needed even for a refusal, because ipc() blocks until one arrives.
              reply({CommandAnswer::Outcome::Rejected, kFolderPickerRefusal});
            },
            std::move(commands)) {
    // The library takes ownership of the pool and deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // Handled sends the response as admit() left it; Unhandled lets the routes below run.
      return admit(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
    });
    server.Post(R"(/ipc/(.+))", [this](const httplib::Request& req, httplib::Response& res) { ipc(req, res); });
    server.Get("/events", [this](const httplib::Request&, httplib::Response& res) { event_stream(res); });
    // Routes are tried in the order they were added, so this catch-all must stay after /events.
    server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { page_file(req, res); });
  }

  /// Checks Host and token; a first visit by the printed address gets the token as a cookie.
  bool admit(const httplib::Request& req, httplib::Response& res) {
    if (!is_loopback_host(req.get_header_value("Host"))) {
      forbid(res, "Forbidden: this server answers only to 127.0.0.1 and localhost.");
      return false;
    }
    // A missing parameter gives an empty string, which same_token() refuses by its length.
    std::string query_token = req.get_param_value("token");
    if (same_token(query_token, token)) {
      // HttpOnly hides the cookie from scripts, and SameSite=Strict keeps the browser from sending
      // it with requests that other sites start.
      res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token + "; HttpOnly; SameSite=Strict; Path=/");
      return true;
    }
    if (same_token(req.get_header_value(kTokenHeader), token) ||
        same_token(cookie_value(req.get_header_value("Cookie"), kTokenCookie), token))
      return true;
    forbid(res, "Forbidden: open the address that ovelle --serve printed; it carries this run's access token.");
    return false;
  }

  void ipc(const httplib::Request& req, httplib::Response& res) {
    std::string name = req.matches[1];
    nlohmann::json args = nlohmann::json::object();
    // With exceptions off, bad JSON gives a discarded value instead of throwing. An empty body is
    // not valid JSON either, so it skips the parser and counts as no arguments.
    if (!req.body.empty()) args = nlohmann::json::parse(req.body, nullptr, false);
    std::string body;
    if (args.is_discarded()) {
      body = CommandAnswer{CommandAnswer::Outcome::Rejected, "the arguments are not valid JSON"}.wrapped();
    } else {
      // A promise can only be moved; sharing it lets the callback be copied and keeps it alive
      // until the reply. The reply must come once, as a second set_value() throws.
      auto answer = std::make_shared<std::promise<CommandAnswer>>();
      std::future<CommandAnswer> done = answer->get_future();
      bridge.call(std::move(name), std::move(args), [answer](CommandAnswer a) { answer->set_value(std::move(a)); });
      // Holds one of the pool's threads until the command has answered.
      body = done.get().wrapped();
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(body), kJsonType);
  }

  void event_stream(httplib::Response& res) {
    // Opened before the answer starts, so events published from here on are queued for this
    // reader.
    std::shared_ptr<ServerEvents::Stream> stream = events.open();
    res.set_header("Cache-Control", "no-store");
    // Both callbacks hold the stream, so it lives as long as the response; the second takes it out
    // of the set when the response ends.
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream](size_t offset, httplib::DataSink& sink) {
          // A first line at once tells the reader that the stream is open.
          if (offset == 0) return sink.write(kStreamOpen, std::strlen(kStreamOpen));
          std::optional<std::string> text = stream->next(kKeepAlive);
          // No value means the stream was closed, which ends the response; an empty string means
          // 15 seconds without an event.
          if (!text) {
            sink.done();
            return true;
          }
          const std::string& out = text->empty() ? std::string(": keep-alive\n\n") : *text;
          return sink.write(out.data(), out.size());
        },
        [this, stream](bool) { events.close(stream); });
  }

  void page_file(const httplib::Request& req, httplib::Response& res) {
    std::optional<PageFile> file = page(req.path);
    if (!file) {
      res.status = 404;
      res.set_content("Not found", "text/plain; charset=utf-8");
      return;
    }
    // The browser may keep a copy but must check with the server before using it again.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::move(file->content), file->content_type);
  }

  PageSource page;
  std::string token;
  // Stays 0 until bind() sets it.
  int port = 0;
  ServerEvents events;
  httplib::Server server;
  Bridge bridge;  // last: its threads may still publish events while it is destroyed
};

WebServer::WebServer(ScanState& state, System& system, PageSource page, CommandSet commands)
    : impl_(std::make_unique<Impl>(state, system, std::move(page), std::move(commands))) {}

WebServer::~WebServer() { stop(); }

bool WebServer::bind(int port) {
  if (port == 0) {
    // Gives the port the system picked, or a negative number on failure, hence the test for above
    // 0.
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    return impl_->port > 0;
  }
  if (!impl_->server.bind_to_port("127.0.0.1", port)) return false;
  impl_->port = port;
  return true;
}

int WebServer::port() const { return impl_->port; }

const std::string& WebServer::token() const { return impl_->token; }

std::string WebServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void WebServer::serve() { impl_->server.listen_after_bind(); }

void WebServer::stop() {
  // Closing the streams first wakes the threads waiting in next(); otherwise the server's shutdown
  // could wait up to 15 seconds for them.
  impl_->events.close_all();
  impl_->server.stop();
}

}  // namespace ovelle
