// The command line people type: its words, options and usage text, and the command each runs.
#include "shell/cli/cli.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "shell/cli/cli_commands.h"
#include "shell/cli/interrupt.h"
#ifdef OVELLE_FLEET
#include "shell/fleet/fleet_cli.h"
#endif

namespace ovelle {

namespace {

// The exit status line in `kDoors` promises this number to users, so the two change together.
constexpr int kUsageExit = 2;

#ifdef _WIN32
constexpr const char* kNoCommand = "Without a command, ovelle serves the page and opens it in the default browser.\n";
#else
constexpr const char* kNoCommand = "Without a command, ovelle opens the window, or serves the page when there is no display.\n";
#endif

constexpr const char* kDoors =
    "  ovelle --serve [--port N] [--allow-changes]\n"
    "                              serve the page on 127.0.0.1 (port 0 picks a free one); with\n"
    "                              --allow-changes the page may move files to the trash and delete them\n"
    "  ovelle invoke NAME [JSON]   run one backend command and print its JSON answer\n"
    "  ovelle invoke -             run backend commands read one per line\n"
    "  --fleet URL                 after ovelle, ovelle --serve or ovelle invoke: the page's Fleet view\n"
    "                              reads that fleet store (PostgreSQL), read-only\n"
    "Exit status: 0 done, 1 failed, 2 bad usage, 130 stopped by Ctrl-C.\n"
    "Snapshots live in $XDG_DATA_HOME/dev.ovelle.app/tempsnapshot/.";

}  // namespace

std::string door_usage() { return std::string(kNoCommand) + kDoors; }

// Everything but the two door words counts, even words that are no command: `--help` and a
// mistyped `scna` both give true, and run_cli() deals with them.
bool is_cli_word(std::string_view word) { return word != "--serve" && word != "invoke"; }

namespace {

/// The command typed, or nothing: the program's own options are flags, so it is the first word
/// that does not start with "-".
std::string_view typed_command(int argc, char** argv) {
  // Starts at 1 to skip the program's name: `ovelle --json scan /home` gives "scan". A program
  // option that took a separate value would break this, since its value would be taken for the
  // command; the check for mistyped words in run_cli() relies on the same rule.
  for (int i = 1; i < argc; ++i)
    if (!std::string_view(argv[i]).starts_with("-")) return argv[i];
  return {};
}

}  // namespace

// Declares the options, checks the command word, parses, and only then creates the session and
// runs the command. CLI11 writes through references to the variables bound below, so they must
// stay alive and in place until parse() returns. Bad usage returns before a session exists, so it
// can't touch a snapshot or a file.
int run_cli(int argc, char** argv, System& system) {
  CLI::App app("Ovelle: disk space analyzer with snapshot history.", "ovelle");
  app.set_version_flag("--version", std::string("ovelle ") + OVELLE_VERSION, "Print the version and exit");
  // Exactly one command is accepted, which lets the chain of parsed() tests at the end stop at its
  // first match.
  app.require_subcommand(1);
  // The descriptions in `kDoors` start at column 30 too, so the footer lines up with the generated
  // list.
  app.get_formatter()->column_width(30);

  // Every command is named, for the usage text, but only the typed one gets its options: building
  // them all costs a short command such as the snapshot list a millisecond.
  const std::string_view typed = typed_command(argc, argv);
  // With no command typed, as in `ovelle --help`, every command gets its options. The name tested
  // must equal the one given to add_subcommand(), or the command would refuse its own arguments as
  // unknown.
  auto wants = [&](std::string_view name) { return typed.empty() || typed == name; };

  cli::OutputStyle style;
  app.add_flag("--json", style.json, "Print the answer as JSON");
  app.add_flag("--bytes", style.bytes, "Print sizes as exact byte counts");
  app.add_flag("--csv", style.csv, "Print tables as CSV, sizes in exact bytes");
  app.add_flag("--si", style.si, "Print sizes in units of 1000 (kB, MB) instead of 1024 (KiB, MiB)");
  // The option is kept so that `--apparent` can name it as its opposite.
  CLI::Option* disk_usage =
      app.add_flag("--disk-usage", style.disk_usage, "Sizes are the bytes files take on the disk, as du counts");
  bool apparent = false;
  // The value is not read later, since lengths are the default anyway. What the flag adds is the
  // conflict: giving it together with `--disk-usage` is a usage error.
  app.add_flag("--apparent", apparent, "Sizes are the files' lengths (the default)")->excludes(disk_usage);

  // The default shown in the help is whatever `top` holds at this call, so each command's options
  // struct sets its own. 0 and 1001 are refused by the range.
  auto top_option = [](CLI::App* sub, size_t& top, const char* what) {
    sub->add_option("--top", top, what)->check(CLI::Range(size_t{1}, size_t{1000}))->capture_default_str();
  };

  // What the scanning commands leave out; one set of variables, as one command runs.
  std::vector<std::string> excluded, exclude_files;
  bool cross_file_systems = false;
  auto scope_options = [&](CLI::App* sub) {
    // An option bound to a vector would take every value that follows it. Limited to one each
    // time, `--exclude node_modules /home` leaves /home to be read as PATH.
    sub->add_option("--exclude", excluded,
                    "Leave out what matches a pattern, as in .gitignore: node_modules, *.tmp, /var/cache/ "
                    "(a leading / ties it to PATH, a trailing / matches folders only); repeatable")
        ->allow_extra_args(false);
    sub->add_option("--exclude-from", exclude_files, "Leave out the patterns of a file, one a line (# starts a comment)")
        ->allow_extra_args(false);
    sub->add_flag("--cross-file-systems", cross_file_systems,
                  "Also enter folders on other file systems below PATH (by default they are left empty)");
  };

  cli::ScanOptions scan;
  CLI::App* scan_cmd = app.add_subcommand("scan", "Scan a folder or a disk and print its size");
  if (wants("scan")) {
    scan_cmd->add_option("PATH", scan.path, "Folder or disk to scan")->required();
    scan_cmd->add_flag("--save", scan.save, "Save the scan as a snapshot and print its name");
    scan_cmd->add_option("--compare", scan.compare,
                         "Show where the space went since a snapshot (a name, or latest: the newest of PATH)");
    top_option(scan_cmd, scan.top, "How many changes --compare shows");
    scope_options(scan_cmd);
  }

  cli::LargestOptions largest;
  CLI::App* largest_cmd = app.add_subcommand("largest", "Scan a folder or a disk and list its largest files");
  if (wants("largest")) {
    largest_cmd->add_option("PATH", largest.path, "Folder or disk to scan")->required();
    top_option(largest_cmd, largest.top, "How many files to show");
    scope_options(largest_cmd);
  }

  cli::FindOptions find;
  CLI::App* find_cmd = app.add_subcommand(
      "find", "Scan a folder or a disk and list what is named like a pattern (*.iso, node_modules), largest first");
  if (wants("find")) {
    find_cmd->add_option("PATH", find.path, "Folder or disk to scan")->required();
    find_cmd->add_option("PATTERN", find.pattern,
                         "A glob matched against whole names (* ? [a-z]), or text found anywhere in a name")
        ->required();
    find_cmd->add_flag("--case-sensitive", find.case_sensitive, "Tell upper and lower case apart");
    top_option(find_cmd, find.top, "How many entries to show");
    scope_options(find_cmd);
  }

  cli::TypesOptions types;
  CLI::App* types_cmd = app.add_subcommand("types", "Scan a folder or a disk and list the size of each file type");
  if (wants("types")) {
    types_cmd->add_option("PATH", types.path, "Folder or disk to scan")->required();
    top_option(types_cmd, types.top, "How many types to show");
    scope_options(types_cmd);
  }

  // Takes no options or arguments of its own, so it needs no wants() block.
  CLI::App* snapshots_cmd = app.add_subcommand("snapshots", "List the saved snapshots, newest first");

  cli::ChangesOptions changes;
  CLI::App* changes_cmd = app.add_subcommand("changes", "What changed between two saved snapshots");
  if (wants("changes")) {
    changes_cmd->add_option("FROM", changes.from, "The earlier snapshot")->required();
    changes_cmd->add_option("TO", changes.to, "The later snapshot (default: the newest of the same root)");
    top_option(changes_cmd, changes.top, "How many changes to show");
  }

  std::string history_path;
  CLI::App* history_cmd = app.add_subcommand("history", "The size of a path in every snapshot that holds it");
  if (wants("history")) history_cmd->add_option("PATH", history_path, "File or folder, as it was scanned")->required();

  cli::ForecastOptions forecast;
  CLI::App* forecast_cmd = app.add_subcommand("forecast", "How fast a path grows across the snapshots; for a disk, when it fills");
  if (wants("forecast")) {
    forecast_cmd->add_option("PATH", forecast.path, "File, folder or disk, as it was scanned")->required();
    forecast_cmd->add_option("--window", forecast.window_days, "Days of history to fit")->check(CLI::Range(1, 3650))->capture_default_str();
  }

  RetentionPolicy policy;
  bool dry_run = false;
  CLI::App* prune_cmd = app.add_subcommand(
      "prune", "Delete old snapshots, per root; the newest snapshot of each root is always kept");
  // 0 passes this range. Whether the policy keeps anything depends on all the counts together, so
  // that is tested after parsing.
  auto keep = [&](const char* name, unsigned& n, const char* what) {
    prune_cmd->add_option(name, n, what)->check(CLI::Range(0u, 100000u));
  };
  if (wants("prune")) {
    keep("--keep-last", policy.last, "Keep the N newest snapshots");
    keep("--keep-daily", policy.daily, "Keep the newest snapshot of each of the last N days that have one");
    keep("--keep-weekly", policy.weekly, "Keep the newest snapshot of each of the last N weeks that have one");
    keep("--keep-monthly", policy.monthly, "Keep the newest snapshot of each of the last N months that have one");
    prune_cmd->add_flag("--dry-run", dry_run, "Print what would be deleted and delete nothing");
  }

  std::string delete_name;
  CLI::App* delete_cmd = app.add_subcommand("delete", "Delete one saved snapshot");
  if (wants("delete")) delete_cmd->add_option("NAME", delete_name, "The snapshot's name, as ovelle snapshots lists it")->required();

#ifdef OVELLE_FLEET
  // Receives the app before the loops over the subcommands below, so commands added here also get
  // fallthrough and count as known words.
  cli::FleetCli fleet(app, wants);  // the Windows build has no PostgreSQL client
#endif
  cli::RemoveOptions trash;
  CLI::App* trash_cmd = app.add_subcommand("trash", "Move files or folders to the trash, where the file manager can restore them");
  if (wants("trash")) {
    trash_cmd->add_option("PATH", trash.paths, "Files or folders")->required();
    trash_cmd->add_flag("--yes,-y", trash.yes, "Do not ask first (needed without a terminal)");
  }

  cli::RemoveOptions rm;
  // Set here and not by an option: trash and rm share one options type and remove_command(), and
  // this field tells them apart.
  rm.permanently = true;
  CLI::App* rm_cmd = app.add_subcommand("rm", "Delete files or folders for good; links are removed, never followed");
  if (wants("rm")) {
    rm_cmd->add_option("PATH", rm.paths, "Files or folders")->required();
    rm_cmd->add_flag("--yes,-y", rm.yes, "Do not ask first (needed without a terminal)");
  }

  // Lets the program's options follow the command, as in `ovelle scan /home --json`. The empty
  // filter asks for all subcommands; without an argument the call would list only the parsed ones,
  // of which there are none yet.
  for (CLI::App* sub : app.get_subcommands({})) sub->fallthrough();
  app.footer(door_usage());  // after the subcommands, which would inherit it

  // A mistyped command would otherwise be told only that a command is required.
  for (int i = 1; i < argc; ++i) {
    // Runs before parse() and looks at the first word only. When there is no such word the loop
    // ends quietly and parse() handles `--help` or the missing command.
    const std::string_view word = argv[i];
    if (word.starts_with("-")) continue;  // the program's own options are flags
    std::string names;
    bool known = false;
    for (const CLI::App* sub : app.get_subcommands({})) {
      known = known || sub->get_name() == word;
      // Collected along with the search, so that the message can list every command.
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    if (!known) {
      std::cerr << "ovelle: unknown command \"" << cli::visible_text(word) << "\"; the commands are " << names
                << "\n\n"
                << app.help();
      return kUsageExit;
    }
    // Later words are paths, patterns or snapshot names, which must not be compared with the
    // commands.
    break;
  }

  try {
    app.parse(argc, argv);
    // Thrown inside the try block so that it ends in the same message, help text and status as an
    // error found by the parser.
    if (prune_cmd->parsed() && !policy.keeps_anything())
      throw CLI::ValidationError("prune: give at least one --keep-... option; nothing was deleted");
  } catch (const CLI::ParseError& e) {
    // CLI11 reports help and version by throwing as well; exit() prints the text and returns 0.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);  // --help, --version
    // help() of the whole program is that of the subcommand being typed, if any.
    std::cerr << "ovelle: " << e.what() << "\n\n" << app.help();
    // One status for every usage error, in place of the separate codes CLI11 gives each kind.
    return kUsageExit;
  }

  // A spreadsheet adds numbers, not "6.19 GB".
  if (style.csv) style.bytes = true;
  cli::catch_interrupts();
  // Created after the `--csv` adjustment above, so the session is given the final style.
  cli::Session session(system, style);
  // Without any of these options the session's scope is left alone. A scope that can't be built
  // ends the run here, before start() and before anything is scanned.
  if (!excluded.empty() || !exclude_files.empty() || cross_file_systems) {
    Result<ScanScope> scope = cli::scan_scope(excluded, exclude_files, cross_file_systems);
    if (!scope) return cli::fail(cli::error_message(scope.error()));
    session.set_scope(std::move(*scope));
  }
  // Every command below relies on a started session. No message is printed here on failure.
  if (!session.start()) return 1;
  if (scan_cmd->parsed()) return cli::scan_command(session, scan);
  if (largest_cmd->parsed()) return cli::largest_command(session, largest);
  if (find_cmd->parsed()) return cli::find_command(session, find);
  if (types_cmd->parsed()) return cli::types_command(session, types);
  if (snapshots_cmd->parsed()) return cli::snapshots_command(session);
  if (changes_cmd->parsed()) return cli::changes_command(session, changes);
  if (history_cmd->parsed()) return cli::history_command(session, history_path);
  if (forecast_cmd->parsed()) return cli::forecast_command(session, forecast);
  // The policy has passed the keeps_anything() test by now, so an empty one never reaches the
  // deletion.
  if (prune_cmd->parsed()) return cli::prune_command(session, policy, dry_run);
  if (delete_cmd->parsed()) return cli::delete_command(session, delete_name);
#ifdef OVELLE_FLEET
  // An empty result means there is no status to return, and the remaining tests go on.
  if (std::optional<int> status = fleet.run(session)) return *status;
#endif
  if (trash_cmd->parsed()) return cli::remove_command(session, trash);
  if (rm_cmd->parsed()) return cli::remove_command(session, rm);
  return kUsageExit;
}

}  // namespace ovelle
