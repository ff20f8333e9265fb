#include "core/base/size_text.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

TEST(SizeText, DecimalUnitsWithTwoDecimalsUnlessWhole) {
  struct Case {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {999, "999 B"},
      {1000, "1 kB"},
      {1500, "1.50 kB"},
      {999999, "1000.00 kB"},
      {1000000, "1 MB"},
      {2000000, "2 MB"},
      {1234567890, "1.23 GB"},
      {1005, "1.00 kB"},  // not whole, rounds to .00
      {1015, "1.01 kB"},  // 1.015 is below the half way in binary
      {18446744073709551615ull, "18.45 EB"},
  };
  for (const Case& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

// The page's formatSize figures (frontend/src/model/format.ts) in binary units.
TEST(SizeText, BinaryUnitsWithThePagesFigures) {
  struct Case {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1, "1 B"},
      {1000, "1000 B"},
      {1023, "1023 B"},
      {1024, "1 KiB"},
      {1025, "1 KiB"},
      {1536, "1.5 KiB"},
      {1048575, "1 MiB"},  // 1023.999 KiB rounds up into the next unit
      {5000000, "4.77 MiB"},
      {10012288, "9.55 MiB"},
      {23910000000ull, "22.27 GiB"},
      {18446744073709551615ull, "16 EiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(binary_size_text(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace ovelle
