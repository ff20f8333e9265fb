// A where-the-space-went report as the command line prints it.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "core/base/json_writer.h"
#include "core/query/space_change.h"
#include "core/tree/scan_tree.h"
#include "shell/cli/cli_output.h"

namespace ovelle::cli {

/// Prints a where-the-space-went report as a table: the change, the size now and before, the
/// kind and the full path (folders end in "/"), largest change first.
void print_changes(std::ostream& out, const SpaceReport& report, const OutputStyle& style);

/// "1.20 GB -> 1.23 GB (+34.50 MB)": the root's size before and now.
std::string root_change_text(const SpaceReport& report, const OutputStyle& style);

/// "node_modules, *.tmp", or "nothing"; "(entering other file systems)" when they were entered.
std::string scope_text(const RecordedScope& scope);

nlohmann::ordered_json scope_json(const RecordedScope& scope);

/// Says that two compared scans left out different things, `now` and `before` naming them
/// ("This scan", "the snapshot"): otherwise what only one left out reads as added or deleted.
std::string scope_note(const RecordedScope& now_scope, const RecordedScope& before_scope, std::string_view now,
                       std::string_view before);

/// `value` as the page receives it (its write_json), for the --json output, which prints the
/// same records the page gets.
template <class T>
nlohmann::ordered_json record_json(const T& value) {
  JsonWriter w;
  write_json(w, value);
  return nlohmann::ordered_json::parse(w.take());
}

}  // namespace ovelle::cli
