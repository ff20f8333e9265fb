/*
 * Turns a command's name and JSON arguments into an answer. dispatch refuses unknown names and
 * hands the others to run, which reads the arguments, calls the command and has its result written
 * as JSON. A command's own failure comes back as an Error, while a bad argument is thrown as
 * ArgumentRejection and becomes Rejected in dispatch. wrapped() then puts the answer into an
 * object whose single key names the outcome.
 */
#include "core/dispatcher.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/call_args.h"
#include "core/dir_query.h"
#include "core/disk_list.h"
#include "core/disk_scan.h"
#include "core/json_writer.h"
#include "core/path_history.h"
#include "core/snapshot_catalogue.h"
#include "core/snapshot_writer.h"
#include "core/wire_records.h"

namespace ovelle {

using nlohmann::json;

namespace {

// A command needs both an entry here and a branch in run: without the entry dispatch refuses it
// before run is called, and without the branch it falls through to the last line of run.
constexpr std::array<std::string_view, 9> kCommands = {
    "greet",
    "retreive_disks",
    "disk_scan",
    "write_current_tree",
    "query_new_dir_object",
    "get_local_snapshot_files",
    "delete_snapshot_file",
    "get_path_historical_data",
    "get_snapshot_storage_path",
};

// The text must already be JSON, as wrapped() inserts it unquoted; plain strings go through a
// JsonWriter first.
CommandAnswer ok(std::string json_text) { return {CommandAnswer::Outcome::Ok, std::move(json_text)}; }

CommandAnswer failed(const CommandError& e) { return {CommandAnswer::Outcome::Error, e.to_json()}; }

template <class T>
CommandAnswer answer(const Result<T>& r) {
  if (!r) return failed(r.error());
  return ok(to_json(*r));
}

// A Status carries no value, but the "ok" key still needs one, hence null.
CommandAnswer answer(const Status& r) {
  if (!r) return failed(r.error());
  return ok("null");
}

std::string greeting(const std::string& name) {
  return "Hello, " + name + "! Ovelle's backend is listening.";
}

CommandAnswer run(CommandContext& ctx, std::string_view name, const CallArgs& in) {
  if (name == "greet") {
    JsonWriter w;
    w.string(greeting(in.text("name")));
    return ok(w.take());
  }
  if (name == "retreive_disks") return answer(retreive_disks(ctx.system));
  if (name == "disk_scan") {
    // Read one by one into locals, which fixes the order of the checks: if several arguments are
    // bad, the first in this order decides the rejection. Inside one call's argument list C++
    // would leave that order open.
    std::string target = in.text("target");
    std::string snapshot_file = in.text("snapshotFile");
    bool snapshot_flag = in.boolean("snapshotFlag");
    // Without an `emit` the event counts as delivered and the scan goes on; a false from `emit` is
    // passed on and stops it. The event's body is the bare number, such as 10000.
    ProgressSink progress = [&](uint64_t count) {
      return !ctx.emit || ctx.emit("progress", std::to_string(count));
    };
    return answer(disk_scan(ctx.state, ctx.system, target, snapshot_file, snapshot_flag, progress));
  }
  if (name == "write_current_tree") return answer(write_current_tree(ctx.state, in.text("selectedDisk")));
  if (name == "query_new_dir_object") {
    std::vector<std::string> path_list = in.text_list("pathList");
    bool snapshot_flag = in.boolean("snapshotFlag");
    std::string stem = in.text("prevSnapshotFilePath");
    return answer(query_new_dir_object(ctx.state, path_list, snapshot_flag, stem));
  }
  if (name == "get_local_snapshot_files") return answer(get_local_snapshot_files(ctx.state));
  if (name == "delete_snapshot_file") return answer(delete_snapshot_file(ctx.state, in.text("selectedRowFileName")));
  if (name == "get_path_historical_data") {
    in.text("rootPath");  // read for its type only: the history needs the full path alone
    return answer(get_path_historical_data(ctx.state, in.text("absolutePath")));
  }
  if (name == "get_snapshot_storage_path") {
    JsonWriter w;
    w.string(get_snapshot_storage_path(ctx.state));
    return ok(w.take());
  }
  return {CommandAnswer::Outcome::Rejected, "Command " + std::string(name) + " not found"};
}

}  // namespace

std::string CommandAnswer::wrapped() const {
  std::string out;
  // The longest frame, the one for a rejection, takes 13 characters and the two quotes 2 more, so
  // 16 is enough unless the text needs escapes.
  out.reserve(body.size() + 16);
  switch (outcome) {
    case Outcome::Ok: out.append("{\"ok\":").append(body); break;
    case Outcome::Error: out.append("{\"err\":").append(body); break;
    case Outcome::Rejected:
      out.append("{\"rejected\":");
      // A rejection is plain text, unlike the other two bodies, so it is quoted and escaped here:
      // {"rejected":"Command x not found"}.
      append_json_string(out, body);
      break;
  }
  out += '}';
  return out;
}

bool is_known_command(std::string_view name) {
  for (auto c : kCommands)
    if (c == name) return true;
  return false;
}

// Goes by the name alone; an unknown name answers false and is left for dispatch to refuse.
bool runs_async(std::string_view name) {
  return name == "disk_scan" || name == "write_current_tree" || name == "get_snapshot_storage_path";
}

CommandAnswer dispatch(CommandContext& ctx, std::string_view name, const json& args) {
  if (!is_known_command(name)) return {CommandAnswer::Outcome::Rejected, "Command " + std::string(name) + " not found"};
  // CallArgs is built inside the try, so a rejection thrown while building it is caught as well.
  // Exceptions of other types pass through to the caller.
  try {
    return run(ctx, name, CallArgs(name, args));
  } catch (const ArgumentRejection& r) {
    return {CommandAnswer::Outcome::Rejected, r.text};
  }
}

}  // namespace ovelle
