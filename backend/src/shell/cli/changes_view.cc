#include "shell/cli/changes_view.h"

#include "core/base/host_path.h"

namespace ovelle::cli {

using json = nlohmann::ordered_json;  // answers keep the key order of the wire

namespace {

int64_t change_of(uint64_t now, uint64_t before) { return static_cast<int64_t>(now - before); }

}  // namespace

std::string root_change_text(const json& report, const OutputStyle& style) {
  uint64_t now = report.value("size", uint64_t{0});
  uint64_t before = report.value("prev_size", uint64_t{0});
  return size_cell(before, style) + " -> " + size_cell(now, style) + " (" + change_cell(change_of(now, before), style) +
         ")";
}

void print_changes(std::ostream& out, const json& report, const OutputStyle& style) {
  Table table({">CHANGE", ">NOW", ">BEFORE", "KIND", "PATH"});
  for (const json& item : report.value("items", json::array())) {
    uint64_t now = item.value("size", uint64_t{0});
    uint64_t before = item.value("prev_size", uint64_t{0});
    std::string path = item.value("path", "");
    if (item.value("is_dir", false) && (path.empty() || !is_path_separator(path.back()))) path += kPathSeparator;
    table.add({change_cell(change_of(now, before), style), size_cell(now, style), size_cell(before, style),
               item.value("kind", ""), path});
  }
  if (table.empty() && !style.csv) {
    out << "No changes.\n";
    return;
  }
  table.print(out, style.csv);
}

}  // namespace ovelle::cli
