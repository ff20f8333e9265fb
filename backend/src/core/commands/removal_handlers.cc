// The commands that change files, as the dispatcher calls them.
#include "core/commands/removal_handlers.h"

#include "core/base/json_writer.h"
#include "core/base/utf8.h"
#include "core/wire/wire_records.h"

namespace ovelle {

namespace {

// Common body of trash, delete and restore. A null ctx.removal means this door forbids changes, so
// it is tested before being dereferenced. An Error answer means the whole call was refused with
// nothing touched; once the paths pass the checks, a failure on one path is reported inside an Ok
// answer, so callers must look at each entry's "done".
CommandAnswer change(CommandContext& ctx, const CallArgs& in, RemovalKind kind) {
  std::vector<std::string> paths = in.text_list("paths");
  if (!ctx.removal) return {CommandAnswer::Outcome::Error, changes_not_allowed().to_json()};
  Result<RemovalReport> report =
      change_entries(ctx.state, ctx.system, *ctx.removal, paths, kind, RemovalScope::TreeOnScreen);
  if (!report) return {CommandAnswer::Outcome::Error, report.error().to_json()};
  return {CommandAnswer::Outcome::Ok, removal_report_json(*report, kind)};
}

}  // namespace

std::string removal_report_json(const RemovalReport& report, RemovalKind kind) {
  JsonWriter w;
  w.begin_object();
  w.key("entries").begin_array();
  for (const RemovalOutcome& e : report.entries) {
    w.begin_object();
    // File names on disk may hold bytes that aren't valid UTF-8, which JSON text can't carry, so
    // paths and messages are converted lossily. A name altered this way no longer spells the entry
    // on disk.
    w.key("path").string(to_lossy_utf8(e.path));
    w.key("done").boolean(e.done);
    if (e.done) w.key("error").null();
    else w.key("error").string(to_lossy_utf8(e.error));
    // Only a delete can leave part of an entry behind, so trash and restore entries lack both keys
    // instead of carrying a zero and an empty list.
    if (kind == RemovalKind::Delete) {
      w.key("left_count").u64(e.left.count);
      w.key("left").begin_array();
      for (const auto& [path, reason] : e.left.kept) {
        w.begin_object();
        w.key("path").string(to_lossy_utf8(path));
        w.key("error").string(to_lossy_utf8(reason));
        w.end_object();
      }
      w.end_array();
    }
    w.end_object();
  }
  w.end_array();
  // The root view is present whenever a non-empty tree is installed, even if every path failed and
  // the tree stayed the same. Otherwise the key is still written, as null.
  if (report.root) write_json(w.key("root"), *report.root);
  else w.key("root").null();
  w.end_object();
  return w.take();
}

CommandAnswer on_move_to_trash(CommandContext& ctx, const CallArgs& in) { return change(ctx, in, RemovalKind::Trash); }

CommandAnswer on_delete_permanently(CommandContext& ctx, const CallArgs& in) {
  return change(ctx, in, RemovalKind::Delete);
}

CommandAnswer on_restore_from_trash(CommandContext& ctx, const CallArgs& in) {
  return change(ctx, in, RemovalKind::Restore);
}

CommandAnswer on_open_entry(CommandContext& ctx, const CallArgs& in) {
  const std::string path = in.text("path");
  // Opening depends on the same pointer as changing files, so a door that forbids changes refuses
  // this too. The checks on the path itself are made in open_entry.
  if (!ctx.removal) return {CommandAnswer::Outcome::Error, opening_not_allowed().to_json()};
  Status opened = open_entry(ctx.state, *ctx.removal, path);
  if (!opened) return {CommandAnswer::Outcome::Error, opened.error().to_json()};
  return {CommandAnswer::Outcome::Ok, "null"};
}

CommandAnswer on_changes_allowed(CommandContext& ctx, const CallArgs&) {
  // Tests the pointer that the other handlers test, so the page's answer agrees with what they
  // will do. The strings are already complete JSON values.
  return {CommandAnswer::Outcome::Ok, ctx.removal ? "true" : "false"};
}

}  // namespace ovelle
