// The local server's connection threads, kept apart so open event streams never take every thread
// while calls wait.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ovelle {

/// The web server's connection threads. The HTTP library holds one thread per open
/// connection, and an event stream stays open for as long as the page does; a fixed pool lets
/// open streams (and idle keep-alive connections) take every thread while calls wait. Here a
/// connection that finds no idle thread gets a new one, up to a cap far above real use.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(size_t most_threads) : most_threads_(most_threads) {}
  ~ConnectionThreads() override;

  void enqueue(std::function<void()> job) override;
  /// Runs the connections already queued, then joins every thread.
  void shutdown() override;

 private:
  void work();

  const size_t most_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ovelle
