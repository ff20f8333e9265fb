// Tables, sizes and counts as the command line prints them, for terminals and for CSV.
#include "shell/cli/cli_output.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/base/size_text.h"
#include "core/base/utf8.h"

namespace ovelle::cli {

// The exact byte count wins when both flags are set, because bytes is tested before si.
std::string size_cell(uint64_t bytes, const OutputStyle& style) {
  if (style.bytes) return std::to_string(bytes);
  return style.si ? size_text(bytes) : binary_size_text(bytes);
}

std::string change_cell(int64_t change, const OutputStyle& style) {
  // Zero returns early so that it gets no sign.
  if (change == 0) return size_cell(0, style);
  // The value is cast to unsigned before it is negated, so even the smallest int64_t, whose
  // magnitude no int64_t can hold, comes out right as 2^63.
  uint64_t magnitude = change < 0 ? 0 - static_cast<uint64_t>(change) : static_cast<uint64_t>(change);
  return (change < 0 ? "-" : "+") + size_cell(magnitude, style);
}

std::string terminal_path(std::string_view path, size_t width) {
  // Characters are counted as code points: the line is redrawn in place, so being a little
  // short for wide scripts is harmless while wrapping is not.
  std::vector<std::string> chars;
  for (size_t i = 0; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // The lead byte gives the length of the sequence. A stray continuation byte (0x80 to 0xBF)
    // counts as one byte and is replaced below.
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the path falls back to one byte, which also keeps the next
    // loop from reading past the end.
    if (i + n > path.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(path[i + k]) & 0xC0) != 0x80) n = 1;
    // After the fallbacks above, a single byte of 0x80 or more can only be broken UTF-8, so it
    // becomes "?" like a control character.
    bool control = c < 0x20 || c == 0x7F || (n == 1 && c >= 0x80) ||
                   (n == 2 && c == 0xC2 && static_cast<unsigned char>(path[i + 1]) < 0xA0);  // C1 controls
    chars.push_back(control ? std::string("?") : std::string(path.substr(i, n)));
    i += n;
  }
  const std::string ellipsis = "...";
  size_t first = 0;
  // The dots count towards the width: 25 characters at width 10 keep the last 7 (first = 18) after
  // "...". At width 3 or less no character of the path is kept, and the dots themselves are cut to
  // the width.
  if (chars.size() > width) first = width > ellipsis.size() ? chars.size() - (width - ellipsis.size()) : chars.size();
  std::string out = first > 0 ? ellipsis.substr(0, std::min(width, ellipsis.size())) : "";
  for (size_t i = first; i < chars.size(); ++i) out += chars[i];
  return out;
}

namespace {

/// Code points that change how the text around them is shown without being seen themselves.
bool is_invisible_mark(char32_t c) {
  // C0 controls and DEL are not listed, because visible_text escapes them as single bytes before
  // it decodes anything.
  return (c >= 0x80 && c <= 0x9f) ||                    // C1 controls
         c == 0x061c || c == 0x200e || c == 0x200f ||   // bidirectional marks
         (c >= 0x202a && c <= 0x202e) ||                // embeddings and overrides
         (c >= 0x2066 && c <= 0x2069) ||                // isolates
         c == 0x200b || c == 0x2028 || c == 0x2029 || c == 0xfeff;
}

}  // namespace

std::string visible_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto hex = [&](const char* prefix, uint32_t v, int digits) {
    out += prefix;
    // Writes the highest hex digit first: for 0x1b with two digits the shifts are 4 and 0, giving
    // "1" then "b".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else hex("\\x", c, 2);
      ++i;
      continue;
    }
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Only the first byte of a broken sequence is escaped and the loop goes on at the next one, so
    // valid text right after the damage is still shown.
    if (n == 1 || i + n > text.size() || !is_valid_utf8(text.substr(i, n))) {
      hex("\\x", c, 2);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, and each continuation byte adds six more.
    // E2 80 AE has n = 3 and mask 0x0f: 0x2, then 0x80, then 0x202e.
    char32_t cp = c & (0x7f >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    // Four digits are enough, since no code point the check accepts is above 0xfeff.
    if (is_invisible_mark(cp))
      hex("\\u", cp, 4);
    else
      out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string count_text(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: in "1234567" before
    // index 1 (six left) and index 4 (three left). The test for i > 0 keeps "123" from starting
    // with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string duration_text(double seconds) {
  char buf[32];
  if (seconds < 60) {
    std::snprintf(buf, sizeof buf, "%.1f s", seconds);
    return buf;
  }
  // Rounding comes before the split into minutes and seconds, so 119.6 becomes 120 and prints as
  // "2:00", not "1:60".
  long total = std::lround(seconds);
  if (total < 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return buf;
}

Table::Table(std::vector<std::string> columns) {
  for (std::string& c : columns) {
    bool right = !c.empty() && c[0] == '>';
    right_.push_back(right);
    titles_.push_back(right ? c.substr(1) : c);
  }
}

void Table::add(std::vector<std::string> row) {
  // Short rows are padded with empty cells and extra cells are dropped. print() relies on this
  // when it uses a cell's index for width and right_.
  row.resize(titles_.size());
  rows_.push_back(std::move(row));
}

std::string csv_field(const std::string& exact) {
  // The conversion comes first, so the search for special characters and the quoting work on the
  // text that is really written. A quote inside is doubled: a"b becomes "a""b".
  const std::string text = to_lossy_utf8(exact);
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

/// Characters a terminal shows, so that names in other scripts still line up.
size_t display_width(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void Table::print(std::ostream& out, bool csv) const {
  if (csv) {
    auto line = [&](const std::vector<std::string>& cells) {
      for (size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << csv_field(cells[i]);
      out << "\n";
    };
    std::vector<std::string> header;
    for (const std::string& t : titles_) {
      std::string lower;
      for (char c : t) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      header.push_back(lower);
    }
    line(header);
    for (const auto& row : rows_) line(row);
    return;
  }
  // Cells are escaped before the widths are measured, because an escape is longer than what it
  // replaces: one ESC byte becomes the four characters "\x1b".
  std::vector<std::vector<std::string>> shown;
  shown.reserve(rows_.size());
  for (const auto& row : rows_) {
    std::vector<std::string>& cells = shown.emplace_back();
    for (const std::string& cell : row) cells.push_back(visible_text(cell));
  }
  std::vector<size_t> width(titles_.size());
  for (size_t i = 0; i < titles_.size(); ++i) width[i] = display_width(titles_[i]);
  for (const auto& row : shown)
    for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], display_width(row[i]));
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) {
      // Cannot wrap below zero, as width[i] is the maximum over the title and every shown cell of
      // the column.
      std::string pad(width[i] - display_width(cells[i]), ' ');
      bool last = i + 1 == cells.size();
      if (i) text += "  ";
      // A left-aligned last column is not padded, so lines do not end in spaces.
      text += right_[i] ? pad + cells[i] : (last ? cells[i] : cells[i] + pad);
    }
    out << text << "\n";
  };
  line(titles_);
  for (const auto& row : shown) line(row);
}

}  // namespace ovelle::cli
