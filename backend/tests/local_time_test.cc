/*
 * Checks that epoch seconds become local wall-clock fields and that those fields survive a trip
 * through twelve-digit stamps. The zone is process-wide state, so the conversion test sets it
 * through a scoped guard, while the parsing tests compare fields directly and need no zone.
 */
#include "core/base/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ovelle {
namespace {

/// Sets the process's time zone for one test and puts the old one back.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    // Copied at once, because setenv may invalidate the text getenv points to.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own parsed zone; without tzset a conversion could still use the
    // previous one.
    tzset();
  }
  ~TimeZone() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(LocalTime, StampIsLocalWallClockWithDaylightSaving) {
  TimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  EXPECT_EQ(format_stamp(to_local(1736089620)), "202501051607");  // 2025-01-05 15:07 UTC, winter
  EXPECT_EQ(format_stamp(to_local(1751727600)), "202507051700");  // 2025-07-05 15:00 UTC, summer
  // Guards nest: this one restores the Berlin rule first, then berlin restores the original zone.
  TimeZone utc("UTC0");
  EXPECT_EQ(format_stamp(to_local(1736089620)), "202501051507");
  EXPECT_EQ(format_stamp(to_local(0)), "197001010000");
}

TEST(LocalTime, StampRoundTripsAndFormatsAsDates) {
  Result<LocalDateTime> t = parse_stamp("202412310905");
  ASSERT_TRUE(t) << t.error().text;
  // A stamp has no seconds, so parsing leaves them at 0.
  EXPECT_EQ(*t, (LocalDateTime{2024, 12, 31, 9, 5, 0}));
  EXPECT_EQ(format_stamp(*t), "202412310905");
  EXPECT_EQ(format_date(*t), "2024-12-31");
  EXPECT_EQ(format_date_time(*t), "2024-12-31 09:05:00");
  Result<LocalDateTime> leap = parse_stamp("202402292359");
  ASSERT_TRUE(leap);
  EXPECT_EQ(format_date(*leap), "2024-02-29");
}

TEST(LocalTime, ParseFailuresCarryTheParserMessages) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "premature end of input"},
      {"2025", "premature end of input"},
      {"2025010515", "premature end of input"},
      {"2025010515071", "trailing input"},
      {"202501051507.db", "trailing input"},
      {"2025x1051507", "input contains invalid characters"},
      {"-20250105150", "input contains invalid characters"},
      {"202513051507", "input is out of range"},
      {"202500051507", "input is out of range"},
      {"202502301200", "input is out of range"},
      {"202302291200", "input is out of range"},
      {"202501052400", "input is out of range"},
      {"202501051260", "input is out of range"},
  };
  // "-20250105150" has exactly twelve characters, so a length check alone would let it through.
  for (const Case& c : cases) {
    Result<LocalDateTime> t = parse_stamp(c.text);
    ASSERT_FALSE(t) << c.text;
    EXPECT_EQ(t.error().kind, ErrorKind::DateParseError);
    EXPECT_EQ(t.error().text, c.message) << c.text;
  }
}

}  // namespace
}  // namespace ovelle
