// The local web server: the page, the call endpoint and the event stream, over cpp-httplib.
#pragma once

#include <memory>
#include <string>

#include "core/commands/scan_state.h"
#include "core/base/system.h"
#include "shell/bridge/bridge.h"
#include "shell/bridge/embedded_page.h"

namespace ovelle {

/// The local web server: the page and the commands over HTTP on 127.0.0.1, events as
/// Server-Sent Events on GET /events. Every request needs a loopback Host header. Calls
/// (POST /ipc/NAME) need this run's token in the X-Ovelle-Token header and a JSON body; the
/// event stream needs it in its `token` query; both refuse an Origin other than their own.
class WebServer {
 public:
  WebServer(ScanState& state, System& system, PageSource page, CommandSet commands = {});
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  /// Listens on 127.0.0.1:`port`, or a free port for 0. False when the port cannot be had.
  bool bind(int port);
  /// Why bind() failed, as the user reads it ("port 6835 is in use").
  const std::string& bind_failure() const;
  int port() const;
  const std::string& token() const;
  /// The address to open: http://127.0.0.1:PORT/?token=TOKEN
  std::string url() const;

  /// Answers requests until stop(); call after bind().
  void serve();
  /// Ends serve() and every event stream; safe from any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ovelle
