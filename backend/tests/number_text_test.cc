/*
 * Checks which texts parse_u64 accepts as unsigned 64-bit decimals, and which error kind and
 * message each rejected text yields.
 */
#include "core/base/number_text.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

TEST(NumberText, ReadsUnsignedDecimal) {
  struct Case {
    const char* text;
    uint64_t value;
  } cases[] = {{"0", 0}, {"1234", 1234}, {"+7", 7}, {"007", 7}, {"18446744073709551615", UINT64_MAX}};
  // A leading plus and leading zeros are accepted, and the largest row is the top of the range.
  for (const Case& c : cases) {
    Result<uint64_t> v = parse_u64(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
}

TEST(NumberText, FailuresCarryTheParserMessages) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "cannot parse integer from empty string"},
      {"+", "invalid digit found in string"},
      {"-1", "invalid digit found in string"},
      {"12 ", "invalid digit found in string"},
      {"1234.db", "invalid digit found in string"},
      {"18446744073709551616", "number too large to fit in target type"},
      {"99999999999999999999", "number too large to fit in target type"},
  };
  // 18446744073709551616 is UINT64_MAX + 1 and has just as many digits, so counting digits cannot
  // detect overflow. An empty text and a lone sign have different messages.
  for (const Case& c : cases) {
    Result<uint64_t> v = parse_u64(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error().kind, ErrorKind::ParseIntError);
    EXPECT_EQ(v.error().text, c.message) << c.text;
  }
}

}  // namespace
}  // namespace ovelle
