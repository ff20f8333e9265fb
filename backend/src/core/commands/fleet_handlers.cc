// The page's fleet commands: arguments read by their wire keys, the question handed to the
// store's reader, the answer written with the fleet records' JSON.
#include "core/commands/fleet_handlers.h"

#include <algorithm>
#include <vector>

#include "core/base/json_writer.h"

namespace ovelle {

namespace {

CommandAnswer failed(const CommandError& e) { return {CommandAnswer::Outcome::Error, e.to_json()}; }

CommandAnswer not_connected() { return failed(CommandError::general(kNoFleetStore)); }

// Shared ending of the history, changes and tree commands: a failed Result becomes an Error
// answer, and a value is written by the write_json overload that fits Record. on_fleet_hosts can't
// use it as it stands, since its vector needs the array written around the records.
template <class Record>
CommandAnswer answer(const Result<Record>& r) {
  if (!r) return failed(r.error());
  JsonWriter w;
  write_json(w, *r);
  return {CommandAnswer::Outcome::Ok, w.take()};
}

}  // namespace

// A missing store is a normal answer here, not an error: the object then holds only "connected":
// false, and the host, database and user keys are left out rather than sent empty.
CommandAnswer on_fleet_store(CommandContext& ctx, const CallArgs&) {
  JsonWriter w;
  w.begin_object();
  w.key("connected").boolean(ctx.state.fleet != nullptr);
  if (ctx.state.fleet) {
    const FleetStoreInfo info = ctx.state.fleet->store();
    w.key("host").string(info.host);
    w.key("database").string(info.database);
    w.key("user").string(info.user);
  }
  w.end_object();
  return {CommandAnswer::Outcome::Ok, w.take()};
}

CommandAnswer on_fleet_hosts(CommandContext& ctx, const CallArgs&) {
  if (!ctx.state.fleet) return not_connected();
  Result<std::vector<FleetHost>> hosts = ctx.state.fleet->hosts();
  if (!hosts) return failed(hosts.error());
  JsonWriter w;
  // The brackets are written outside the loop, so a store without hosts answers an empty array.
  w.begin_array();
  for (const FleetHost& h : *hosts) write_json(w, h);
  w.end_array();
  return {CommandAnswer::Outcome::Ok, w.take()};
}

CommandAnswer on_fleet_history(CommandContext& ctx, const CallArgs& in) {
  std::string host = in.text("host");
  std::string path = in.text("path");
  // This test has to come before the dereference below, because the pointer is null when the
  // program has no store.
  if (!ctx.state.fleet) return not_connected();
  return answer(ctx.state.fleet->history(host, path));
}

CommandAnswer on_fleet_changes(CommandContext& ctx, const CallArgs& in) {
  FleetChangesQuery q;
  q.host = in.text("host");
  q.root = in.text("root");
  q.from = in.optional_text("from");
  q.to = in.optional_text("to");
  // A missing limit gives 50, and others are pulled into 1 to 1000: 0 or -5 becomes 1, 5000
  // becomes 1000. Clamping happens while the value is still signed; cast first, -5 would turn into
  // a huge size_t and end up as the maximum.
  q.limit = static_cast<size_t>(std::clamp<int64_t>(in.optional_integer("limit").value_or(50), 1, 1000));
  if (!ctx.state.fleet) return not_connected();
  return answer(ctx.state.fleet->changes(q));
}

CommandAnswer on_fleet_tree(CommandContext& ctx, const CallArgs& in) {
  FleetTreeQuery q;
  q.host = in.text("host");
  q.root = in.text("root");
  q.stem = in.text("stem");
  q.path = in.optional_text("path");
  q.compare_to = in.optional_text("compareTo");
  if (!ctx.state.fleet) return not_connected();
  return answer(ctx.state.fleet->tree(q));
}

}  // namespace ovelle
