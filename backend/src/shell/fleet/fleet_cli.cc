// ovelle push and ovelle fleet: the fleet store from the command line.
#include "shell/fleet/fleet_cli.h"

#include <unistd.h>

#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/fleet/fleet_push.h"
#include "core/fleet/fleet_schema.h"
#include "core/snapshot/snapshot_folder.h"
#include "shell/cli/cli_commands.h"
#include "shell/cli/interrupt.h"

namespace ovelle::cli {

namespace {

constexpr const char* kUrlHelp =
    "The store, in libpq's form (postgresql://USER@HOST/DB or \"host=... dbname=...\"); the password comes from "
    "PGPASSWORD, ~/.pgpass or a service file";

/// This machine as the fleet knows it: systemd's machine id (stable across renames and
/// addresses) and the host name.
Result<HostIdentity> this_host() {
  HostIdentity host;
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    if (in >> host.machine_id && !host.machine_id.empty()) break;
  }
  if (host.machine_id.empty())
    return CommandError::general("This machine has no machine id (/etc/machine-id), which names it in the fleet store");
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return CommandError::general("This machine has no host name");
  host.host_name = name;
  return host;
}

Result<std::unique_ptr<PgConnection>> open_store(const std::string& url) { return PgConnection::connect(url); }

int push_command(Session& s, const std::string& url) {
  Result<HostIdentity> host = this_host();
  if (!host) return fail(error_message(host.error()));
  Result<std::unique_ptr<PgConnection>> db = open_store(url);
  if (!db) return fail(error_message(db.error()));
  const bool json = s.style().json;
  PushOptions options;
  options.volumes = s.system().list_volumes();
  options.stored = [&](const PushedSnapshot& p) {
    if (!json)
      std::cout << "Pushed " << visible_text(p.stem) << " of " << visible_text(p.root) << ": " << count_text(p.changed_dirs)
                << (p.changed_dirs == 1 ? " folder" : " folders") << " changed" << std::endl;
    return interrupting_signal() == 0;
  };
  Result<PushReport> report = push_snapshots(**db, snapshot_folder(s.state().app_data_dir), *host, options);
  if (!report) return fail(error_message(report.error()));
  if (int signal = interrupting_signal()) return interrupted_exit_code(signal);
  if (json) {
    nlohmann::ordered_json out;
    out["store"] = mask_connection_url(url);
    out["machine_id"] = host->machine_id;
    out["host_name"] = host->host_name;
    out["pushed"] = nlohmann::ordered_json::array();
    for (const PushedSnapshot& p : report->pushed)
      out["pushed"].push_back({{"stem", p.stem}, {"root", p.root}, {"changed_dirs", p.changed_dirs}});
    out["already_stored"] = report->already_stored;
    out["older_than_store"] = report->older_than_store;
    out["without_names"] = report->without_names;
    std::cout << json_text(out) << "\n";
    return 0;
  }
  std::cout << (report->pushed.empty() ? "Nothing new to push" : "Pushed " + count_text(report->pushed.size()) +
                                                                     (report->pushed.size() == 1 ? " snapshot" : " snapshots"))
            << " to " << visible_text(mask_connection_url(url)) << " as " << visible_text(host->host_name) << "\n";
  if (report->already_stored) std::cout << count_text(report->already_stored) << " already stored\n";
  if (report->older_than_store)
    std::cout << count_text(report->older_than_store)
              << " older than the store's newest of their root, not pushed (the store keeps time order)\n";
  if (report->without_names)
    std::cout << count_text(report->without_names) << " saved without names by an older version, not pushed\n";
  return 0;
}

int init_command(Session& s, const std::string& url) {
  Result<std::unique_ptr<PgConnection>> db = open_store(url);
  if (!db) return fail(error_message(db.error()));
  Result<int64_t> before = init_fleet_store(**db);
  if (!before) return fail(error_message(before.error()));
  if (s.style().json) {
    nlohmann::ordered_json out;
    out["store"] = mask_connection_url(url);
    out["version_before"] = *before;
    out["version"] = kFleetSchemaVersion;
    std::cout << json_text(out) << "\n";
    return 0;
  }
  std::cout << visible_text(mask_connection_url(url)) << ": "
            << (*before == 0                   ? "fleet store created"
                : *before < kFleetSchemaVersion ? "fleet store upgraded from layout " + std::to_string(*before)
                                                : "fleet store up to date")
            << " (layout " << kFleetSchemaVersion << ")\n";
  return 0;
}

}  // namespace

FleetCli::FleetCli(CLI::App& app) {
  push_ = app.add_subcommand("push", "Send the snapshots a fleet store (PostgreSQL) does not hold yet");
  push_->add_option("--to", push_url_, kUrlHelp)->required();
  fleet_ = app.add_subcommand("fleet", "The fleet store: create it, and look at every machine that pushes to it");
  fleet_->require_subcommand(1);
  init_ = fleet_->add_subcommand("init", "Create the store's tables, or upgrade them to this version's layout");
  init_->add_option("--db", db_url_, kUrlHelp)->required();
  for (CLI::App* sub : fleet_->get_subcommands({})) sub->fallthrough();
}

std::optional<int> FleetCli::run(Session& s) {
  if (push_->parsed()) return push_command(s, push_url_);
  if (init_->parsed()) return init_command(s, db_url_);
  return std::nullopt;
}

}  // namespace ovelle::cli
