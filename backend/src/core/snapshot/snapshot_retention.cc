// Which snapshots a keep-last/daily/weekly/monthly policy deletes: pure, so the rules are table-
// tested.
#include "core/snapshot/snapshot_retention.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>

namespace ovelle {

namespace {

using namespace std::chrono;

sys_days day_of(const LocalDateTime& t) {
  return sys_days(year(t.year) / month(static_cast<unsigned>(t.month)) / day(static_cast<unsigned>(t.day)));
}

long day_key(const LocalDateTime& t) { return t.year * 10000L + t.month * 100L + t.day; }

long month_key(const LocalDateTime& t) { return t.year * 100L + t.month; }

/// ISO 8601 week: weeks start on Monday and belong to the year that holds their Thursday, so
/// 2026-12-31 (a Thursday) is in week 53 of 2026 and 2027-01-01 too.
long week_key(const LocalDateTime& t) {
  sys_days d = day_of(t);
  sys_days thursday = d - days(weekday(d).iso_encoding() - 1) + days(3);
  year_month_day thursday_date(thursday);
  sys_days first_of_year = sys_days(thursday_date.year() / January / 1);
  long week = (thursday - first_of_year).count() / 7 + 1;
  return static_cast<int>(thursday_date.year()) * 100L + week;
}

/// Marks the newest snapshot of each of the first `count` distinct buckets, walking newest first.
template <class Key>
void keep_newest_per_bucket(const std::vector<const DatedSnapshot*>& newest_first, unsigned count, Key key,
                            std::vector<bool>& keep) {
  long previous = -1;
  for (size_t i = 0; i < newest_first.size() && count > 0; ++i) {
    long k = key(newest_first[i]->saved);
    if (k == previous) continue;
    previous = k;
    keep[i] = true;
    --count;
  }
}

auto newest_first_order(const DatedSnapshot* a, const DatedSnapshot* b) {
  auto rank = [](const DatedSnapshot* s) {
    const LocalDateTime& t = s->saved;
    return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, s->finished, s->stem);
  };
  return rank(a) > rank(b);
}

}  // namespace

std::vector<std::string> snapshots_to_prune(std::vector<DatedSnapshot> snapshots, const RetentionPolicy& policy) {
  std::map<std::string, std::vector<const DatedSnapshot*>> by_root;
  for (const DatedSnapshot& s : snapshots) by_root[s.root].push_back(&s);

  std::vector<const DatedSnapshot*> doomed;
  for (auto& [root, group] : by_root) {
    std::sort(group.begin(), group.end(), newest_first_order);
    std::vector<bool> keep(group.size(), false);
    keep[0] = true;
    for (size_t i = 0; i < group.size() && i < policy.last; ++i) keep[i] = true;
    keep_newest_per_bucket(group, policy.daily, day_key, keep);
    keep_newest_per_bucket(group, policy.weekly, week_key, keep);
    keep_newest_per_bucket(group, policy.monthly, month_key, keep);
    for (size_t i = 0; i < group.size(); ++i)
      if (!keep[i]) doomed.push_back(group[i]);
  }
  std::sort(doomed.begin(), doomed.end(), newest_first_order);
  std::vector<std::string> stems;
  for (const DatedSnapshot* s : doomed) stems.push_back(s->stem);
  return stems;
}

}  // namespace ovelle
