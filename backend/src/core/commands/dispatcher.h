// The command table: each wire name, where it runs, and a handler that reads the arguments and
// writes the answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/commands/scan_state.h"
#include "core/base/entry_removal.h"
#include "core/base/system.h"

namespace ovelle {

/// Delivers one event (name, JSON payload) to every listener; false when it could not be sent.
using EventSink = std::function<bool(std::string_view name, std::string_view payload_json)>;

/// How a call ended. `body` is the JSON result, the error record's JSON, or the plain text of a
/// rejection by the bridge (unknown command, missing key, wrong argument type).
struct CommandAnswer {
  enum class Outcome { Ok, Error, Rejected };
  Outcome outcome;
  std::string body;

  /// {"ok": RESULT}, {"err": RECORD} or {"rejected": TEXT}: one shape for every door.
  std::string wrapped() const;
};

struct CommandContext {
  ScanState& state;
  System& system;
  EventSink emit;
  EntryRemoval* removal = nullptr;  // null where the door does not allow changes to files
};

bool is_known_command(std::string_view name);

/// Commands that may take long and run off the serial command thread.
bool runs_async(std::string_view name);

/// Runs one command to completion on the calling thread. `args` is the argument object; null
/// counts as an empty object.
CommandAnswer dispatch(CommandContext& ctx, std::string_view name, const nlohmann::json& args);

}  // namespace ovelle
