// Tables, sizes and counts as the command line prints them, for terminals and for CSV.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ovelle::cli {

/// What the user asked of the printed form: `--json`, `--bytes`, `--csv`, `--si`, and which
/// size is shown (`--disk-usage`, `--apparent`).
struct OutputStyle {
  bool json = false;
  bool bytes = false;
  bool csv = false;
  bool si = false;          // units of 1000 (kB) instead of the page's 1024 (KiB)
  bool disk_usage = false;  // bytes on disk instead of the files' lengths
};

/// "1.5 GiB" (the page's figures in units of 1024), "1.61 GB" with `--si`, or the exact byte
/// count with `--bytes`.
std::string size_cell(uint64_t bytes, const OutputStyle& style);

/// A change of size with its sign: "+1.50 GB", "-300 B", "0 B".
std::string change_cell(int64_t change, const OutputStyle& style);

/// "1,234,567".
std::string count_text(uint64_t n);

/// "0.4 s", "12.3 s", "2:05", "1:02:05".
std::string duration_text(double seconds);

/// `path` made safe for a terminal and at most `width` characters wide: control characters
/// become "?" (a name could hold escape sequences), and a longer path loses its beginning to
/// "..." so that its last folders stay readable.
std::string terminal_path(std::string_view path, size_t width);

/// `text` as a terminal may show it: control characters (C0, DEL, C1), the marks that reorder
/// or hide text (bidirectional overrides and isolates, zero-width marks) and bytes that are not
/// UTF-8 are written as escapes ("\x1b", "\n", "\u202e", "\xff"), so a name cannot move the
/// cursor, retitle the window, plant a link or pass for another name.
std::string visible_text(std::string_view text);

/// A JSON answer as printed by --json: indented, and any text that is not UTF-8 in its lossy
/// form.
template <class Json>
std::string json_text(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

/// Rows under a header, printed with aligned columns (numbers to the right) or as CSV.
class Table {
 public:
  /// Column titles; a title starting with ">" is right-aligned (the ">" is not printed).
  explicit Table(std::vector<std::string> columns);
  void add(std::vector<std::string> row);
  bool empty() const { return rows_.empty(); }
  void print(std::ostream& out, bool csv) const;

 private:
  std::vector<std::string> titles_;
  std::vector<bool> right_;
  std::vector<std::vector<std::string>> rows_;
};

/// One CSV field: quoted when it holds a comma, a quote or a line break; the exact text, in its
/// lossy form where it is not UTF-8.
std::string csv_field(const std::string& text);

}  // namespace ovelle::cli
