// Local wall-clock dates and times and their text forms, apart from the clock so tests can pin a
// time zone.
#include "core/base/local_time.h"

#include <array>
#include <cstdio>

namespace ovelle {

namespace {

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

/// Reads one numeric field of one to `width` digits from the front of `text`.
Result<int> take_field(std::string_view& text, size_t width) {
  if (text.empty()) return CommandError::date_parse("premature end of input");
  size_t n = 0;
  int value = 0;
  while (n < width && n < text.size() && text[n] >= '0' && text[n] <= '9') value = value * 10 + (text[n++] - '0');
  if (n == 0) return CommandError::date_parse("input contains invalid characters");
  text.remove_prefix(n);
  return value;
}

std::string format(const char* pattern, const LocalDateTime& t) {
  std::array<char, 64> buf{};
  std::snprintf(buf.data(), buf.size(), pattern, t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf.data();
}

}  // namespace

LocalDateTime to_local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalDateTime local_now() { return to_local(std::time(nullptr)); }

std::string format_stamp(const LocalDateTime& t) { return format("%04d%02d%02d%02d%02d", t); }

Result<LocalDateTime> parse_stamp(std::string_view text) {
  // Field widths of "%Y%m%d%H%M"; each field takes up to that many digits, so a short field
  // shifts the rest and the text fails as a whole.
  static constexpr std::array<size_t, 5> kWidths = {4, 2, 2, 2, 2};
  std::array<int, 5> v{};
  for (size_t i = 0; i < kWidths.size(); ++i) {
    Result<int> field = take_field(text, kWidths[i]);
    if (!field) return field.error();
    v[i] = *field;
  }
  if (!text.empty()) return CommandError::date_parse("trailing input");
  LocalDateTime t{v[0], v[1], v[2], v[3], v[4], 0};
  bool in_range = t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= days_in_month(t.year, t.month) &&
                  t.hour <= 23 && t.minute <= 59;
  if (!in_range) return CommandError::date_parse("input is out of range");
  return t;
}

std::string format_date(const LocalDateTime& t) { return format("%04d-%02d-%02d", t); }

std::string format_date_time(const LocalDateTime& t) { return format("%04d-%02d-%02d %02d:%02d:%02d", t); }

}  // namespace ovelle
