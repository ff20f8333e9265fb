// A small JSON writer that appends to one buffer: answers of tens of megabytes are written without
// building a document first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovelle {

/// Appends compact JSON to one buffer. Answers can hold a hundred thousand records, so they are
/// written straight into text instead of being built as a document first. Commas are placed
/// automatically; the caller is responsible for balanced begin/end calls.
class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view k);
  JsonWriter& string(std::string_view s);
  JsonWriter& u64(uint64_t v);
  JsonWriter& i64(int64_t v);
  JsonWriter& boolean(bool v);
  JsonWriter& null();
  /// Inserts already-encoded JSON as one value.
  JsonWriter& raw(std::string_view json);

  void reserve(size_t n) { out_.reserve(n); }
  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  bool need_comma_ = false;
};

/// Writes `s` as a JSON string literal (quotes included) onto `out`; bytes that are not UTF-8
/// are written in the lossy form (U+FFFD).
void append_json_string(std::string& out, std::string_view s);

}  // namespace ovelle
