// Reading a command's arguments by their wire keys, with the bridge's rejection texts for missing
// or mistyped ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/tree/scan_tree.h"

namespace ovelle {

/// A call's argument that is missing or of the wrong type, with the bridge's rejection text.
/// Thrown by CallArgs and caught where the call is answered; it never crosses a door.
struct ArgumentRejection {
  std::string text;
};

/// Reads one call's arguments by key (matched exactly; other keys are ignored). A missing key
/// throws "command NAME missing required key KEY"; a value of another type throws
/// "invalid args `KEY` for command `NAME`: invalid type: ..., expected ...".
class CallArgs {
 public:
  /// `args` is the argument object; null or any non-object has no keys.
  CallArgs(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  std::string text(const char* key) const;
  bool boolean(const char* key) const;
  int64_t integer(const char* key) const;
  std::vector<std::string> text_list(const char* key) const;

  /// Keys that may be left out: absent or null gives nothing, another type is still rejected.
  std::optional<std::string> optional_text(const char* key) const;
  std::optional<bool> optional_boolean(const char* key) const;
  std::optional<int64_t> optional_integer(const char* key) const;
  std::optional<std::vector<std::string>> optional_text_list(const char* key) const;

  /// The optional "usage" argument: "disk" or "apparent"; absent or null gives nothing. Any
  /// other text is refused rather than answered in a basis the caller did not ask for.
  std::optional<SizeBasis> optional_usage() const;

 private:
  const nlohmann::json* find(const char* key) const;
  const nlohmann::json& require(const char* key) const;
  ArgumentRejection wrong_type(const char* key, const nlohmann::json& v, const char* expected) const;

  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace ovelle
