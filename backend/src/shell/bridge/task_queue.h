// A serial queue and a small pool of threads: the command thread runs one call at a time, long ones
// run beside it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ovelle {

/// A fixed set of threads taking tasks in arrival order. With one thread, tasks run one at a
/// time in the order they were posted.
class TaskQueue {
 public:
  explicit TaskQueue(size_t threads);
  /// Runs the tasks already posted, then joins the threads.
  ~TaskQueue();
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void post(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ovelle
