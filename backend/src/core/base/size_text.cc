// Byte counts as people read them (1.5 GB), for disk descriptions and the command line.
#include "core/base/size_text.h"

#include <array>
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

}  // namespace ovelle
