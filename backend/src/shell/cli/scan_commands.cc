// The command line's scan, largest, find and types: a scan of a typed path, compared and saved on
// request, or asked one question.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/base/host_path.h"
#include "core/base/local_time.h"
#include "core/commands/tree_commands.h"
#include "core/scan/scan_root_check.h"
#include "shell/cli/changes_view.h"
#include "shell/cli/cli_commands.h"
#include "shell/cli/interrupt.h"

namespace ovelle::cli {

using json = nlohmann::ordered_json;  // answers keep the key order of the wire
namespace fs = std::filesystem;

// Runs the scans behind four commands and prints what they find as text, CSV or JSON. Each command
// turns the typed path into a scan path, has unscannable refuse it early, and installs a fresh
// tree in the session state through scan. Everything after that, from totals to searches and
// comparisons, reads that installed tree, so the scan has to come first. Ctrl-C is looked at
// before the scan's own result. Answers go to standard output, while failures and the list of
// unreadable folders go to standard error, which keeps JSON and CSV output parseable.
int fail(const std::string& message) {
  std::cerr << "ovelle: " << visible_text(message) << "\n";
  return 1;
}

namespace {

/// Refuses what cannot be scanned with a message about the path as typed: the scan itself
/// answers one text for all of these cases.
std::optional<std::string> unscannable(const std::string& typed, const std::string& path) {
  // No value from the check means that the folder can be scanned, and the caller goes on.
  std::optional<RootCheck> check = check_scan_root(path);
  if (!check) return std::nullopt;
  switch (check->problem) {
    case RootProblem::Missing: return "no such folder: " + typed;
    case RootProblem::NotAFolder: return "not a folder: " + typed;
    case RootProblem::Denied: return "permission denied: you cannot read the folder " + typed + " (" + check->reason + ")";
    // Leaves the switch for the general message below, which also serves a problem that no case
    // names.
    case RootProblem::Unreadable: break;
  }
  return "cannot read the folder " + typed + " (" + check->reason + ")";
}

/// How many folders below the root the scan could not read, with the first few, on standard
/// error: the sizes above leave them out.
UnreadableFolders report_unreadable(Session& s) {
  // The count covers every such folder, while paths may hold fewer of them. The whole record is
  // returned so that JSON answers can repeat it without asking the tree again.
  UnreadableFolders unreadable = unreadable_folders(s.state());
  if (unreadable.count == 0) return unreadable;
  std::cerr << "ovelle: " << count_text(unreadable.count) << (unreadable.count == 1 ? " folder" : " folders")
            << " could not be read; their contents are not counted:\n";
  for (const std::string& p : unreadable.paths) std::cerr << "  " << visible_text(p) << "\n";
  // The test also protects the unsigned subtraction, which would wrap round if paths were the
  // longer. With a count of 12 and 5 paths listed, the last line says "and 7 more".
  if (unreadable.count > unreadable.paths.size())
    std::cerr << "  and " << count_text(unreadable.count - unreadable.paths.size()) << " more\n";
  return unreadable;
}

json unreadable_json(const UnreadableFolders& u) {
  json out = json::object();
  out["count"] = u.count;
  out["paths"] = u.paths;
  return out;
}

SizeBasis basis_of(const OutputStyle& style) { return style.disk_usage ? SizeBasis::Disk : SizeBasis::Apparent; }

/// The title of a size column, which says which size it holds.
std::string size_title(const OutputStyle& style) { return style.disk_usage ? ">ON DISK" : ">SIZE"; }

/// A scan of `path` installed as the current tree; its root's view, its size in the basis asked.
Result<DirView> scan(Session& s, const std::string& path, const std::optional<std::string>& compare_with) {
  // Taken before the work starts, so that the scan has a sink to report entries to while the
  // progress line is up. The basis passed with it decides which size the returned root view
  // carries.
  ProgressSink progress = s.scan_progress();
  return s.with_progress("Scanning", true, [&] {
    return scan_and_install(s.state(), s.system(), path, compare_with.value_or(""), compare_with.has_value(), progress,
                            s.scope(), basis_of(s.style()));
  });
}

/// The status for a run that Ctrl-C stopped, after saying so.
int stopped(Session& s, int signal) {
  // A count of zero drops the "after ... entries" part. The closing words hold because
  // scan_command asks about the signal once more before it starts to save.
  uint64_t entries = s.progress_count();
  std::cerr << "ovelle: scan stopped" << (entries ? " after " + count_text(entries) + " entries" : "")
            << "; nothing was saved\n";
  return interrupted_exit_code(signal);
}

}  // namespace

Result<ScanScope> scan_scope(const std::vector<std::string>& patterns, const std::vector<std::string>& files,
                             bool cross_file_systems) {
  // Patterns from the files come first, in the order the files were given, and those typed on the
  // command line follow. All are parsed together, so one bad pattern fails the whole scope.
  std::vector<std::string> all;
  for (const std::string& name : files) {
    std::ifstream in(path_from_text(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Catches both a file that did not open and one that failed while being read. An empty file
    // passes: copying nothing sets the fail bit on text, not on in, and the file then adds no
    // patterns.
    if (!in) return CommandError::general("cannot read the exclude file " + name);
    for (std::string& p : exclusion_lines(text.str())) all.push_back(std::move(p));
  }
  all.insert(all.end(), patterns.begin(), patterns.end());
  Result<ExclusionRules> rules = ExclusionRules::parse(all);
  if (!rules) return rules.error();
  return ScanScope{std::move(*rules), cross_file_systems};
}

// Works in a fixed order: find the snapshot to compare with, scan, compare, save, print. Each step
// returns on failure, so a failed comparison leaves no new snapshot behind, and nothing reaches
// standard output until all the steps have succeeded.
int scan_command(Session& s, const ScanOptions& o) {
  const OutputStyle& style = s.style();
  std::string path = s.scan_path(o.path);
  if (auto refused = unscannable(o.path, path)) return fail(*refused);

  // Looked up before the scan, so that a wrong snapshot name fails at once and not after a long
  // walk of the disk.
  std::optional<SnapshotEntry> base;
  if (o.compare) {
    // The word "latest" is taken literally here and means the newest snapshot of this same path.
    // Other values go to find_snapshot as a name.
    if (*o.compare == "latest") {
      Result<std::optional<SnapshotEntry>> newest = s.newest_of(path);
      if (!newest) return fail(error_message(newest.error()));
      // Two layers are unwrapped: the outer one fails when the snapshots could not be looked up,
      // the inner one is empty when there is none for this path.
      if (!*newest) return fail("no snapshot of " + path + " to compare with yet (scan it with --save first)");
      base = **newest;
    } else {
      Result<SnapshotEntry> named = s.find_snapshot(*o.compare);
      if (!named) return fail(error_message(named.error()));
      base = *named;
    }
  }
  std::optional<std::string> base_name;
  if (base) base_name = base->name;

  // Only the scan is timed. Comparing and saving do not count towards the seconds shown.
  auto started = std::chrono::steady_clock::now();
  Result<DirView> root = scan(s, path, base_name);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Tested before the root's error, so that an interrupted scan is reported as stopped, with the
  // exit code for its signal, and not as an ordinary failure.
  if (int signal = interrupting_signal()) return stopped(s, signal);
  if (!root) return fail(error_message(root.error()));
  const uint64_t size = root->size;
  // Both sizes are fetched whatever basis was asked for, since the JSON and the text answer show
  // the two side by side.
  const RootSizes sizes = root_sizes(s.state());
  const TreeCounts counts = tree_counts(s.state());
  const uint64_t files = counts.files, folders = counts.folders;
  const UnreadableFolders unreadable = report_unreadable(s);

  std::optional<SpaceReport> changes;
  std::optional<ScopeComparison> scopes;
  if (base) {
    Result<ScopeComparison> compared = compare_scan_scope(s.state(), base->name);
    if (!compared) return fail(error_message(compared.error()));
    scopes = std::move(*compared);
    Result<SpaceReport> report =
        s.with_progress("Comparing", false, [&] { return where_space_went(s.state(), base->name, o.top); });
    if (!report) return fail(error_message(report.error()));
    changes = std::move(*report);
  }

  std::optional<std::string> saved;
  if (o.save) {
    // Asked again because Ctrl-C may have come during the comparison, after the first test.
    if (int signal = interrupting_signal()) return stopped(s, signal);
    Result<std::optional<std::string>> written =
        s.with_progress("Saving snapshot", false, [&] { return save_snapshot(s.state(), s.system(), path); });
    if (!written) return fail(error_message(written.error()));
    // An empty inner value is no error from the save itself, but there was no tree to write, so it
    // still ends in a failure status.
    if (!*written) return fail("there is no scan to save");
    saved = **written;
  }

  if (style.json) {
    json out = json::object();
    out["path"] = path;
    out["size"] = size;
    out["usage"] = basis_name(root->basis.value_or(SizeBasis::Apparent));
    out["apparent_size"] = sizes.apparent;
    out["disk_usage"] = sizes.disk;
    out["files"] = files;
    out["folders"] = folders;
    // Rounded to the millisecond: 1.23456 becomes 1234.56, then 1235, and is written as 1.235.
    out["seconds"] = std::round(seconds * 1000) / 1000;
    // Parts that were not asked for are written as null, so that a reader finds the same keys in
    // every answer.
    out["snapshot"] = saved ? json(*saved) : json(nullptr);
    out["compared_with"] = base ? json(base->name) : json(nullptr);
    out["changes"] = changes ? record_json(*changes) : json(nullptr);
    out["scope"] = scope_json({s.scope().exclusions.patterns(), s.scope().cross_file_systems});
    out["compared_scope"] = scopes ? scope_json(scopes->snapshot) : json(nullptr);
    out["unreadable_folders"] = unreadable_json(unreadable);
    std::cout << json_text(out) << "\n";
    return 0;
  }
  if (style.csv) {
    Table t({"PATH", size_title(style), ">FILES", ">FOLDERS", ">SECONDS", "SNAPSHOT"});
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.3f", seconds);
    t.add({path, size_cell(size, style), std::to_string(files), std::to_string(folders), secs, saved.value_or("")});
    t.print(std::cout, true);
    return 0;
  }
  std::cout << visible_text(path) << "\n";
  std::cout << "Size     " << size_cell(sizes.apparent, style) << "\n";
  std::cout << "On disk  " << size_cell(sizes.disk, style) << "\n";
  std::cout << "Holds    " << count_text(files) << (files == 1 ? " file" : " files") << " in " << count_text(folders)
            << (folders == 1 ? " folder" : " folders") << "\n";
  std::cout << "Scanned  " << count_text(files + folders + 1) << " entries in " << duration_text(seconds) << "\n";
  if (saved) std::cout << "Saved    " << *saved << "\n";
  // The warning is looked up only when this run saved a snapshot; otherwise the optional stays
  // empty and nothing is printed.
  if (std::optional<std::string> warning = saved ? disk_full_warning(s, path) : std::nullopt) std::cout << *warning << "\n";
  // Dereferencing changes and scopes is sound here: both were filled whenever base is set, or the
  // command has already returned.
  if (base) {
    std::cout << "\nSince " << base->name << " (" << base->time << "): " << root_change_text(*changes, style) << "\n";
    // Otherwise what only one scan left out reads as deleted or added, with nothing to say why.
    if (!scopes->same()) std::cout << scope_note(scopes->current, scopes->snapshot, "This scan", "the snapshot") << "\n";
    print_changes(std::cout, *changes, style);
  }
  return 0;
}

int largest_command(Session& s, const LargestOptions& o) {
  const OutputStyle& style = s.style();
  std::string path = s.scan_path(o.path);
  if (auto refused = unscannable(o.path, path)) return fail(*refused);
  Result<DirView> root = scan(s, path, std::nullopt);
  if (int signal = interrupting_signal()) return stopped(s, signal);
  if (!root) return fail(error_message(root.error()));
  Result<std::vector<LargestFile>> files = largest_files(s.state(), {}, static_cast<int64_t>(o.top), std::nullopt,
                                                          basis_of(style));
  if (!files) return fail(error_message(files.error()));
  // Comes after the question has succeeded, so a failed one prints its error without this list.
  const UnreadableFolders unreadable = report_unreadable(s);

  if (style.json) {
    json out = json::object();
    out["path"] = path;
    out["usage"] = basis_name(basis_of(style));
    out["files"] = json::array();
    for (const LargestFile& f : *files) out["files"].push_back(record_json(f));
    out["unreadable_folders"] = unreadable_json(unreadable);
    std::cout << json_text(out) << "\n";
    return 0;
  }
  // Only the terminal gets a sentence in place of an empty table. JSON has already answered with
  // an empty array, and CSV goes on to the table.
  if (files->empty() && !style.csv) {
    std::cout << "No files below " << visible_text(path) << ".\n";
    return 0;
  }
  Table t({size_title(style), "MODIFIED", "PATH"});
  for (const LargestFile& f : *files) {
    // Whole seconds, as the answer's timestamps give them; a time before 1970 reads as 1970.
    const std::time_t secs = static_cast<std::time_t>(std::max<FileTime>(f.modified, 0) / 1'000'000'000);
    // The first 16 characters keep the date, the hour and the minute, as in "2026-12-16 05:30".
    t.add({size_cell(f.size, style), format_date_time(to_local(secs)).substr(0, 16), f.path});
  }
  t.print(std::cout, style.csv);
  return 0;
}

namespace {

/// Scans `typed` for a command that asks one question of the tree: 0 when the tree is in place,
/// else the exit status, the failure already said.
int scan_for_question(Session& s, const std::string& typed, std::string& path) {
  // Set before any check, so the caller's path is filled even on failure. Callers use it only when
  // the status is 0.
  path = s.scan_path(typed);
  if (auto refused = unscannable(typed, path)) return fail(*refused);
  Result<DirView> root = scan(s, path, std::nullopt);
  if (int signal = interrupting_signal()) return stopped(s, signal);
  if (!root) return fail(error_message(root.error()));
  return 0;
}

/// "12.3 %" for a terminal; the plain number "12.34" for a spreadsheet.
std::string percent_text(double share, bool csv) {
  char text[32];
  // The share is a fraction of one: 0.1234 is multiplied by 100 before it is formatted. The
  // doubled percent sign prints a single one.
  std::snprintf(text, sizeof text, csv ? "%.2f" : "%.1f %%", share * 100);
  return text;
}

}  // namespace

int find_command(Session& s, const FindOptions& o) {
  const OutputStyle& style = s.style();
  // Refused before the scan, so that the mistake costs no waiting.
  if (o.pattern.empty()) return fail("the pattern is empty");
  std::string path;
  // Any status but 0 is passed straight on, since the message has already been printed.
  if (int status = scan_for_question(s, o.path, path)) return status;
  Result<NameSearch> found =
      find_entries(s.state(), {}, o.pattern, o.case_sensitive, static_cast<int64_t>(o.top), basis_of(style));
  if (!found) return fail(error_message(found.error()));
  const UnreadableFolders unreadable = report_unreadable(s);

  if (style.json) {
    json out = json::object();
    out["path"] = path;
    out["pattern"] = o.pattern;
    out["usage"] = basis_name(basis_of(style));
    json record = record_json(*found);
    // Lifts the fields of the search record to the top level beside path and usage. A field with
    // the same name as one set above would replace its value.
    for (auto& [key, value] : record.items()) out[key] = value;
    out["unreadable_folders"] = unreadable_json(unreadable);
    std::cout << json_text(out) << "\n";
    return 0;
  }
  if (found->entries.empty() && !style.csv) {
    std::cout << "Nothing below " << visible_text(path) << " is named like " << visible_text(o.pattern) << ".\n";
    return 0;
  }
  Table t({size_title(style), "MODIFIED", "PATH"});
  for (const NameMatch& e : found->entries) {
    const std::time_t secs = static_cast<std::time_t>(std::max<FileTime>(e.modified, 0) / 1'000'000'000);
    // A folder ends in "/", as in the list of changes: "node_modules" names both kinds.
    t.add({size_cell(e.size, style), format_date_time(to_local(secs)).substr(0, 16), e.path + (e.is_dir ? "/" : "")});
  }
  t.print(std::cout, style.csv);
  // The hint about --top appears only while the number asked for is below kNameSearchCap, as a
  // larger one could not bring more matches beyond that cap.
  if (found->capped && !style.csv)
    std::cout << "The largest " << count_text(found->entries.size()) << " of " << count_text(found->matched)
              << " matches" << (o.top < kNameSearchCap ? "; --top N shows more" : "") << ".\n";
  return 0;
}

int types_command(Session& s, const TypesOptions& o) {
  const OutputStyle& style = s.style();
  std::string path;
  if (int status = scan_for_question(s, o.path, path)) return status;
  Result<std::vector<FileTypeTotal>> types = file_types(s.state(), {}, basis_of(style));
  if (!types) return fail(error_message(types.error()));
  const UnreadableFolders unreadable = report_unreadable(s);

  if (style.json) {
    json out = json::object();
    out["path"] = path;
    out["usage"] = basis_name(basis_of(style));
    // Holds all the types: --top shortens only the terminal's table.
    out["types"] = record_json(*types);
    out["unreadable_folders"] = unreadable_json(unreadable);
    std::cout << json_text(out) << "\n";
    return 0;
  }
  if (types->empty() && !style.csv) {
    std::cout << "No files below " << visible_text(path) << ".\n";
    return 0;
  }
  // A spreadsheet gets every type; a terminal the largest few and a line for the rest.
  const size_t shown = style.csv ? types->size() : std::min(types->size(), o.top);
  Table t({"TYPE", size_title(style), ">FILES", ">SHARE"});
  for (size_t i = 0; i < shown; ++i) {
    const FileTypeTotal& type = (*types)[i];
    t.add({type.type, size_cell(type.size, style), style.csv ? std::to_string(type.count) : count_text(type.count),
           percent_text(type.share, style.csv)});
  }
  t.print(std::cout, style.csv);
  // Cannot be true for CSV, where shown equals the number of types. With 12 types and a top of 10,
  // the last 2 are added up into one line.
  if (shown < types->size()) {
    uint64_t size = 0, count = 0;
    for (size_t i = shown; i < types->size(); ++i) size += (*types)[i].size, count += (*types)[i].count;
    std::cout << "and " << count_text(types->size() - shown) << " more types: " << size_cell(size, style) << " in "
              << count_text(count) << (count == 1 ? " file" : " files") << "; --top N shows more.\n";
  }
  return 0;
}

}  // namespace ovelle::cli
