// Reading a command's arguments by their wire keys, with the bridge's rejection texts for missing
// or mistyped ones.
#include "core/wire/call_args.h"

namespace ovelle {

using nlohmann::json;

namespace {

/// How the argument reader names a value it did not expect.
std::string describe(const json& v) {
  // Scalars are quoted with their value and containers are named by kind alone, so a large array
  // or object does not end up in the rejection text. dump() puts the quotes and escapes around a
  // string itself.
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case json::value_t::string: return "string " + v.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

const json* CallArgs::find(const char* key) const {
  // Checked first because the iterator from find() is dereferenced below, and a non-object has no
  // keys to find. The pointer returned leads into the caller's JSON value, which must outlive this
  // reader.
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

const json& CallArgs::require(const char* key) const {
  // A key that is present with null passes here; the caller's type check then rejects it as
  // "invalid type: null", not as missing.
  if (const json* v = find(key)) return *v;
  throw ArgumentRejection{"command " + std::string(command_) + " missing required key " + key};
}

ArgumentRejection CallArgs::wrong_type(const char* key, const json& v, const char* expected) const {
  return {"invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
          "`: invalid type: " + describe(v) + ", expected " + expected};
}

std::string CallArgs::text(const char* key) const {
  const json& v = require(key);
  if (!v.is_string()) throw wrong_type(key, v, "a string");
  return v.get<std::string>();
}

bool CallArgs::boolean(const char* key) const {
  const json& v = require(key);
  if (!v.is_boolean()) throw wrong_type(key, v, "a boolean");
  return v.get<bool>();
}

int64_t CallArgs::integer(const char* key) const {
  const json& v = require(key);
  // is_number_integer() holds for signed and unsigned values alike, and the parser stores
  // non-negative integers as unsigned. Without the range test 9223372036854775808 would wrap to a
  // negative number in the cast; here it is rejected. 3.0 is a float and is rejected too.
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX))
    throw wrong_type(key, v, "i64");
  return v.get<int64_t>();
}

std::vector<std::string> CallArgs::text_list(const char* key) const {
  const json& v = require(key);
  if (!v.is_array()) throw wrong_type(key, v, "a sequence");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const json& item : v) {
    // The item is described, not the list: ["a", 5] is rejected under the list's key with "integer
    // `5`, expected a string". One bad item rejects the whole list.
    if (!item.is_string()) throw wrong_type(key, item, "a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::vector<std::string>> CallArgs::optional_text_list(const char* key) const {
  const json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  // The key is known to be present and not null here, so the second lookup in text_list cannot
  // report it as missing; only a wrong type can still throw.
  return text_list(key);
}

std::optional<std::string> CallArgs::optional_text(const char* key) const {
  const json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw wrong_type(key, *v, "a string");
  return v->get<std::string>();
}

std::optional<bool> CallArgs::optional_boolean(const char* key) const {
  const json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_boolean()) throw wrong_type(key, *v, "a boolean");
  return v->get<bool>();
}

std::optional<int64_t> CallArgs::optional_integer(const char* key) const {
  const json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  return integer(key);
}

std::optional<SizeBasis> CallArgs::optional_usage() const {
  std::optional<std::string> usage = optional_text("usage");
  if (!usage) return std::nullopt;
  // Matched exactly, case included, so "Disk" is refused. The two words are the ones basis_name
  // writes back.
  if (*usage == "disk") return SizeBasis::Disk;
  if (*usage == "apparent") return SizeBasis::Apparent;
  throw ArgumentRejection{"invalid args `usage` for command `" + std::string(command_) +
                          "`: expected \"disk\" or \"apparent\""};
}

}  // namespace ovelle
