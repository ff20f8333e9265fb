// The command table: each wire name, where it runs, and a handler that reads the arguments and
// writes the answer.
#include "core/commands/dispatcher.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/base/host_path.h"
#include "core/base/json_writer.h"
#include "core/base/utf8.h"
#include "core/commands/fleet_handlers.h"
#include "core/commands/history_commands.h"
#include "core/commands/removal_handlers.h"
#include "core/commands/tree_commands.h"
#include "core/commands/forecast_command.h"
#include "core/commands/treemap_command.h"
#include "core/scan/disk_list.h"
#include "core/scan/scan_root_check.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/wire/call_args.h"
#include "core/wire/compact_listing.h"
#include "core/wire/wire_records.h"

namespace ovelle {

using nlohmann::json;

namespace {

// The text must already be JSON, because wrapped() pastes an Ok body in without quoting it.
CommandAnswer ok(std::string json_text) { return {CommandAnswer::Outcome::Ok, std::move(json_text)}; }

// Like a result, an error record is kept as JSON text, so wrapped() can paste it in unchanged.
CommandAnswer failed(const CommandError& e) { return {CommandAnswer::Outcome::Error, e.to_json()}; }

// The common ending for commands that return a value: an error becomes the record, a value goes
// through the to_json overload for its type. A new result type needs such an overload before a
// handler can use this.
template <class T>
CommandAnswer answer(const Result<T>& r) {
  if (!r) return failed(r.error());
  return ok(to_json(*r));
}

// For commands that succeed without a value: the page still gets valid JSON, the literal null.
CommandAnswer answer(const Status& r) {
  if (!r) return failed(r.error());
  return ok("null");
}

// The handlers: each reads its arguments by their wire keys, calls the command (tree_commands.h or a
// lower module with plain data) and writes its answer.

CommandAnswer on_greet(CommandContext&, const CallArgs& in) {
  JsonWriter w;
  w.string("Hello, " + in.text("name") + "! Ovelle's backend is listening.");
  return ok(w.take());
}

CommandAnswer on_list_disks(CommandContext& ctx, const CallArgs&) { return answer(list_disks(ctx.system)); }

CommandAnswer on_scan(CommandContext& ctx, const CallArgs& in) {
  std::string target = in.text("target");
  std::string snapshot_stem = in.text("snapshotFile");
  bool compare = in.boolean("snapshotFlag");
  // Both optional: a call without them walks as every scan did before they existed.
  ScanScope scope;
  // Without the key the scope keeps its default exclusions. A list that does not parse ends the
  // call here, before the scan starts and before the installed tree can be touched.
  if (std::optional<std::vector<std::string>> patterns = in.optional_text_list("exclude")) {
    Result<ExclusionRules> rules = ExclusionRules::parse(*patterns);
    if (!rules) return failed(rules.error());
    scope.exclusions = std::move(*rules);
  }
  scope.cross_file_systems = in.optional_boolean("crossFileSystems").value_or(false);
  std::optional<SizeBasis> usage = in.optional_usage();
  // The count is sent as a bare number, which is valid JSON as it stands. With no listener
  // attached the sink reports true, so a missing emitter does not look like a failed delivery;
  // otherwise the emitter's own result goes back to the scan. The lambda holds `ctx` by reference
  // and is used for this call only.
  ProgressSink progress = [&](uint64_t count) { return !ctx.emit || ctx.emit("progress", std::to_string(count)); };
  return answer(scan_and_install(ctx.state, ctx.system, target, snapshot_stem, compare, progress, scope, usage));
}

// Writes one complete object as a value, so the caller must have written its key just before.
// Patterns may hold bytes that are not valid text, hence the lossy conversion.
void write_scope(JsonWriter& w, const RecordedScope& scope) {
  w.begin_object();
  w.key("exclusions").begin_array();
  for (const std::string& p : scope.exclusions) w.string(to_lossy_utf8(p));
  w.end_array();
  w.key("cross_file_systems").boolean(scope.crossed_file_systems);
  w.end_object();
}

// Answers with both scopes as well as the verdict, so the page can show what differs and not only
// that something does.
CommandAnswer on_compare_scan_scope(CommandContext& ctx, const CallArgs& in) {
  Result<ScopeComparison> c = compare_scan_scope(ctx.state, in.text("snapshot"));
  if (!c) return failed(c.error());
  JsonWriter w;
  w.begin_object();
  w.key("same").boolean(c->same());
  w.key("current");
  write_scope(w, c->current);
  w.key("snapshot");
  write_scope(w, c->snapshot);
  w.end_object();
  return ok(w.take());
}

CommandAnswer on_save_snapshot(CommandContext& ctx, const CallArgs& in) {
  // The page learns the new snapshot from the catalogue: the answer stays null.
  Result<std::optional<std::string>> saved = save_snapshot(ctx.state, ctx.system, in.text("selectedDisk"));
  // Only a failure is passed on; the optional text in a successful result is dropped.
  if (!saved) return failed(saved.error());
  return ok("null");
}

CommandAnswer on_list_directory(CommandContext& ctx, const CallArgs& in) {
  std::vector<std::string> path = in.text_list("pathList");
  bool compare = in.boolean("snapshotFlag");
  std::string snapshot_stem = in.text("prevSnapshotFilePath");
  const bool compact = in.optional_boolean("compact").value_or(false);
  // Read with the compact form only; a negative count keeps nothing.
  ListingOptions options;
  if (compact)
    if (std::optional<int64_t> n = in.optional_integer("largest"))
      options.largest = static_cast<size_t>(std::max<int64_t>(*n, 0));
  // Unlike `largest`, these two apply to the full form as well as the compact one.
  options.usage = in.optional_usage();
  options.mounts = in.optional_boolean("mounts").value_or(false);
  Result<DirListing> listing = list_directory(ctx.state, path, compare, snapshot_stem, options);
  // Errors have the same shape in both forms, so a failed listing takes this way out even when the
  // compact form was asked for. Past this line the listing is known to hold a value.
  if (!listing || !compact) return answer(listing);
  JsonWriter w;
  write_compact_json(w, *listing);
  return ok(w.take());
}

// The most records one page may ask for: far more than a table shows, far less than a folder can hold.
constexpr int64_t kPageLimit = 10'000;

CommandAnswer on_list_page(CommandContext& ctx, const CallArgs& in) {
  // All arguments are read before any value is judged, so a missing key or a wrong type is
  // rejected before an unknown sort or a bad range is reported as an error.
  PageRequest request;
  request.path_list = in.text_list("pathList");
  const std::string sort = in.text("sortBy");
  request.descending = in.boolean("descending");
  const int64_t offset = in.integer("offset");
  const int64_t limit = in.integer("limit");
  // An absent snapshot and an empty one mean the same: no comparison. The flag is derived from the
  // stem, so the two cannot disagree.
  request.stem = in.optional_text("snapshot").value_or("");
  request.snapshot_flag = !request.stem.empty();
  request.find = in.optional_text("find");
  request.options.usage = in.optional_usage();
  request.options.mounts = in.optional_boolean("mounts").value_or(false);
  request.changed_only = in.optional_boolean("changedOnly").value_or(false);
  // The sort name is checked here so that the error can list the accepted names.
  const std::optional<PageSort> by = page_sort_named(sort);
  if (!by) return failed(CommandError::general("Cannot sort by " + sort + ": the sorts are " + page_sort_names()));
  // The range checks must come before the casts to unsigned below: an offset of -1 would otherwise
  // turn into 18446744073709551615.
  if (offset < 0) return failed(CommandError::general("The offset " + std::to_string(offset) + " is below 0"));
  // Both ends are allowed: 0 and 10000 pass, -1 and 10001 are refused. The limit is refused and
  // not clamped, so a caller never gets a shorter page than it asked for without being told.
  if (limit < 0 || limit > kPageLimit)
    return failed(CommandError::general("The limit " + std::to_string(limit) + " is not between 0 and " +
                                        std::to_string(kPageLimit)));
  request.sort = *by;
  request.offset = static_cast<uint64_t>(offset);
  request.limit = static_cast<uint64_t>(limit);
  Result<ListingPage> page = list_page(ctx.state, request);
  if (!page) return failed(page.error());
  JsonWriter w;
  write_page_json(w, *page);
  return ok(w.take());
}

CommandAnswer on_list_snapshots(CommandContext& ctx, const CallArgs&) {
  return answer(list_snapshot_files(ctx.state));
}

CommandAnswer on_list_snapshot_records(CommandContext& ctx, const CallArgs&) {
  return answer(snapshots_newest_first(ctx.state));
}

CommandAnswer on_delete_snapshot(CommandContext& ctx, const CallArgs& in) {
  return answer(delete_snapshot_file(ctx.state, in.text("selectedRowFileName")));
}

CommandAnswer on_entry_history(CommandContext& ctx, const CallArgs& in) {
  in.text("rootPath");  // read for its type only: the history needs the full path alone
  return answer(path_history(ctx.state, in.text("absolutePath")));
}

CommandAnswer on_snapshot_folder_path(CommandContext& ctx, const CallArgs&) {
  JsonWriter w;
  // A folder path may hold bytes that are not valid text, so the answer is for showing and may
  // differ from the real path.
  w.string(to_lossy_utf8(native_text(snapshot_folder(ctx.state.app_data_dir))));
  return ok(w.take());
}

// This runs on the serial command thread while disk_scan runs on the async pool, so the request
// can get through during a scan. The answer only says that the request was made, not that a scan
// has stopped.
CommandAnswer on_cancel_scan(CommandContext& ctx, const CallArgs&) {
  ctx.state.scan_cancel.cancel();
  return ok("null");
}

CommandAnswer on_unreadable_folders(CommandContext& ctx, const CallArgs&) {
  const UnreadableFolders unreadable = unreadable_folders(ctx.state);
  JsonWriter w;
  w.begin_object();
  w.key("count").u64(unreadable.count);
  w.key("paths").begin_array();
  for (const std::string& p : unreadable.paths) w.string(p);
  w.end_array();
  w.end_object();
  return ok(w.take());
}

CommandAnswer on_check_scan_root(CommandContext&, const CallArgs& in) {
  // A root with a problem is still an Ok answer, with the problem as its result; null means the
  // check had nothing to report.
  std::optional<RootCheck> check = check_scan_root(in.text("target"));
  if (!check) return ok("null");
  JsonWriter w;
  w.begin_object();
  w.key("problem").string(root_problem_name(check->problem));
  w.key("reason").string(to_lossy_utf8(check->reason));
  w.end_object();
  return ok(w.take());
}

CommandAnswer on_open_snapshot(CommandContext& ctx, const CallArgs& in) {
  return answer(open_snapshot(ctx.state, in.text("snapshot"), in.optional_usage()));
}

CommandAnswer on_where_space_went(CommandContext& ctx, const CallArgs& in) {
  std::string snapshot_stem = in.text("snapshot");
  // An absent limit becomes 50, while 0 becomes 1 and 5000 becomes 1000. After the clamp the cast
  // to size_t below cannot meet a negative number.
  int64_t limit = std::clamp<int64_t>(in.optional_integer("limit").value_or(50), 1, 1000);
  return answer(where_space_went(ctx.state, snapshot_stem, static_cast<size_t>(limit)));
}

CommandAnswer on_largest_files(CommandContext& ctx, const CallArgs& in) {
  std::vector<std::string> path = in.text_list("pathList");
  // The limit is passed on as it was read, without the clamp used in on_where_space_went, so
  // largest_files receives it signed.
  int64_t limit = in.optional_integer("limit").value_or(50);
  std::optional<std::string> type = in.optional_text("type");
  // A call that names no usage is answered in apparent sizes. The listing handlers pass the
  // missing choice on instead and leave the default to the command.
  SizeBasis basis = in.optional_usage().value_or(SizeBasis::Apparent);
  return answer(largest_files(ctx.state, path, limit, type, basis));
}

CommandAnswer on_find_entries(CommandContext& ctx, const CallArgs& in) {
  std::vector<std::string> path = in.text_list("pathList");
  std::string pattern = in.text("pattern");
  bool case_sensitive = in.optional_boolean("caseSensitive").value_or(false);
  // Without a limit the search is asked for as many entries as kNameSearchCap.
  int64_t limit = in.optional_integer("limit").value_or(static_cast<int64_t>(kNameSearchCap));
  SizeBasis basis = in.optional_usage().value_or(SizeBasis::Apparent);
  return answer(find_entries(ctx.state, path, pattern, case_sensitive, limit, basis));
}

CommandAnswer on_tree_root(CommandContext& ctx, const CallArgs& in) {
  // The usage stays optional here, so tree_root can tell a missing choice from an explicit one.
  return answer(tree_root(ctx.state, in.optional_usage(), in.optional_boolean("mounts").value_or(false)));
}

CommandAnswer on_items_below(CommandContext& ctx, const CallArgs& in) {
  Result<ItemsBelow> items = items_below(ctx.state, in.text_list("pathList"));
  if (!items) return failed(items.error());
  JsonWriter w;
  write_json(w, *items);
  return ok(w.take());
}

CommandAnswer on_file_types(CommandContext& ctx, const CallArgs& in) {
  std::vector<std::string> path = in.text_list("pathList");
  SizeBasis basis = in.optional_usage().value_or(SizeBasis::Apparent);
  return answer(file_types(ctx.state, path, basis));
}

/// Where a command runs: on the serial command thread, or on the async pool when it may take
/// long (a scan, a save) or touch the disk while the page waits.
enum class Runs { Main, Async };

using Handler = CommandAnswer (*)(CommandContext&, const CallArgs&);

// One row of the table. The handler is a plain function pointer, which lets the whole table be
// constexpr; what a call needs reaches it through the context and the arguments.
struct Command {
  std::string_view name;  // the wire name, exactly as the page sends it
  Runs runs;
  Handler handler;
};

// Every command, the one place that names them on the wire.
constexpr Command kCommands[] = {
    {"greet", Runs::Main, on_greet},
    {"retreive_disks", Runs::Main, on_list_disks},
    {"disk_scan", Runs::Async, on_scan},
    {"write_current_tree", Runs::Async, on_save_snapshot},
    {"query_new_dir_object", Runs::Main, on_list_directory},
    {"list_page", Runs::Main, on_list_page},
    {"get_local_snapshot_files", Runs::Main, on_list_snapshots},
    {"delete_snapshot_file", Runs::Main, on_delete_snapshot},
    {"get_path_historical_data", Runs::Main, on_entry_history},
    {"get_snapshot_storage_path", Runs::Async, on_snapshot_folder_path},
    {"cancel_scan", Runs::Main, on_cancel_scan},
    {"get_unreadable_folders", Runs::Main, on_unreadable_folders},
    {"check_scan_root", Runs::Async, on_check_scan_root},
    {"open_snapshot", Runs::Async, on_open_snapshot},
    {"where_space_went", Runs::Async, on_where_space_went},
    {"largest_files", Runs::Async, on_largest_files},
    {"find_entries", Runs::Async, on_find_entries},
    {"get_file_types", Runs::Async, on_file_types},
    {"treemap_layout", Runs::Async, on_treemap_layout},
    {"treemap_names", Runs::Async, on_treemap_names},
    {"compare_scan_scope", Runs::Async, on_compare_scan_scope},
    {"get_items_below", Runs::Main, on_items_below},
    {"get_tree_root", Runs::Main, on_tree_root},
    {"compare_current_tree", Runs::Async, on_compare_current_tree},
    {"prepare_comparison", Runs::Async, on_prepare_comparison},
    {"resolve_path", Runs::Main, on_resolve_path},
    {"get_path_history_points", Runs::Main, on_path_history_points},
    {"get_scan_counts", Runs::Main, on_scan_counts},
    {"forecast_path", Runs::Async, on_forecast_path},
    {"list_snapshots", Runs::Main, on_list_snapshot_records},
    {"move_to_trash", Runs::Async, on_move_to_trash},
    {"delete_permanently", Runs::Async, on_delete_permanently},
    {"restore_from_trash", Runs::Async, on_restore_from_trash},
    {"open_entry", Runs::Async, on_open_entry},
    {"changes_allowed", Runs::Main, on_changes_allowed},
    // Async: a store across the network may answer slowly, and must not hold up the page.
    {"fleet_store", Runs::Main, on_fleet_store},
    {"fleet_hosts", Runs::Async, on_fleet_hosts},
    {"fleet_history", Runs::Async, on_fleet_history},
    {"fleet_changes", Runs::Async, on_fleet_changes},
    {"fleet_tree", Runs::Async, on_fleet_tree},
};

// Names must match exactly, case included, and the first match wins, so a second row with the same
// name would never be reached. The pointer leads into the constant table and stays valid for the
// life of the program.
const Command* find_command(std::string_view name) {
  for (const Command& c : kCommands)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

std::string CommandAnswer::wrapped() const {
  std::string out;
  // The 16 spare bytes cover the longest wrapper: 12 for the rejected key with its brace, 2 quotes
  // and the closing brace make 15. Escapes in a rejection text can still make the string grow.
  out.reserve(body.size() + 16);
  switch (outcome) {
    case Outcome::Ok: out.append("{\"ok\":").append(body); break;
    case Outcome::Error: out.append("{\"err\":").append(body); break;
    case Outcome::Rejected:
      out.append("{\"rejected\":");
      // A rejection is plain text, unlike the other two bodies, so it must be quoted and escaped
      // to become JSON.
      append_json_string(out, body);
      break;
  }
  out += '}';
  return out;
}

bool is_known_command(std::string_view name) { return find_command(name) != nullptr; }

// An unknown name gives false, so a caller that goes by this answer keeps it on the serial thread,
// where dispatch rejects it.
bool runs_async(std::string_view name) {
  const Command* c = find_command(name);
  return c && c->runs == Runs::Async;
}

CommandAnswer dispatch(CommandContext& ctx, std::string_view name, const json& args) {
  const Command* command = find_command(name);
  // An unknown command is a rejection and not an error record, since no handler ever ran.
  if (!command) return {CommandAnswer::Outcome::Rejected, "Command " + std::string(name) + " not found"};
  try {
    // The arguments are wrapped inside the try, so a rejection thrown then or by a read in the
    // handler is caught below. The handlers above read their arguments before calling their
    // command, so a rejected call has changed nothing; a new handler should keep that order. Other
    // exceptions pass through to the caller.
    return command->handler(ctx, CallArgs(name, args));
  } catch (const ArgumentRejection& r) {
    return {CommandAnswer::Outcome::Rejected, r.text};
  }
}

}  // namespace ovelle
