// One thread that waits for every connection's request head, with caps on size and time.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ovelle {

/// Holds new and idle connections of the web server until a whole request head (request line
/// and headers) has arrived, on one thread for all of them. Only then does a connection get a
/// thread of its own: a client that sends a byte now and then, or header lines without end,
/// costs a small buffer here instead of a thread, and is cut off by a deadline or a size cap.
class RequestGate {
 public:
  /// Called on the gate's thread with a connection whose head is complete and every byte read
  /// so far (the head, perhaps the start of its body). The callee owns the socket from then on.
  using Ready = std::function<void(socket_t, std::string)>;

  // A browser's request head is a few kilobytes; these leave room for far larger ones.
  static constexpr size_t kMostHeadBytes = 64 * 1024;
  static constexpr size_t kMostHeadLines = 100;
  /// From a request's first byte to the end of its head.
  static constexpr std::chrono::seconds kHeadTime{10};
  /// How long a connection may wait for its next request.
  static constexpr std::chrono::seconds kIdleTime{5};
  /// Connections held at once; past it the one waiting longest is closed.
  static constexpr size_t kMostWaiting = 8192;

  explicit RequestGate(Ready ready);
  ~RequestGate();
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  /// Holds `sock` until its next request head is complete; `read` holds bytes of it already
  /// read (a request sent behind the last one). Closed at once after stop().
  void add(socket_t sock, std::string read = {});
  /// Closes every connection held and ends the thread.
  void stop();

 private:
  struct Waiting {
    std::string bytes;
    std::chrono::steady_clock::time_point since;     // added, or its first byte came
    bool started = false;                            // a byte of the request has come
  };
  enum class Head { Incomplete, Complete, TooLarge };
  static Head head_state(const std::string& bytes);
  void run();
  /// Reads what `sock` has; false when the connection is done with (closed or handed on).
  bool read_from(socket_t sock, Waiting& w);
  void refuse(socket_t sock, const char* status_line);
  void wake();

  Ready ready_;
  std::mutex mutex_;
  std::vector<std::pair<socket_t, std::string>> incoming_;  // added since the thread last looked
  bool stopping_ = false;
  socket_t wake_socket_ = INVALID_SOCKET;  // a datagram to itself wakes the thread
  std::map<socket_t, Waiting> waiting_;    // the thread's own
  std::thread thread_;
};

}  // namespace ovelle
