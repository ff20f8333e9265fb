// The fleet store's commands (ovelle push, ovelle fleet ...): the fleet module, which alone links the
// PostgreSQL client.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/base/local_time.h"
#include "core/fleet/fleet_push.h"
#include "core/fleet/fleet_queries.h"
#include "core/fleet/fleet_schema.h"
#include "core/snapshot/snapshot_folder.h"
#include "shell/cli/cli_commands.h"
#include "shell/cli/interrupt.h"
#include "shell/fleet/fleet_cli.h"

namespace ovelle::cli {

namespace {

/// This machine as the fleet knows it: systemd's machine id (stable across renames and
/// addresses) and the host name. A system without one (a bare container) gets an id of its
/// own, kept in the data folder so that every later push names the same host.
Result<HostIdentity> this_host(const std::filesystem::path& app_data_dir) {
  HostIdentity host;
  const std::filesystem::path own = app_data_dir / "fleet-machine-id";
  // The order matters: the first file that yields a word wins, so the id kept in the data folder
  // is used only when neither system file gives one.
  for (const std::filesystem::path& file : {std::filesystem::path("/etc/machine-id"),
                                            std::filesystem::path("/var/lib/dbus/machine-id"), own}) {
    std::ifstream in(file);
    // `>>` stops at white space, so the newline that ends the file does not become part of the id.
    if (in >> host.machine_id && !host.machine_id.empty()) break;
  }
  if (host.machine_id.empty()) {
    std::random_device random;
    char text[33];
    // Four random values give 32 hex digits. Each call writes 8 digits and a null at offsets 0, 8,
    // 16 and 24; the next call overwrites that null, and the last one lands in text[32].
    for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(random()));
    host.machine_id = text;
    std::ofstream out(own);
    // A file that cannot be opened makes the write fail, and the push is refused: an id that was
    // not kept would differ next time and the store would see a new host.
    if (!(out << host.machine_id << "\n"))
      return CommandError::general("This machine has no machine id (/etc/machine-id) and " + own.string() +
                                   " cannot be written");
  }
  char name[256] = {};
  // One byte less than the buffer is offered, because a truncated name may come without its null;
  // the zeroed last byte then ends it.
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return CommandError::general("This machine has no host name");
  host.host_name = name;
  return host;
}

Result<std::unique_ptr<PgConnection>> open_store(const std::string& url) { return PgConnection::connect(url); }

// Settles which host the snapshots belong to, connects, pushes, then reports. The identity comes
// first, so a bad one ends the command before the store is contacted.
int push_command(Session& s, const FleetCall& call) {
  const std::string& url = call.url;
  Result<HostIdentity> host = this_host(s.state().app_data_dir);
  if (!host) return fail(error_message(host.error()));
  // Each override replaces only its own half of the identity, so one may be given without the
  // other. Given but empty is refused rather than treated as not given.
  if (call.machine_id) {
    if (call.machine_id->empty()) return fail("--machine-id cannot be empty");
    host->machine_id = *call.machine_id;
  }
  if (call.host_name) {
    if (call.host_name->empty()) return fail("--host-name cannot be empty");
    host->host_name = *call.host_name;
  }
  Result<std::unique_ptr<PgConnection>> db = open_store(url);
  if (!db) return fail(error_message(db.error()));
  const bool json = s.style().json;
  PushOptions options;
  options.volumes = s.system().list_volumes();
  // Prints one progress line per stored snapshot, flushed at once so that it shows during a long
  // push. With JSON it stays silent, as standard output must hold a single document. Its result
  // turns false once an interrupting signal has come. It captures locals by reference, so it must
  // not outlive this function.
  options.stored = [&](const PushedSnapshot& p) {
    if (!json)
      std::cout << "Pushed " << visible_text(p.stem) << " of " << visible_text(p.root) << ": " << count_text(p.changed_dirs)
                << (p.changed_dirs == 1 ? " folder" : " folders") << " changed" << std::endl;
    return interrupting_signal() == 0;
  };
  Result<PushReport> report = push_snapshots(**db, snapshot_folder(s.state().app_data_dir), *host, options);
  if (!report) return fail(error_message(report.error()));
  // The signal is asked for again because an interrupted push can still return a report. Such a
  // run prints no summary and no JSON, and its exit status comes from the signal.
  if (int signal = interrupting_signal()) return interrupted_exit_code(signal);
  if (json) {
    nlohmann::ordered_json out;
    // A connection URL can carry a password, so output names the store through the masking
    // function and not by the raw URL.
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
  // Snapshots that were passed over are mentioned only when there are some, and they leave the
  // exit status at 0.
  if (report->already_stored) std::cout << count_text(report->already_stored) << " already stored\n";
  if (report->older_than_store)
    std::cout << count_text(report->older_than_store)
              << " older than the store's newest of their root, not pushed (the store keeps time order)\n";
  if (report->without_names)
    std::cout << count_text(report->without_names) << " saved without names by an older version, not pushed\n";
  return 0;
}

// Creates or upgrades the store's tables. `init_fleet_store` answers the layout version it found,
// which is what lets the report tell the cases apart.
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
  // A found version of 0 means the store was created and a lower one than kFleetSchemaVersion that
  // it was upgraded. If the current layout were 3, finding 2 would print "upgraded from layout 2"
  // and finding 3 "up to date".
  std::cout << visible_text(mask_connection_url(url)) << ": "
            << (*before == 0                   ? "fleet store created"
                : *before < kFleetSchemaVersion ? "fleet store upgraded from layout " + std::to_string(*before)
                                                : "fleet store up to date")
            << " (layout " << kFleetSchemaVersion << ")\n";
  return 0;
}

/// A time of the store as the command line shows times: local, to the minute.
std::string local_minute(int64_t ns) { return format_date_time(to_local(ns / 1000000000)).substr(0, 16); }

template <class Record>
void print_json(const Record& r) {
  // The record's own `write_json` decides the fields. The text is then parsed again so that
  // `json_text` can lay it out like the other answers; the ordered type keeps the fields in the
  // order written.
  JsonWriter w;
  write_json(w, r);
  std::cout << json_text(nlohmann::ordered_json::parse(w.take())) << "\n";
}

// Lists one row per root, not per host, so a host with several roots repeats its name and one
// without roots has no row.
int hosts_command(Session& s, const std::string& url) {
  Result<std::unique_ptr<PgConnection>> db = open_store(url);
  if (!db) return fail(error_message(db.error()));
  Result<std::vector<FleetHost>> hosts = fleet_hosts(**db);
  if (!hosts) return fail(error_message(hosts.error()));
  const OutputStyle& style = s.style();
  if (style.json) {
    // One writer takes the whole array, so an empty store still gives a valid `[]`; the sentence
    // for an empty store comes after this branch and never mixes with JSON.
    JsonWriter w;
    w.begin_array();
    for (const FleetHost& h : *hosts) write_json(w, h);
    w.end_array();
    std::cout << json_text(nlohmann::ordered_json::parse(w.take())) << "\n";
    return 0;
  }
  if (hosts->empty()) {
    std::cout << "No host has pushed to this store yet: ovelle push --to URL\n";
    return 0;
  }
  Table table({"host", "root", "last snapshot", ">used", ">free", ">growth a week", ">full in"});
  // Free space, growth and days until full are optional and show "-" when unknown, which keeps
  // them apart from a real 0. Fractions are rounded to the nearest whole: 12.6 days reads "13
  // days".
  for (const FleetHost& h : *hosts)
    for (const FleetRoot& r : h.roots)
      table.add({visible_text(h.host_name), visible_text(r.path), local_minute(r.last_snapshot),
                 size_cell(static_cast<uint64_t>(r.size), style),
                 r.disk_free ? size_cell(static_cast<uint64_t>(*r.disk_free), style) : "-",
                 r.growth_per_week ? change_cell(std::llround(*r.growth_per_week), style) : "-",
                 r.full_in_days ? std::to_string(std::llround(*r.full_in_days)) + " days" : "-"});
  table.print(std::cout, style.csv);
  return 0;
}

int history_command(Session& s, const std::string& url, const std::string& host, const std::string& path) {
  Result<std::unique_ptr<PgConnection>> db = open_store(url);
  if (!db) return fail(error_message(db.error()));
  Result<FolderHistory> h = folder_history(**db, host, path);
  if (!h) return fail(error_message(h.error()));
  const OutputStyle& style = s.style();
  if (style.json) {
    print_json(*h);
    return 0;
  }
  Table table({"snapshot", "time", ">size"});
  // A snapshot for which the folder has no size keeps its row, with "-" in place of the size.
  for (const FolderPoint& p : h->points)
    table.add({p.stem, local_minute(p.time), p.size ? size_cell(static_cast<uint64_t>(*p.size), style) : "-"});
  // The title would break a CSV reader, so CSV output starts with the table itself.
  if (!style.csv) std::cout << visible_text(h->host_name) << ": " << visible_text(h->path) << "\n";
  table.print(std::cout, style.csv);
  return 0;
}

// Compares two snapshots of a root. `from` and `to` are passed on unset when they were not typed,
// so the defaults are chosen by `fleet_changes`, and the stems printed below are the ones it
// answered with.
int changes_command(Session& s, const std::string& url, const std::string& host, const std::string& root,
                    const std::optional<std::string>& from, const std::optional<std::string>& to, size_t top) {
  Result<std::unique_ptr<PgConnection>> db = open_store(url);
  if (!db) return fail(error_message(db.error()));
  Result<FleetChanges> c = fleet_changes(**db, host, root, from, to, top);
  if (!c) return fail(error_message(c.error()));
  const OutputStyle& style = s.style();
  if (style.json) {
    print_json(*c);
    return 0;
  }
  // The total is the later size minus the earlier one, so a root that went from 120 to 90 bytes
  // shows a change of -30. Like the title of the history, this line is left out of CSV.
  if (!style.csv)
    std::cout << visible_text(c->host_name) << " " << visible_text(c->root) << ": " << c->from_stem << " ("
              << local_minute(c->from_time) << ") -> " << c->to_stem << " (" << local_minute(c->to_time) << "), "
              << change_cell(c->size - c->prev_size, style) << "; " << count_text(c->new_folders) << " new, "
              << count_text(c->deleted_folders) << " deleted, " << count_text(c->changed_folders)
              << " changed folders\n";
  Table table({"change", "kind", ">size", "folder"});
  for (const FolderChange& item : c->items)
    table.add({change_cell(item.change(), style), std::string(folder_change_kind_name(item.kind)),
               size_cell(static_cast<uint64_t>(item.size), style), visible_text(item.path)});
  table.print(std::cout, style.csv);
  return 0;
}

// Ranks folders across all hosts, which is why each row names its host. `days` and `top` arrive
// already range-checked by the command line; nothing here checks them again.
int growing_command(Session& s, const std::string& url, int64_t days, size_t top) {
  Result<std::unique_ptr<PgConnection>> db = open_store(url);
  if (!db) return fail(error_message(db.error()));
  Result<std::vector<GrowingFolder>> g = fastest_growing(**db, days, top);
  if (!g) return fail(error_message(g.error()));
  const OutputStyle& style = s.style();
  if (style.json) {
    JsonWriter w;
    w.begin_array();
    for (const GrowingFolder& f : *g) write_json(w, f);
    w.end_array();
    std::cout << json_text(nlohmann::ordered_json::parse(w.take())) << "\n";
    return 0;
  }
  Table table({"host", ">growth", ">size", "folder"});
  for (const GrowingFolder& f : *g)
    table.add({visible_text(f.host_name), change_cell(f.growth, style), size_cell(static_cast<uint64_t>(f.size), style),
               visible_text(f.path)});
  table.print(std::cout, style.csv);
  return 0;
}

}  // namespace

}  // namespace ovelle::cli

// C linkage keeps the name unmangled, since the loader finds this function by that exact string;
// renaming it means changing the lookup too. Both pointers are borrowed for the call and must not
// be null.
extern "C" int ovelle_fleet_main(const ovelle::cli::FleetCall* call, ovelle::cli::Session* session) {
  using namespace ovelle::cli;
  const FleetCall& c = *call;
  Session& s = *session;
  // Without a default label, the compiler can warn when a new command has no case here.
  switch (c.command) {
    // push gets the whole call because it also needs the two identity overrides.
    case FleetCall::Command::Push: return push_command(s, c);
    case FleetCall::Command::Init: return init_command(s, c.url);
    case FleetCall::Command::Hosts: return hosts_command(s, c.url);
    case FleetCall::Command::History: return history_command(s, c.url, c.host, c.path);
    case FleetCall::Command::Changes: return changes_command(s, c.url, c.host, c.path, c.from, c.to, c.top);
    case FleetCall::Command::Growing: return growing_command(s, c.url, c.days, c.top);
  }
  // Reached only by a value outside the enum.
  return 1;
}
