// The web server with a gate in front that reads request heads, so slow clients hold no thread.
#pragma once

#include <httplib.h>

#include <mutex>
#include <set>
#include <string>

#include "shell/server/connection_threads.h"
#include "shell/server/request_gate.h"

namespace ovelle {

/// The HTTP library's server with a RequestGate in front: the library reads a request only once
/// its whole head has arrived, on a thread taken for that request alone, and the connection then
/// goes back to the gate to wait for its next one. The library on its own reads headers without
/// limit on a thread per connection, so slow or endless heads from any local process could take
/// every thread and any amount of memory before a handler could refuse them.
class GatedServer : public httplib::Server {
 public:
  explicit GatedServer(size_t most_threads);
  ~GatedServer() override;

  /// Ends the gate and every request under way; call after stop().
  void close_connections();

  /// Makes the connection of the request being handled on this thread close after its answer:
  /// a refused request may leave a body unread that must not be taken for the next request.
  static void close_after_answer();

 private:
  bool process_and_close_socket(socket_t sock) override;
  void handle(socket_t sock, std::string read);

  RequestGate gate_;
  ConnectionThreads threads_;
  std::mutex active_mutex_;
  std::set<socket_t> active_;  // connections inside a request, shut down by close_connections()
  bool closing_ = false;
};

}  // namespace ovelle
