// The page's plugin: requests (separator, events, reveal, open a link), answered by the shell
// beside the core's commands.
#include "shell/bridge/platform_requests.h"

#include <optional>
#include <string>

#include "core/wire/call_args.h"
#include "core/base/host_path.h"
#include "shell/bridge/link_opener.h"
#include "shell/bridge/reveal.h"

namespace ovelle {

namespace {

CommandAnswer rejected(std::string text) { return {CommandAnswer::Outcome::Rejected, std::move(text)}; }
CommandAnswer null_result() { return {CommandAnswer::Outcome::Ok, "null"}; }

CommandAnswer from_status(const std::optional<std::string>& failure) {
  return failure ? rejected(*failure) : null_result();
}

}  // namespace

CommandAnswer PlatformRequests::answer(std::string_view name, const nlohmann::json& args) {
  CallArgs in(name, args);
  try {
    if (name == "plugin:path|sep") return {CommandAnswer::Outcome::Ok, kPathSeparator == '/' ? "\"/\"" : "\"\\\\\""};
    if (name == "plugin:event|listen") {
      in.text("event");
      // Every event reaches the page once, whatever its listeners; the id only lets the page
      // pair a later unlisten with this call.
      return {CommandAnswer::Outcome::Ok, std::to_string(next_listener_++)};
    }
    if (name == "plugin:event|unlisten") {
      in.text("event");
      in.integer("eventId");
      return null_result();
    }
    if (name == "plugin:opener|reveal_item_in_dir") return from_status(reveal_item_in_dir(in.text("path")));
    if (name == "plugin:opener|open_url") return from_status(open_url(in.text("url")));
  } catch (const ArgumentRejection& r) {
    return rejected(r.text);
  }
  return rejected(std::string(name) + " not allowed: the page may only use plugin:path|sep, plugin:event|listen, "
                                      "plugin:event|unlisten, plugin:dialog|open, plugin:opener|reveal_item_in_dir "
                                      "and plugin:opener|open_url");
}

}  // namespace ovelle
