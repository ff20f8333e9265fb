// A where-the-space-went report as the command line prints it.
#include "shell/cli/changes_view.h"

#include "core/base/host_path.h"

namespace ovelle::cli {

namespace {

int64_t change_of(uint64_t now, uint64_t before) { return static_cast<int64_t>(now - before); }

}  // namespace

std::string root_change_text(const SpaceReport& report, const OutputStyle& style) {
  return size_cell(report.prev_size, style) + " -> " + size_cell(report.size, style) + " (" +
         change_cell(change_of(report.size, report.prev_size), style) + ")";
}

void print_changes(std::ostream& out, const SpaceReport& report, const OutputStyle& style) {
  Table table({">CHANGE", ">NOW", ">BEFORE", "KIND", "PATH"});
  for (const SpaceItem& item : report.items) {
    std::string path = item.path;
    if (item.is_dir && (path.empty() || !is_path_separator(path.back()))) path += kPathSeparator;
    table.add({change_cell(change_of(item.size, item.prev_size), style), size_cell(item.size, style),
               size_cell(item.prev_size, style), std::string(space_change_kind_name(item.kind)), path});
  }
  if (table.empty() && !style.csv) {
    out << "No changes.\n";
    return;
  }
  table.print(out, style.csv);
}

}  // namespace ovelle::cli
