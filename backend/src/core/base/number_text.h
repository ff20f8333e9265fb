// Reading unsigned decimal text with the error records the page expects, without exceptions or
// locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/result.h"

namespace ovelle {

/// Reads unsigned decimal text: digits only, one optional leading "+". Failures are
/// ParseIntError records carrying "cannot parse integer from empty string", "invalid digit found
/// in string" or "number too large to fit in target type".
Result<uint64_t> parse_u64(std::string_view text);

}  // namespace ovelle
