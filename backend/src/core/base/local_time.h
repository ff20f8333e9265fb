// Local wall-clock dates and times and their text forms, apart from the clock so tests can pin a
// time zone.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace ovelle {

/// A wall-clock date and time with no time zone attached, to the second.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const LocalDateTime&) const = default;
};

/// `t` in the system's local time zone, daylight saving included.
LocalDateTime to_local(std::time_t t);

/// The current local time.
LocalDateTime local_now();

/// "%Y%m%d%H%M": twelve digits, minute precision, the save time in snapshot names.
std::string format_stamp(const LocalDateTime& t);

/// Reads "%Y%m%d%H%M" text as a naive date-time (seconds 0). Fails with a DateParseError
/// carrying "premature end of input" (text ends inside a field), "input contains invalid
/// characters" (a field does not start with a digit), "trailing input" (text after the minutes)
/// or "input is out of range" (no such month, day, hour or minute, February 30 included).
Result<LocalDateTime> parse_stamp(std::string_view text);

/// "%Y-%m-%d".
std::string format_date(const LocalDateTime& t);

/// "%Y-%m-%d %H:%M:%S".
std::string format_date_time(const LocalDateTime& t);

}  // namespace ovelle
