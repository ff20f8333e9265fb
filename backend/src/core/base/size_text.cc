// Byte counts as people read them (1.5 GB), for disk descriptions and the command line.
#include "core/base/size_text.h"

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace ovelle {

std::string size_text(uint64_t bytes) {
  constexpr std::array<const char*, 9> kUnits = {"B", "kB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  while (value >= 1000.0 && unit + 1 < kUnits.size()) {
    value /= 1000.0;
    ++unit;
  }
  const bool whole = value - std::floor(value) <= DBL_EPSILON;
  char text[64];
  std::snprintf(text, sizeof text, whole ? "%.0f %s" : "%.2f %s", value, kUnits[unit]);
  return text;
}

std::string binary_size_text(uint64_t bytes) {
  constexpr std::array<const char*, 9> kUnits = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
  const double magnitude = static_cast<double>(bytes);
  size_t unit = 0;
  while (unit + 1 < kUnits.size() && std::pow(1024.0, static_cast<double>(unit + 1)) <= magnitude) ++unit;
  // As the page's Math.round: halves up. Dividing by a power of two is exact.
  double scaled = unit == 0 ? std::floor(magnitude + 0.5)
                            : std::floor(magnitude / std::pow(1024.0, static_cast<double>(unit)) * 100 + 0.5) / 100;
  if (scaled == 1024 && unit + 1 < kUnits.size()) {  // 1023.999 KiB reads as 1 MiB
    scaled = 1;
    ++unit;
  }
  // The shortest text that reads back as the value, as the page prints a number.
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text - 8, scaled);
  *end = '\0';
  return std::string(text) + " " + kUnits[unit];
}

}  // namespace ovelle
