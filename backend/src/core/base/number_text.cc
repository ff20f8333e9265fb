// Reading unsigned decimal text with the error records the page expects, without exceptions or
// locale.
#include "core/base/number_text.h"

namespace ovelle {

Result<uint64_t> parse_u64(std::string_view text) {
  if (text.empty()) return CommandError::parse_int("cannot parse integer from empty string");
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (digits.empty()) return CommandError::parse_int("invalid digit found in string");
  uint64_t value = 0;
  // Read left to right; the first problem met is the one reported.
  for (char c : digits) {
    if (c < '0' || c > '9') return CommandError::parse_int("invalid digit found in string");
    unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return CommandError::parse_int("number too large to fit in target type");
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace ovelle
