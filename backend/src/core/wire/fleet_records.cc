// The fleet store's records as JSON: times in UTC as ISO 8601 text, sizes in bytes, a missing
// value as null.
#include "core/wire/fleet_records.h"

#include <cstdio>

namespace ovelle {

namespace {

/// "2025-12-06T05:46:40Z": the civil date of the day count, computed here rather than with
/// gmtime, which the two systems spell differently.
std::string iso_time(int64_t ns) {
  // Division truncates toward zero, so times before 1970 need both corrections below to round
  // down. For ns = -1, secs goes from 0 to -1, then rest from -1 to 86399 and days from 0 to -1,
  // which prints 1969-12-31T23:59:59Z.
  int64_t secs = ns / 1000000000;
  if (ns % 1000000000 < 0) --secs;
  int64_t days = secs / 86400;
  int64_t rest = secs % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970-01-01 to a proleptic Gregorian date, in eras of 400 years.
  const int64_t z = days + 719468;
  // Years are counted from 1 March, which puts the leap day last and keeps the month arithmetic
  // regular. Day 20428 gives z = 739896, era 5, doe 9411, yoe 25, doy 280 and mp 9, which is 6
  // December 2025. The subtraction for a negative z makes the division round down.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  const int64_t year = yoe + era * 400 + (month <= 2);
  // Nanoseconds in 64 bits reach about 292 years either side of 1970, so the year has four digits
  // and the text takes 20 characters and a terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

// Fixed notation with one decimal, never an exponent: 12.34 is written as 12.3.
void real(JsonWriter& w, double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.1f", v);
  w.raw(text);
}

void maybe(JsonWriter& w, const std::optional<int64_t>& v) { v ? w.i64(*v) : w.null(); }

// `compared` decides whether prev_size and kind appear at all. With a comparison both keys are
// present and null has a meaning: no prev_size for a new folder, no kind for an unchanged one.
void write_folder(JsonWriter& w, const FleetFolder& f, bool compared) {
  w.begin_object();
  w.key("name").string(f.name);
  w.key("path").string(f.path);
  w.key("size");
  maybe(w, f.size);
  w.key("folders").i64(f.folders);
  w.key("files").i64(f.files);
  if (compared) {
    w.key("prev_size");
    maybe(w, f.prev_size);
    w.key("kind");
    f.kind ? w.string(folder_change_kind_name(*f.kind)) : w.null();
  }
  w.end_object();
}

}  // namespace

std::string_view folder_change_kind_name(FolderChangeKind k) {
  switch (k) {
    case FolderChangeKind::New: return "new";
    case FolderChangeKind::Deleted: return "deleted";
    case FolderChangeKind::Grown: return "grown";
    case FolderChangeKind::Shrunk: return "shrunk";
  }
  // Reached only by a value outside the enumerators. With no default case above, a compiler can
  // warn when a new kind is added without a name.
  return "grown";
}

void write_json(JsonWriter& w, const FleetHost& h) {
  w.begin_object();
  w.key("host_name").string(h.host_name);
  w.key("machine_id").string(h.machine_id);
  w.key("last_push").string(iso_time(h.last_push));
  w.key("roots").begin_array();
  for (const FleetRoot& r : h.roots) {
    w.begin_object();
    w.key("path").string(r.path);
    w.key("snapshots").i64(r.snapshots);
    w.key("last_snapshot").string(r.last_stem);
    w.key("last_time").string(iso_time(r.last_snapshot));
    w.key("size").i64(r.size);
    w.key("disk_total");
    maybe(w, r.disk_total);
    w.key("disk_free");
    maybe(w, r.disk_free);
    w.key("growth_per_week");
    // real() returns nothing, and both arms of a conditional must then be void, hence the cast on
    // the writer that null() returns.
    r.growth_per_week ? real(w, *r.growth_per_week) : (void)w.null();
    w.key("full_in_days");
    r.full_in_days ? real(w, *r.full_in_days) : (void)w.null();
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

void write_json(JsonWriter& w, const FolderHistory& h) {
  w.begin_object();
  w.key("host_name").string(h.host_name);
  w.key("root").string(h.root);
  w.key("path").string(h.path);
  w.key("points").begin_array();
  // A point without a size is still written, with null, so a snapshot in which the folder was
  // absent shows as a gap in the history.
  for (const FolderPoint& p : h.points) {
    w.begin_object();
    w.key("snapshot").string(p.stem);
    w.key("time").string(iso_time(p.time));
    w.key("size");
    maybe(w, p.size);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

void write_json(JsonWriter& w, const FleetChanges& c) {
  w.begin_object();
  w.key("host_name").string(c.host_name);
  w.key("root").string(c.root);
  w.key("from").string(c.from_stem);
  w.key("from_time").string(iso_time(c.from_time));
  w.key("to").string(c.to_stem);
  w.key("to_time").string(iso_time(c.to_time));
  w.key("size").i64(c.size);
  w.key("prev_size").i64(c.prev_size);
  // These totals come from the record and are not counted from `items`, which is cut at a limit
  // and may hold fewer entries.
  w.key("new_folders").u64(c.new_folders);
  w.key("deleted_folders").u64(c.deleted_folders);
  w.key("changed_folders").u64(c.changed_folders);
  w.key("items").begin_array();
  for (const FolderChange& item : c.items) {
    w.begin_object();
    w.key("path").string(item.path);
    w.key("kind").string(folder_change_kind_name(item.kind));
    w.key("size").i64(item.size);
    w.key("prev_size").i64(item.prev_size);
    // Signed, current minus previous: a folder that went from 500 to 300 bytes gives -200, and a
    // deleted one gives minus its previous size.
    w.key("change").i64(item.change());
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

void write_json(JsonWriter& w, const GrowingFolder& g) {
  w.begin_object();
  w.key("host_name").string(g.host_name);
  w.key("path").string(g.path);
  w.key("size").i64(g.size);
  w.key("growth").i64(g.growth);
  w.end_object();
}

void write_json(JsonWriter& w, const FleetTree& t) {
  // The one test for a comparison, also passed to write_folder so that the folder and its children
  // carry the same keys. compare_time cannot serve for this: it is 0 when unset, which would print
  // as a date in 1970.
  const bool compared = t.compare_stem.has_value();
  w.begin_object();
  w.key("host_name").string(t.host_name);
  w.key("root").string(t.root);
  w.key("snapshot").string(t.stem);
  w.key("time").string(iso_time(t.time));
  w.key("compare_to");
  compared ? w.string(*t.compare_stem) : w.null();
  w.key("compare_time");
  compared ? w.string(iso_time(t.compare_time)) : w.null();
  w.key("folder");
  write_folder(w, t.folder, compared);
  w.key("children").begin_array();
  for (const FleetFolder& c : t.children) write_folder(w, c, compared);
  w.end_array();
  w.end_object();
}

}  // namespace ovelle
