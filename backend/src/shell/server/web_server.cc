// The local web server: the page, the call endpoint and the event stream, over cpp-httplib.
#include "shell/server/web_server.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "core/wire/call_reader.h"
#include "shell/server/gated_server.h"
#include "shell/server/server_access.h"
#include "shell/server/server_events.h"

namespace ovelle {

namespace {

constexpr const char* kTokenHeader = "X-Ovelle-Token";
constexpr const char* kTokenParam = "token";
// Far above real use (a page holds one event stream and a few calls at once), low enough that
// a runaway client cannot start threads without end.
constexpr size_t kMostConnectionThreads = 512;
// The library listens with a backlog of 5, which resets connections under a burst of calls.
constexpr int kListenBacklog = SOMAXCONN;
// A comment line this often lets a stream notice that its reader went away.
constexpr std::chrono::seconds kKeepAlive{15};
// The exact content type keeps the HTTP library from compressing answers: on the loopback
// interface compressing tens of megabytes costs far more than sending them.
constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kTextType = "text/plain; charset=utf-8";

constexpr const char* kStreamOpen = ": open\n\n";

constexpr const char* kFolderPickerRefusal =
    "The folder picker is only available in the desktop window. Type the folder's path instead.";

/// Answers `status` and ends the connection: a refused request may have a body no one read.
void refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(why, kTextType);
  GatedServer::close_after_answer();
}

/// The body of a call, read up to the call limit whatever its transfer or content encoding
/// (chunked, gzip): nothing when it is longer, before more than the limit is held.
std::optional<std::string> read_call_body(const httplib::ContentReader& read, bool& oversize) {
  std::string body;
  oversize = false;
  const bool whole = read([&](const char* data, size_t length) {
    if (body.size() + length > kMaxCallBytes) {
      oversize = true;
      return false;
    }
    body.append(data, length);
    return true;
  });
  if (!whole) return std::nullopt;
  return body;
}

/// True when the request says it carries a body.
bool has_body(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding")) return true;
  const std::string length = req.get_header_value("Content-Length");
  return !length.empty() && length.find_first_not_of('0') != std::string::npos;
}

/// Socket options of the listening socket. Not the library's: it sets SO_REUSEPORT, with which
/// a second server on the same port starts and takes a share of the calls.
void listening_socket_options(socket_t sock) {
#ifdef _WIN32
  httplib::default_socket_options(sock);  // SO_EXCLUSIVEADDRUSE: the port is this server's alone
#else
  // Only lets a restarted server take its port back while old connections wait out TIME_WAIT;
  // on Linux a second listener on the port still fails.
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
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
              reply({CommandAnswer::Outcome::Rejected, kFolderPickerRefusal});
            },
            std::move(commands)) {
    // An answer leaves as its headers and then its body: with Nagle's delay the body of a small
    // answer waits for the browser's delayed acknowledgement, some 40 ms per call.
    server.set_tcp_nodelay(true);
    server.set_socket_options([this](socket_t sock) {
      listening_socket = sock;
      listening_socket_options(sock);
    });
    // Refused before the body is read: an oversize call never reaches memory whole.
    server.set_payload_max_length(kMaxCallBytes);
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      GatedServer::close_after_answer();
      if (res.status != 413) return httplib::Server::HandlerResponse::Unhandled;
      res.set_content(oversize_call_text(), kTextType);
      return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return admit(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
    });
    server.Post(R"(/ipc/(.+))", [this](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& read) {
      bool oversize = false;
      std::optional<std::string> body = read_call_body(read, oversize);
      if (!body) {
        // A declared length past the limit is refused by the library before reading (413 set).
        if (oversize || res.status == 413)
          refuse(res, 413, oversize_call_text());
        else
          refuse(res, 400, "Bad Request: the call's body could not be read.");
        return;
      }
      ipc(req, *body, res);
    });
    server.Get("/events", [this](const httplib::Request&, httplib::Response& res) { event_stream(res); });
    server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { page_file(req, res); });
  }

  /// Every request needs a loopback Host. The page's files hold no data and need nothing
  /// more; calls and events need this run's token (which no cookie carries, so a browser never
  /// attaches it for another page) and, when the browser names one, this server's own origin.
  bool admit(const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    if (!is_loopback_host(host)) {
      refuse(res, 403, "Forbidden: this server answers only to 127.0.0.1 and localhost.");
      return false;
    }
    const bool is_call = req.path.starts_with("/ipc/");
    // Only a call has a body; any other is refused before a byte of it is read.
    if (!is_call && has_body(req)) {
      refuse(res, 413, "Payload Too Large: only calls (POST /ipc/NAME) carry a body.");
      return false;
    }
    if (!is_call && req.path != "/events") return true;
    if (req.has_header("Origin") && !is_own_origin(req.get_header_value("Origin"), host)) {
      refuse(res, 403, "Forbidden: calls are accepted only from this server's own page.");
      return false;
    }
    std::string given = is_call ? req.get_header_value(kTokenHeader) : req.get_param_value(kTokenParam);
    if (!same_token(given, token)) {
      refuse(res, 403, "Forbidden: open the address that ovelle --serve printed; it carries this run's access token.");
      return false;
    }
    if (is_call && !is_json_type(req.get_header_value("Content-Type"))) {
      refuse(res, 415, "Unsupported Media Type: a call's body is JSON (Content-Type: application/json).");
      return false;
    }
    return true;
  }

  void ipc(const httplib::Request& req, const std::string& call_body, httplib::Response& res) {
    std::string name = req.matches[1];
    ReadOutcome<nlohmann::json> args = read_arguments(call_body);
    std::string body;
    if (!args) {
      body = CommandAnswer{CommandAnswer::Outcome::Rejected, args.rejection}.wrapped();
    } else {
      auto answer = std::make_shared<std::promise<CommandAnswer>>();
      std::future<CommandAnswer> done = answer->get_future();
      bridge.call(std::move(name), std::move(*args.value), [answer](CommandAnswer a) { answer->set_value(std::move(a)); });
      body = done.get().wrapped();
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(body), kJsonType);
  }

  void event_stream(httplib::Response& res) {
    std::shared_ptr<ServerEvents::Stream> stream = events.open();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream](size_t offset, httplib::DataSink& sink) {
          // A first line at once tells the reader that the stream is open.
          if (offset == 0) return sink.write(kStreamOpen, std::strlen(kStreamOpen));
          std::optional<std::string> text = stream->next(kKeepAlive);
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
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::move(file->content), file->content_type);
  }

  PageSource page;
  std::string token;
  socket_t listening_socket = INVALID_SOCKET;
  std::string bind_failure;
  int port = 0;
  ServerEvents events;
  GatedServer server{kMostConnectionThreads};
  Bridge bridge;  // last: its threads may still publish events while it is destroyed
};

WebServer::WebServer(ScanState& state, System& system, PageSource page, CommandSet commands)
    : impl_(std::make_unique<Impl>(state, system, std::move(page), std::move(commands))) {}

WebServer::~WebServer() { stop(); }

bool WebServer::bind(int port) {
#ifndef _WIN32
  // Every waiting connection holds a descriptor; the usual soft limit of 1,024 would stop the
  // server from accepting the page's own calls beside a thousand idle ones.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
#endif
  httplib::Server& server = impl_->server;
  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    int error = errno;
    impl_->bind_failure = error == EADDRINUSE ? "port " + std::to_string(port) + " is in use"
                                              : "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                                    std::strerror(error);
    return false;
  }
  ::listen(impl_->listening_socket, kListenBacklog);
  impl_->port = bound;
  return true;
}

const std::string& WebServer::bind_failure() const { return impl_->bind_failure; }

int WebServer::port() const { return impl_->port; }

const std::string& WebServer::token() const { return impl_->token; }

std::string WebServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void WebServer::serve() {
  impl_->server.listen_after_bind();
  // Requests under way end before the bridge they call goes.
  impl_->server.close_connections();
}

void WebServer::stop() {
  impl_->events.close_all();
  impl_->server.stop();
}

}  // namespace ovelle
