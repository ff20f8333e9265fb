// ovelle push and ovelle fleet: the words of the command line; the commands run in the fleet module.
#include "shell/fleet/fleet_cli.h"

#include <string>
#include <variant>

#include "shell/cli/cli_commands.h"
#include "shell/modules/module_loader.h"

namespace ovelle::cli {

namespace {

constexpr const char* kUrlHelp =
    "The store, in libpq's form (postgresql://USER@HOST/DB or \"host=... dbname=...\"); the password comes from "
    "PGPASSWORD, ~/.pgpass or a service file";

// Picks the entry point and runs the command through it. A weak symbol that nothing linked defines
// has a null address, and only then is the module asked for the function by name. The string must
// match the extern "C" name exactly, since the cast to its type is unchecked.
int run_in_module(const FleetCall& call, Session& s) {
  auto* entry = ovelle_fleet_main;
  if (!entry) {
    std::variant<void*, std::string> found = module_entry(kFleetModule, "ovelle_fleet_main");
    if (const std::string* failure = std::get_if<std::string>(&found)) return fail("the fleet store cannot be reached: " + *failure);
    entry = reinterpret_cast<decltype(entry)>(std::get<void*>(found));
  }
  return entry(&call, &s);
}

}  // namespace

// CLI11 writes parsed values straight into the members bound here, so this object must stay at the
// same address until parsing is done. Both top-level names are added even when not wanted, which
// lets `run` ask either of them whether it was parsed.
FleetCli::FleetCli(CLI::App& app, const std::function<bool(std::string_view)>& wants) {
  push_ = app.add_subcommand("push", "Send the snapshots a fleet store (PostgreSQL) does not hold yet");
  if (wants("push")) {
    push_->add_option("--to", push_url_, kUrlHelp)->required();
    push_->add_option("--machine-id", machine_id_,
                      "Push as this machine id instead of /etc/machine-id (a machine that pushes for another, or tests)");
    push_->add_option("--host-name", host_name_, "Push under this host name instead of the machine's own");
  }
  fleet_ = app.add_subcommand("fleet", "The fleet store: create it, and look at every machine that pushes to it");
  // From here on the pointers of the fleet subcommands stay null when fleet was not typed.
  if (!wants("fleet")) return;
  fleet_->require_subcommand(1);
  init_ = fleet_->add_subcommand("init", "Create the store's tables, or upgrade them to this version's layout");
  // The subcommands share `db_url_`, and some share `host_`, `path_` and `top_`; that works
  // because exactly one of them is accepted per run.
  init_->add_option("--db", db_url_, kUrlHelp)->required();
  hosts_ = fleet_->add_subcommand("hosts", "Every host with its roots: last snapshot, used and free space, pace");
  hosts_->add_option("--db", db_url_, kUrlHelp)->required();
  history_ = fleet_->add_subcommand("history", "The size of one folder of a host in each of its stored snapshots");
  history_->add_option("--db", db_url_, kUrlHelp)->required();
  history_->add_option("--host", host_, "The host's name or machine id")->required();
  history_->add_option("PATH", path_, "The folder, as the host scanned it")->required();
  changes_ = fleet_->add_subcommand("changes", "New, deleted, grown and shrunk folders of a host's root between two snapshots");
  changes_->add_option("--db", db_url_, kUrlHelp)->required();
  changes_->add_option("--host", host_, "The host's name or machine id")->required();
  changes_->add_option("ROOT", path_, "The scanned root")->required();
  // Positional words fill in order: "changes /srv A" sets FROM to A and leaves TO unset, and there
  // is no way to give TO alone by position.
  changes_->add_option("FROM", from_, "The earlier snapshot (default: the one before TO)");
  changes_->add_option("TO", to_, "The later snapshot (default: the newest)");
  changes_->add_option("--top", top_, "How many changes to show")->check(CLI::Range(size_t{1}, size_t{1000}))->capture_default_str();
  growing_ = fleet_->add_subcommand("growing", "The folders of the whole fleet that grew the most lately");
  growing_->add_option("--db", db_url_, kUrlHelp)->required();
  growing_->add_option("--days", days_, "Over how many days")->check(CLI::Range(1, 3650))->capture_default_str();
  growing_->add_option("--top", top_, "How many folders to show")->check(CLI::Range(size_t{1}, size_t{1000}))->capture_default_str();
  // An empty filter yields all subcommands, where a call without one would yield only the parsed
  // ones. Fallthrough hands options a subcommand does not know to its parent, so they may also be
  // typed after the subcommand.
  for (CLI::App* sub : fleet_->get_subcommands({})) sub->fallthrough();
}

std::optional<int> FleetCli::run(Session& s) {
  FleetCall call{.url = db_url_, .host = host_, .path = path_, .from = from_, .to = to_, .top = top_, .days = days_,
                .machine_id = machine_id_, .host_name = host_name_};
  // This check has to come before the chain below: when another command was typed, `init_` and its
  // siblings are null and asking them would crash.
  if (!push_->parsed() && !fleet_->parsed()) return std::nullopt;  // its words may not even be built
  if (push_->parsed()) {
    call.command = FleetCall::Command::Push;
    // push binds --to to its own member, so the `db_url_` copied in above is replaced here.
    call.url = push_url_;
  } else if (init_->parsed()) {
    call.command = FleetCall::Command::Init;
  } else if (hosts_->parsed()) {
    call.command = FleetCall::Command::Hosts;
  } else if (history_->parsed()) {
    call.command = FleetCall::Command::History;
  } else if (changes_->parsed()) {
    call.command = FleetCall::Command::Changes;
  } else if (growing_->parsed()) {
    call.command = FleetCall::Command::Growing;
  } else {
    return std::nullopt;
  }
  return run_in_module(call, s);
}

}  // namespace ovelle::cli
