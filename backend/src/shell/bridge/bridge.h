// The bridge from a door to the dispatcher: calls queued on the serial command thread or the async
// pool, answers and events sent back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/base/entry_removal.h"
#include "core/commands/dispatcher.h"
#include "shell/bridge/platform_requests.h"
#include "shell/bridge/task_queue.h"

namespace ovelle {

/// Receives the answer of one call, on whichever thread finished it.
using Reply = std::function<void(CommandAnswer)>;

/// What `plugin:dialog|open` asks for.
struct FolderPickerRequest {
  bool directory = true;
  bool multiple = false;
  std::optional<std::string> title;
};

/// The door's folder picker: answers the chosen path(s), null when cancelled, or a rejection.
using FolderPicker = std::function<void(const FolderPickerRequest&, Reply)>;

/// The commands a bridge runs; tests swap in their own.
struct CommandSet {
  std::function<CommandAnswer(CommandContext&, std::string_view, const nlohmann::json&)> dispatch = ovelle::dispatch;
  std::function<bool(std::string_view)> runs_async = ovelle::runs_async;
  EntryRemoval* removal = nullptr;  // null: the commands that change files are refused
};

/// Where every call from a door goes. Commands that the dispatcher runs "one at a time" run in
/// arrival order on one serial thread; the long ones on a small pool, so a scan never holds up
/// a query and neither ever holds up the door's own thread. `plugin:` requests are answered by
/// the shell itself.
class Bridge {
 public:
  Bridge(ScanState& state, System& system, EventSink emit, FolderPicker pick_folder, CommandSet commands = {});
  ~Bridge();

  /// Answers one call through `reply`, which runs on a bridge thread (or the picker's).
  void call(std::string name, nlohmann::json args, Reply reply);

 private:
  void run_command(const std::string& name, const nlohmann::json& args, const Reply& reply);

  ScanState& state_;
  System& system_;
  EventSink emit_;
  FolderPicker pick_folder_;
  CommandSet commands_;
  PlatformRequests platform_;
  // Declared last: their destructors join threads that use the members above.
  std::unique_ptr<TaskQueue> serial_;
  std::unique_ptr<TaskQueue> pool_;
};

}  // namespace ovelle
