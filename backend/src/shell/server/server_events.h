// The event stream of the local server: progress and other events to every page that listens.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ovelle {

/// Fans events out to every open event stream of the web server, as Server-Sent Events text.
class ServerEvents {
 public:
  class Stream {
   public:
    /// The next event's text, "" after `wait` passed without one, or nothing once closed.
    std::optional<std::string> next(std::chrono::milliseconds wait);

   private:
    friend class ServerEvents;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> pending_;
    bool closed_ = false;
  };

  std::shared_ptr<Stream> open();
  void close(const std::shared_ptr<Stream>& stream);
  /// Queues one event on every open stream.
  void publish(std::string_view name, std::string_view payload_json);
  /// Ends every stream, now and for later ones: the server is stopping.
  void close_all();

 private:
  std::mutex mutex_;
  std::set<std::shared_ptr<Stream>> streams_;
  bool closed_ = false;
};

/// "event: NAME\ndata: PAYLOAD\n\n"; a payload spread over several lines gets one data line each.
std::string sse_message(std::string_view name, std::string_view payload_json);

}  // namespace ovelle
