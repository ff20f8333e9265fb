// Compare with, typed paths, history with times and the walk count, as the dispatcher calls them.
#include "core/commands/history_commands.h"

#include "core/snapshot/history_points.h"
#include "core/base/json_writer.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/commands/tree_comparison.h"
#include "core/scan/typed_path.h"
#include "core/wire/wire_records.h"

namespace ovelle {

namespace {

// Works for any record that has a to_json overload. The commands below that build their JSON by
// hand return a bare null, string or count instead of a record.
template <class T>
CommandAnswer answer(const Result<T>& r) {
  if (!r) return {CommandAnswer::Outcome::Error, r.error().to_json()};
  return {CommandAnswer::Outcome::Ok, to_json(*r)};
}

}  // namespace

CommandAnswer on_compare_current_tree(CommandContext& ctx, const CallArgs& in) {
  std::string stem = in.text("snapshot");
  return answer(compare_current_tree(ctx.state, stem, in.optional_usage()));
}

CommandAnswer on_prepare_comparison(CommandContext& ctx, const CallArgs& in) {
  // Only the success of the Result matters: `!started` asks whether it holds an error, not whether
  // its bool is false. Both true and false therefore answer null.
  Result<bool> started = prepare_comparison(ctx.state, in.text("snapshot"));
  if (!started) return {CommandAnswer::Outcome::Error, started.error().to_json()};
  JsonWriter w;
  w.null();
  return {CommandAnswer::Outcome::Ok, w.take()};
}

CommandAnswer on_resolve_path(CommandContext& ctx, const CallArgs& in) {
  JsonWriter w;
  // resolve_scan_path returns plain text rather than a Result, so this command has no error branch
  // of its own.
  w.string(resolve_scan_path(ctx.system, in.text("path")));
  return {CommandAnswer::Outcome::Ok, w.take()};
}

CommandAnswer on_path_history_points(CommandContext& ctx, const CallArgs& in) {
  // The lookup gets the snapshot folder and the path, not the tree on screen, so the chart doesn't
  // depend on which tree is installed.
  return answer(entry_history_points(snapshot_folder(ctx.state.app_data_dir), in.text("absolutePath")));
}

CommandAnswer on_scan_counts(CommandContext& ctx, const CallArgs&) {
  JsonWriter w;
  w.begin_object();
  // The counter is read without taking the tree lock. A caller compares two readings: 3 before a
  // comparison and 3 after it means no walk was started in between.
  w.key("walks").u64(ctx.state.walks_started.load());
  w.end_object();
  return {CommandAnswer::Outcome::Ok, w.take()};
}

}  // namespace ovelle
