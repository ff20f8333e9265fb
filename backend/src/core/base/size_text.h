// Byte counts as people read them (1.5 GB), for disk descriptions and the command line.
#pragma once

#include <cstdint>
#include <string>

namespace ovelle {

/// A byte count in decimal units: "0 B", "1.50 kB", "1000.00 kB", "2 MB". Two decimals unless
/// the value in its unit is whole.
std::string size_text(uint64_t bytes);

/// A byte count in the page's binary units, with the same figures as the page: "0 B",
/// "1.5 KiB", "4.77 MiB", "1 MiB" for 1048575. Up to two decimals, halves rounded up, no trailing
/// zeros. The units say base 1024 (KiB), where the page, whose texts are fixed, writes KB.
std::string binary_size_text(uint64_t bytes);

}  // namespace ovelle
