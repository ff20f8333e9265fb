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

}  // namespace
}  // namespace ovelle
