// The command line's snapshots, history, changes, delete and prune.
#include <algorithm>
#include <iostream>
#include <set>

#include "core/base/local_time.h"
#include "core/commands/tree_commands.h"
#include "core/forecast/path_forecast.h"
#include "core/snapshot/history_points.h"
#include "core/snapshot/snapshot_folder.h"
#include "shell/cli/changes_view.h"
#include "shell/cli/cli_commands.h"

namespace ovelle::cli {

using json = nlohmann::ordered_json;  // answers keep the key order of the wire

namespace {

// Lists, compares and deletes saved snapshots, working from the stored files without scanning the
// disk again. Commands that take a snapshot name resolve it through the session first and then use
// the name found, not the text typed. A comparison needs one snapshot opened as the current tree
// before the other is set against it. Pruning plans all its deletions before it makes the first.
// Answers come as JSON, CSV or text, and the advice and empty-list sentences meant for a person
// appear only in text.
json snapshot_json(const SnapshotEntry& e) {
  json j = json::object();
  j["name"] = e.name;
  j["root"] = e.root ? json(*e.root) : json(nullptr);
  j["time"] = e.time;
  j["size"] = e.size;
  return j;
}

/// "2026-12-16 05:30": snapshots are named to the minute.
std::string minute_of(const std::string& time) { return time.substr(0, 16); }

// The cells follow the order NAME, ROOT, TIME, >SIZE that the tables in this file declare. A
// snapshot with no recorded root shows "-".
std::vector<std::string> snapshot_row(const SnapshotEntry& e, const OutputStyle& style) {
  return {e.name, e.root.value_or("-"), minute_of(e.time), size_cell(e.size, style)};
}

/// Files from before roots were recorded are pruned among those of the same disk letter.
std::string retention_group(const SnapshotEntry& e) {
  // Takes the part of the name before the first underscore, so a name starting "C_" falls in the
  // group "letter C". A name with no underscore is used whole.
  return e.root ? *e.root : "letter " + e.name.substr(0, e.name.find('_'));
}

/// One line for each disk among the roots that fills within kWarnWithinDays.
void print_disk_warnings(Session& s, const std::vector<SnapshotEntry>& all) {
  // A set, so that a root with many snapshots is forecast and warned about once.
  std::set<std::string> roots;
  std::vector<std::string> recorded;
  for (const SnapshotEntry& e : all) {
    if (e.root) roots.insert(*e.root);
    recorded.push_back(e.disk);
  }
  // A forecast reads every snapshot again; roots that can be no disk need none.
  const std::vector<Volume> volumes = s.system().list_volumes();
  // The cheap test on the root comes first and spares the forecast for roots that fail it.
  for (const std::string& root : roots)
    if (can_have_disk(root, volumes, recorded))
      if (std::optional<std::string> warning = disk_full_warning(s, root)) std::cout << *warning << "\n";
}

}  // namespace

int snapshots_command(Session& s) {
  const OutputStyle& style = s.style();
  Result<std::vector<SnapshotEntry>> all = s.snapshots();
  if (!all) return fail(error_message(all.error()));
  if (style.json) {
    json out = json::array();
    for (const SnapshotEntry& e : *all) out.push_back(snapshot_json(e));
    std::cout << json_text(out) << "\n";
    return 0;
  }
  if (all->empty() && !style.csv) {
    std::cout << "No snapshots yet: ovelle scan PATH --save takes one.\n";
    return 0;
  }
  Table t({"NAME", "ROOT", "TIME", ">SIZE"});
  for (const SnapshotEntry& e : *all) t.add(snapshot_row(e, style));
  t.print(std::cout, style.csv);
  // Left out of CSV, where a line of prose would break the rows. JSON has returned before this
  // point.
  if (!style.csv) print_disk_warnings(s, *all);
  return 0;
}

int history_command(Session& s, const std::string& typed) {
  const OutputStyle& style = s.style();
  std::string path = s.scan_path(typed);
  // Oldest first by save time, snapshots of one minute by name.
  Result<std::vector<HistoryTimePoint>> points = entry_history_points(snapshot_folder(s.state().app_data_dir), path);
  if (!points) return fail(error_message(points.error()));
  // Handled before the empty case, so a path found in no snapshot gives an empty array and status
  // 0.
  if (style.json) {
    json out = json::array();
    for (const HistoryTimePoint& p : *points)
      out.push_back({{"date", p.date_time.substr(0, 10)}, {"time", minute_of(p.date_time)}, {"size", p.size}, {"snapshot", p.stem}});
    std::cout << json_text(out) << "\n";
    return 0;
  }
  if (points->empty() && !style.csv) {
    std::cout << "No snapshot holds " << visible_text(path) << ".\n";
    return 0;
  }
  Table t({"TIME", "SNAPSHOT", ">SIZE"});
  for (const HistoryTimePoint& p : *points)
    t.add({minute_of(p.date_time), p.stem, size_cell(static_cast<uint64_t>(p.size), style)});
  t.print(std::cout, style.csv);
  return 0;
}

// Compares two saved snapshots. Without a second name, the newest snapshot of the first one's root
// is taken, which may be the first one itself.
int changes_command(Session& s, const ChangesOptions& o) {
  const OutputStyle& style = s.style();
  Result<SnapshotEntry> from = s.find_snapshot(o.from);
  if (!from) return fail(error_message(from.error()));
  SnapshotEntry to;
  if (o.to) {
    Result<SnapshotEntry> named = s.find_snapshot(*o.to);
    if (!named) return fail(error_message(named.error()));
    to = *named;
  } else {
    // Without a recorded root there is nothing to search the newest snapshot by, so the second
    // name must be typed.
    if (!from->root) return fail(from->name + " does not record its root: name the snapshot to compare it with");
    Result<std::optional<SnapshotEntry>> newest = s.newest_of(*from->root);
    if (!newest) return fail(error_message(newest.error()));
    to = **newest;  // `from` itself is one of them
  }

  s.scan_progress();  // no entries to count, but the folder of an earlier scan would mislead
  // Must come before the comparisons: they take only the name of the older side and read the other
  // side from the session's current tree.
  Result<DirView> opened = s.with_progress("Reading snapshot", true, [&] { return open_snapshot(s.state(), to.name); });
  if (!opened) return fail(error_message(opened.error()));
  Result<SpaceReport> report =
      s.with_progress("Comparing", false, [&] { return where_space_went(s.state(), from->name, o.top); });
  if (!report) return fail(error_message(report.error()));
  // The opened snapshot is the current tree: its own record of what its scan left out.
  Result<ScopeComparison> scopes = compare_scan_scope(s.state(), from->name);
  if (!scopes) return fail(error_message(scopes.error()));

  if (style.json) {
    json out = json::object();
    out["from"] = from->name;
    out["to"] = to.name;
    out["changes"] = record_json(*report);
    out["from_scope"] = scope_json(scopes->snapshot);
    out["to_scope"] = scope_json(scopes->current);
    std::cout << json_text(out) << "\n";
    return 0;
  }
  // The heading and the note on differing scopes are for a person; CSV gets only the rows of
  // changes.
  if (!style.csv) {
    std::cout << from->name << " (" << minute_of(from->time) << ") -> " << to.name << " (" << minute_of(to.time)
              << "): " << root_change_text(*report, style) << "\n";
    if (!scopes->same()) std::cout << scope_note(scopes->current, scopes->snapshot, to.name, from->name) << "\n";
  }
  print_changes(std::cout, *report, style);
  return 0;
}

int delete_command(Session& s, const std::string& name) {
  Result<SnapshotEntry> found = s.find_snapshot(name);
  if (!found) return fail(error_message(found.error()));
  // Uses the name of the snapshot found, so the file removed and the name reported are the same.
  Status deleted = delete_snapshot_file(s.state(), found->name);
  if (!deleted) return fail(error_message(deleted.error()));
  if (s.style().json)
    std::cout << json_text(json{{"deleted", found->name}}) << "\n";
  else
    std::cout << "Deleted " << found->name << "\n";
  return 0;
}

// Deletes what the policy does not keep, or with dry_run only lists it. The choice of snapshots is
// the same in both cases.
int prune_command(Session& s, const RetentionPolicy& policy, bool dry_run) {
  const OutputStyle& style = s.style();
  Result<std::vector<SnapshotEntry>> all = s.snapshots();
  if (!all) return fail(error_message(all.error()));

  std::vector<DatedSnapshot> dated;
  for (const SnapshotEntry& e : *all) {
    Result<LocalDateTime> saved = parse_stamp(std::to_string(e.sort_key));
    // One unreadable date stops the command before anything is deleted, as the policy can only be
    // applied to a full list of dates.
    if (!saved) return fail("cannot read the date of " + e.name);
    dated.push_back({e.name, retention_group(e), *saved, e.finished});
  }
  std::vector<std::string> doomed = snapshots_to_prune(dated, policy);

  std::vector<SnapshotEntry> done;
  std::vector<std::string> failures;
  for (const std::string& name : doomed) {
    // The result is used without a test against end, which relies on each doomed name being one of
    // those passed in from all.
    auto entry = std::find_if(all->begin(), all->end(), [&](const SnapshotEntry& e) { return e.name == name; });
    if (!dry_run) {
      Status deleted = delete_snapshot_file(s.state(), name);
      if (!deleted) {
        // A failed deletion is noted and the loop goes on, so one stubborn file does not hold back
        // the others.
        failures.push_back("cannot delete " + name + ": " + error_message(deleted.error()));
        continue;
      }
    }
    done.push_back(*entry);
  }
  // Counts what the policy keeps, not what failed to go. Of 10 snapshots with 3 doomed and one
  // failure, 7 are kept, 2 are listed as deleted and one is reported as an error.
  size_t kept = all->size() - doomed.size();

  if (style.json) {
    json out = json::object();
    out["dry_run"] = dry_run;
    out["deleted"] = json::array();
    for (const SnapshotEntry& e : done) out["deleted"].push_back(snapshot_json(e));
    out["kept"] = kept;
    std::cout << json_text(out) << "\n";
  } else if (style.csv) {
    Table t({"NAME", "ROOT", "TIME", ">SIZE"});
    for (const SnapshotEntry& e : done) t.add(snapshot_row(e, style));
    t.print(std::cout, true);
  } else {
    Table t({"ACTION", "NAME", "ROOT", "TIME", ">SIZE"});
    for (const SnapshotEntry& e : done) {
      std::vector<std::string> row = snapshot_row(e, style);
      // Adds the cell for the ACTION column, which only this table has, in front of the shared
      // row.
      row.insert(row.begin(), dry_run ? "would delete" : "deleted");
      t.add(row);
    }
    if (!t.empty()) t.print(std::cout, false);
    std::cout << (done.empty() ? "Nothing to delete; " : "") << (dry_run ? "would keep " : "kept ") << kept
              << (kept == 1 ? " snapshot" : " snapshots") << ".\n";
  }
  // Printed after the answer and on standard error in all formats, so JSON and CSV stay whole; the
  // status of 1 tells a script that something failed.
  for (const std::string& f : failures) std::cerr << "ovelle: " << visible_text(f) << "\n";
  return failures.empty() ? 0 : 1;
}

}  // namespace ovelle::cli
