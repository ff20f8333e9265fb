// The page's plugin: requests (separator, events, reveal, open a link), answered by the shell
// beside the core's commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"

namespace ovelle {

/// The `plugin:` requests the page may send besides the folder picker: the path separator,
/// event subscription, revealing an item in the file manager and opening a link. Any other
/// `plugin:` name is refused. Revealing and opening block while another program starts.
class PlatformRequests {
 public:
  CommandAnswer answer(std::string_view name, const nlohmann::json& args);

 private:
  std::atomic<uint64_t> next_listener_{1};
};

}  // namespace ovelle
