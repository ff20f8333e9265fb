#pragma once

// Commands for testing the doors: they stand in for the real ones where a test needs a
// command that waits, emits events or records what the page sent.
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "shell/bridge/bridge.h"
#include "shell/bridge/embedded_page.h"

namespace ovelle::testing {

/// The test page of tests/page, read from the source tree.
inline PageSource test_page() {
  return [](std::string_view path) -> std::optional<PageFile> {
    if (path.empty() || path == "/") path = "/index.html";
    std::filesystem::path file = std::filesystem::path(OVELLE_TEST_PAGE_DIR) / std::string(path.substr(1));
    std::ifstream in(file, std::ios::binary);
    if (path.find("..") != std::string_view::npos || !in) return std::nullopt;
    return PageFile{std::string(std::istreambuf_iterator<char>(in), {}), content_type_for(path)};
  };
}

/// The real commands plus:
///   hold           (async) waits until release() is called
///   hold_serial    (serial) the same, but on the serial command thread
///   record         (serial) notes its "n" argument and how many serial commands overlapped
///   emit_progress  (serial) emits progress 10000, 20000, 30000, then answers null
///   big            (serial) answers a list of "count" file records, as a large directory does
///   report         (serial) keeps its arguments for the test to read
class TestCommands {
 public:
  CommandSet set() {
    CommandSet s;
    s.dispatch = [this](CommandContext& ctx, std::string_view name, const nlohmann::json& args) {
      return run(ctx, name, args);
    };
    s.runs_async = [](std::string_view name) { return name == "hold" || ovelle::runs_async(name); };
    return s;
  }

  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  /// Waits until `count` holds are running (or a minute passed, which fails the caller's check).
  bool wait_for_holders(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return holding_ >= count; });
  }

  /// Waits for `report` (or a minute); its arguments.
  std::optional<nlohmann::json> wait_for_report() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::minutes(1), [&] { return report_.has_value(); });
    return report_;
  }

  std::vector<int> recorded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_;
  }
  int most_serial_at_once() {
    std::lock_guard<std::mutex> lock(mutex_);
    return most_serial_at_once_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

  static std::string big_answer(size_t count) {
    std::string out = "[";
    for (size_t i = 0; i < count; ++i) {
      if (i) out += ',';
      out += R"({"meta":{"size":123456789,"created":{"secs_since_epoch":1700000000,"nanos_since_epoch":123456789},)"
             R"("modified":{"secs_since_epoch":1700000000,"nanos_since_epoch":123456789}},"name":"file-)" +
             std::to_string(i) + R"(.dat","id":"11762314026067879614"})";
    }
    return out + "]";
  }

 private:
  CommandAnswer run(CommandContext& ctx, std::string_view name, const nlohmann::json& args) {
    std::unique_lock<std::mutex> lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    if (name == "hold" || name == "hold_serial") {
      ++holding_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
      --holding_;
      return {CommandAnswer::Outcome::Ok, "\"released\""};
    }
    if (name == "record") {
      ++serial_running_;
      most_serial_at_once_ = std::max(most_serial_at_once_, serial_running_);
      recorded_.push_back(args.value("n", -1));
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
      --serial_running_;
      return {CommandAnswer::Outcome::Ok, "null"};
    }
    if (name == "emit_progress") {
      lock.unlock();
      for (int n : {10000, 20000, 30000}) ctx.emit("progress", std::to_string(n));
      return {CommandAnswer::Outcome::Ok, "null"};
    }
    if (name == "big") return {CommandAnswer::Outcome::Ok, big_answer(args.value("count", 0))};
    if (name == "report") {
      report_ = args;
      changed_.notify_all();
      return {CommandAnswer::Outcome::Ok, "null"};
    }
    lock.unlock();
    return ovelle::dispatch(ctx, name, args);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int holding_ = 0;
  int serial_running_ = 0;
  int most_serial_at_once_ = 0;
  std::vector<int> recorded_;
  std::vector<std::thread::id> threads_;
  std::optional<nlohmann::json> report_;
};

}  // namespace ovelle::testing
