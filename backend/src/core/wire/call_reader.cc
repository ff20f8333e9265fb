// Reading one call's JSON with size and nesting capped before anything recurses: shared by every
// door.
#include "core/wire/call_reader.h"

namespace ovelle {

namespace {

constexpr const char* kNotJson = "the arguments are not valid JSON";
constexpr const char* kNotACall = "expected {\"cmd\": NAME, \"args\": {...}}";

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool only_space(std::string_view text) {
  for (char c : text)
    if (!is_json_space(c)) return false;
  return true;
}

/// The deepest nesting of arrays and objects, counted on the bytes alone (brackets inside
/// strings do not count). Stops early once past the cap, so the count costs one pass at most.
int nesting_depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size() && deepest <= kMaxCallDepth; ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::string oversize_call_text() {
  return "the call is larger than the limit of " + std::to_string(kMaxCallBytes) + " bytes";
}

ReadOutcome<nlohmann::json> read_json_value(std::string_view text) {
  if (text.size() > kMaxCallBytes) return {std::nullopt, oversize_call_text()};
  // The JSON parser takes a NUL byte for the end of its input and would accept whatever
  // follows it; no valid JSON text holds one.
  if (text.find('\0') != std::string_view::npos) return {std::nullopt, kNotJson};
  if (nesting_depth(text) > kMaxCallDepth)
    return {std::nullopt, "the arguments are nested more than " + std::to_string(kMaxCallDepth) + " levels deep"};
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return {std::nullopt, kNotJson};
  return {std::move(value), ""};
}

ReadOutcome<nlohmann::json> read_arguments(std::string_view text) {
  if (text.size() <= kMaxCallBytes && only_space(text)) return {nlohmann::json::object(), ""};
  return read_json_value(text);
}

ReadOutcome<Call> read_call(std::string_view text) {
  ReadOutcome<nlohmann::json> call = read_json_value(text);
  if (!call) return {std::nullopt, call.rejection == kNotJson ? kNotACall : call.rejection};
  auto cmd = call.value->find("cmd");
  if (!call.value->is_object() || cmd == call.value->end() || !cmd->is_string()) return {std::nullopt, kNotACall};
  Call out{cmd->get<std::string>(), nlohmann::json::object()};
  auto args = call.value->find("args");
  if (args != call.value->end()) out.args = std::move(*args);
  return {std::move(out), ""};
}

}  // namespace ovelle
