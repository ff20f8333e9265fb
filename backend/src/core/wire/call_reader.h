// Reading one call's JSON with size and nesting capped before anything recurses: shared by every
// door.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ovelle {

/// Largest call text any door reads: a request body, one line of `invoke -`, an argument text.
/// Real calls are a few kilobytes at most (the path words of a very deep folder); the cap keeps
/// a broken or hostile caller from filling memory, and it is far above anything the page sends.
constexpr size_t kMaxCallBytes = size_t{8} << 20;

/// Deepest nesting of arrays and objects in a call. Real calls nest two deep; the JSON value's
/// copy and printing recurse once per level, so an unchecked depth can overflow the stack.
constexpr int kMaxCallDepth = 64;

/// One call as a door received it: the command name and its argument value (an empty object
/// when the caller sent none).
struct Call {
  std::string name;
  nlohmann::json args;
};

/// What a reader made of a text: the value, or the plain-text rejection to answer.
template <class T>
struct ReadOutcome {
  std::optional<T> value;
  std::string rejection;

  explicit operator bool() const { return value.has_value(); }
};

/// Text of a call past kMaxCallBytes; doors that refuse early (HTTP 413) answer it too.
std::string oversize_call_text();

/// One JSON value with nothing but white space around it. Size, NUL bytes and depth are
/// checked on the raw bytes before anything is parsed or built.
ReadOutcome<nlohmann::json> read_json_value(std::string_view text);

/// A command's argument text: empty (or white space only) is an empty object; otherwise one
/// JSON value as read_json_value reads it.
ReadOutcome<nlohmann::json> read_arguments(std::string_view text);

/// One {"cmd": NAME, "args": VALUE} object; "args" may be left out.
ReadOutcome<Call> read_call(std::string_view text);

}  // namespace ovelle
