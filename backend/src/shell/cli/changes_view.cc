// A where-the-space-went report as the command line prints it.
#include "shell/cli/changes_view.h"

#include "core/base/host_path.h"

namespace ovelle::cli {

namespace {

// The unsigned subtraction wraps and the cast turns it into a signed change: 3 now and 5 before
// gives 2^64 - 2, which reads as -2.
int64_t change_of(uint64_t now, uint64_t before) { return static_cast<int64_t>(now - before); }

}  // namespace

std::string scope_text(const RecordedScope& scope) {
  std::string out;
  for (const std::string& p : scope.exclusions) out += (out.empty() ? "" : ", ") + visible_text(p);
  if (out.empty()) out = "nothing";
  return out + (scope.crossed_file_systems ? " (entering other file systems)" : "");
}

// Patterns are kept as recorded here, while scope_text() passes them through visible_text().
nlohmann::ordered_json scope_json(const RecordedScope& scope) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["exclusions"] = scope.exclusions;
  out["cross_file_systems"] = scope.crossed_file_systems;
  return out;
}

// `now` opens a sentence and `before` follows a semicolon, so callers pick the capitals to suit.
std::string scope_note(const RecordedScope& now_scope, const RecordedScope& before_scope, std::string_view now,
                       std::string_view before) {
  return "Note: the two scans left out different things. " + std::string(now) + " left out " + scope_text(now_scope) +
         "; " + std::string(before) + " left out " + scope_text(before_scope) +
         ". What only one of them left out shows as added or deleted.";
}

std::string root_change_text(const SpaceReport& report, const OutputStyle& style) {
  return size_cell(report.prev_size, style) + " -> " + size_cell(report.size, style) + " (" +
         change_cell(change_of(report.size, report.prev_size), style) + ")";
}

// Rows keep the order of `report.items`; nothing is sorted here.
void print_changes(std::ostream& out, const SpaceReport& report, const OutputStyle& style) {
  Table table({">CHANGE", ">NOW", ">BEFORE", "KIND", "PATH"});
  for (const SpaceItem& item : report.items) {
    std::string path = item.path;
    // A path that already ends in a separator, such as the root "/", does not get a second one.
    // The empty test must come first, as back() needs a character.
    if (item.is_dir && (path.empty() || !is_path_separator(path.back()))) path += kPathSeparator;
    table.add({change_cell(change_of(item.size, item.prev_size), style), size_cell(item.size, style),
               size_cell(item.prev_size, style), std::string(space_change_kind_name(item.kind)), path});
  }
  // With CSV an empty table still goes to print(), so a program reading the output never meets
  // this sentence.
  if (table.empty() && !style.csv) {
    out << "No changes.\n";
    return;
  }
  table.print(out, style.csv);
}

}  // namespace ovelle::cli
