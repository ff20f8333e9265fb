/*
 * Answers requests by name: the first matching branch wins, required arguments are checked before
 * anything is done, and an unknown name is rejected. The opener branches pass their argument to a
 * helper and turn its optional failure text into the answer. The listener counter is the only
 * member used here, and it moves on with each accepted listen.
 */
#include "shell/platform_requests.h"

#include <optional>
#include <string>

#include "shell/link_opener.h"
#include "shell/reveal.h"

namespace ovelle {

namespace {

CommandAnswer rejected(std::string text) { return {CommandAnswer::Outcome::Rejected, std::move(text)}; }
CommandAnswer null_result() { return {CommandAnswer::Outcome::Ok, "null"}; }

/// Reads a required argument of the expected kind; the texts are those of the dispatcher.
const nlohmann::json* argument(std::string_view request, const nlohmann::json& args, const char* key,
                               bool (nlohmann::json::*is_kind)() const noexcept, const char* kind,
                               std::string& problem) {
  // Arguments that are no object, such as null or an array, get the same missing-key text as an
  // object without the key.
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end()) {
    problem = "command " + std::string(request) + " missing required key " + key;
    return nullptr;
  }
  // A key that is present but null counts as the wrong kind, not as missing.
  if (!((*it).*is_kind)()) {
    problem = "invalid args `" + std::string(key) + "` for command `" + std::string(request) + "`: expected " + kind;
    return nullptr;
  }
  // Points into `args`, so it is valid only while the caller's `args` lives unchanged.
  return &*it;
}

// An empty optional means success here; a filled one carries the failure text.
CommandAnswer from_status(const std::optional<std::string>& failure) {
  return failure ? rejected(*failure) : null_result();
}

}  // namespace

CommandAnswer PlatformRequests::answer(std::string_view name, const nlohmann::json& args) {
  std::string problem;
  if (name == "plugin:path|sep") {
    // Answers are JSON text, so the quotes belong to the value.
    return {CommandAnswer::Outcome::Ok, "\"/\""};
  }
  if (name == "plugin:event|listen") {
    if (!argument(name, args, "event", &nlohmann::json::is_string, "a string", problem)) return rejected(problem);
    // Every event reaches the page once, whatever its listeners; the id only lets the page
    // pair a later unlisten with this call.
    return {CommandAnswer::Outcome::Ok, std::to_string(next_listener_++)};
  }
  if (name == "plugin:event|unlisten") {
    // The first failing check ends the test, so `problem` names only that argument.
    if (!argument(name, args, "event", &nlohmann::json::is_string, "a string", problem) ||
        !argument(name, args, "eventId", &nlohmann::json::is_number_integer, "an integer", problem))
      return rejected(problem);
    // Listen records nothing but the counter, so there is nothing to remove and any integer is
    // accepted.
    return null_result();
  }
  if (name == "plugin:opener|reveal_item_in_dir") {
    const nlohmann::json* path = argument(name, args, "path", &nlohmann::json::is_string, "a string", problem);
    if (!path) return rejected(problem);
    return from_status(reveal_item_in_dir(path->get<std::string>()));
  }
  if (name == "plugin:opener|open_url") {
    const nlohmann::json* url = argument(name, args, "url", &nlohmann::json::is_string, "a string", problem);
    if (!url) return rejected(problem);
    return from_status(open_url(url->get<std::string>()));
  }
  return rejected(std::string(name) + " not allowed: the page may only use plugin:path|sep, plugin:event|listen, "
                                      "plugin:event|unlisten, plugin:dialog|open, plugin:opener|reveal_item_in_dir "
                                      "and plugin:opener|open_url");
}

}  // namespace ovelle
