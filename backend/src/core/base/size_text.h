// Byte counts as people read them (1.5 GB), for disk descriptions and the command line.
#pragma once

#include <cstdint>
#include <string>

namespace ovelle {

/// A byte count in decimal units: "0 B", "1.50 kB", "1000.00 kB", "2 MB". Two decimals unless
/// the value in its unit is whole.
std::string size_text(uint64_t bytes);

}  // namespace ovelle
