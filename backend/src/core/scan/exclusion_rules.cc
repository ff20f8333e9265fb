// Patterns a scan leaves out, written as in a .gitignore file.
#include "core/scan/exclusion_rules.h"

#include <algorithm>

#include "core/base/host_path.h"

namespace ovelle {

namespace {

// Decides which entries a scan leaves out. Text is cut into pattern lines, and parsing turns each
// pattern into a rule: a plain name, a name suffix or a glob, tied to the root or not. For each
// directory an ExcludedHere keeps the path below the root with "/" separators, then asks the rules
// about one entry name after another. Rules not tied to the root look at the name alone; the
// others match the whole path below the root.
constexpr std::string_view kBlanks = " \t\r\n";

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool has_glob_characters(std::string_view s) { return s.find_first_of("*?[\\") != std::string_view::npos; }

/// Matches a class at `p[i]` ("[" already seen at i-1) against `c`; `i` moves past the "]".
/// False in `valid` when the class never closes: the "[" is then a plain character.
bool class_matches(std::string_view p, size_t& i, char c, bool& valid) {
  // Scans with a copy, so `i` stays put when the class turns out not to close.
  size_t j = i;
  bool negated = j < p.size() && (p[j] == '!' || p[j] == '^');
  if (negated) ++j;
  bool found = false;
  bool first = true;
  // A "]" in first place is a member, not the end: "[]a]" matches "]" or "a".
  while (j < p.size() && (p[j] != ']' || first)) {
    first = false;
    char low = p[j];
    if (low == '\\' && j + 1 < p.size()) low = p[++j];
    char high = low;
    // A "-" just before the closing "]" is no range: "[a-]" matches "a" or "-".
    if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
      j += 2;
      high = p[j];
      if (high == '\\' && j + 1 < p.size()) high = p[++j];
    }
    if (low <= c && c <= high) found = true;
    ++j;
  }
  if (j >= p.size()) {
    valid = false;
    return false;
  }
  valid = true;
  i = j + 1;
  return found != negated;
}

// Matches all of `p` from `i` against all of `s` from `k`. Only stars recurse, trying each length
// they could cover; everything else advances both positions in the loop.
bool glob_at(std::string_view p, size_t i, std::string_view s, size_t k) {
  while (i < p.size()) {
    const char c = p[i];
    if (c == '*') {
      // Two stars cross folders only as a whole segment; in "a**b" they act as a single star and
      // stop at "/".
      const bool whole_segment = (i == 0 || p[i - 1] == '/') && i + 1 < p.size() && p[i + 1] == '*' &&
                                 (i + 2 == p.size() || p[i + 2] == '/');
      if (whole_segment) {
        if (i + 2 == p.size()) return true;  // "a/**": everything below a
        // "**/": no folder at all, or any number of whole ones.
        const size_t rest = i + 3;
        if (glob_at(p, rest, s, k)) return true;
        for (size_t j = k; j < s.size(); ++j)
          if (s[j] == '/' && glob_at(p, rest, s, j + 1)) return true;
        return false;
      }
      while (i < p.size() && p[i] == '*') ++i;
      // `j` may reach the end of `s`, so a star can also cover nothing, as "a*" does on "a".
      for (size_t j = k;; ++j) {
        if (glob_at(p, i, s, j)) return true;
        if (j == s.size() || s[j] == '/') return false;
      }
    }
    if (k == s.size()) return false;
    if (c == '?') {
      if (s[k] == '/') return false;
      ++i, ++k;
      continue;
    }
    // An unclosed class falls through and is compared as a literal "[".
    if (c == '[' && s[k] != '/') {
      size_t after = i + 1;
      bool valid = false;
      const bool hit = class_matches(p, after, s[k], valid);
      if (valid) {
        if (!hit) return false;
        i = after, ++k;
        continue;
      }
    }
    char literal = c;
    // A backslash makes the next character plain, so "\*" matches only "*"; at the very end it
    // stands for itself.
    if (c == '\\' && i + 1 < p.size()) literal = p[++i];
    if (s[k] != literal) return false;
    ++i, ++k;
  }
  return k == s.size();
}

uint32_t names_in(std::string_view path) {
  return path.empty() ? 0 : static_cast<uint32_t>(std::count(path.begin(), path.end(), '/') + 1);
}

}  // namespace

bool exclusion_glob_matches(std::string_view glob, std::string_view text) { return glob_at(glob, 0, text, 0); }

Result<ExclusionRules> ExclusionRules::parse(const std::vector<std::string>& patterns) {
  ExclusionRules out;
  for (const std::string& given : patterns) {
    const std::string_view pattern = trimmed(given);
    auto refused = [&](const char* why) {
      return CommandError::general("Exclusion pattern \"" + std::string(given) + "\" " + why);
    };
    // One refused pattern fails the whole parse, so no partial rule set is returned.
    if (pattern.empty()) return refused("is empty");
    if (pattern.front() == '!') return refused("re-includes; a scan never walks what it leaves out");
    Rule r;
    std::string_view body = pattern;
    if (body.back() == '/') {
      r.directories_only = true;
      body.remove_suffix(1);
    }
    // A "/" anywhere but at the end ties the pattern to the root, as in a .gitignore file.
    r.anchored = body.find('/') != std::string_view::npos;
    // Dropped only after `anchored` is set: "/tmp" stays tied to the root, with text "tmp" and
    // depth 1.
    if (!body.empty() && body.front() == '/') body.remove_prefix(1);
    if (body.empty()) return refused("would leave out the whole scan");
    r.any_depth = body.find("**") != std::string_view::npos;
    r.depth = names_in(body);
    // The leading star is skipped in this test, so "*.tmp" becomes a suffix while "*.t?p" stays a
    // glob.
    if (r.anchored || has_glob_characters(body.substr(body.front() == '*' ? 1 : 0))) {
      r.form = Rule::Form::Glob;
      r.text = body;
    } else if (body.front() == '*') {
      r.form = Rule::Form::Suffix;  // "*.tmp", the most common kind, without the glob's loop
      r.text = body.substr(1);
    } else {
      r.form = Rule::Form::Literal;
      r.text = body;
    }
    out.anchored_ = out.anchored_ || r.anchored;
    out.rules_.push_back(std::move(r));
    out.patterns_.emplace_back(pattern);
  }
  return out;
}

bool ExclusionRules::matches(const Rule& r, std::string_view parent, uint32_t parent_depth, std::string_view name,
                             std::string& scratch) const {
  if (!r.anchored) {
    switch (r.form) {
      case Rule::Form::Literal: return name == r.text;
      case Rule::Form::Suffix: return name.ends_with(r.text);
      case Rule::Form::Glob: return exclusion_glob_matches(r.text, name);
    }
  }
  // Without "**" a pattern fits one depth only: "src/gen" has two names, so a parent of one name
  // is required. This spares building the path.
  if (!r.any_depth && r.depth != parent_depth + 1) return false;
  // The first rule that needs the path builds it; later rules for the same entry reuse it.
  if (scratch.empty()) {
    scratch.assign(parent);
    if (!parent.empty()) scratch += '/';
    scratch.append(name);
  }
  return exclusion_glob_matches(r.text, scratch);
}

bool ExclusionRules::excludes(std::string_view parent, std::string_view name, bool directory) const {
  const uint32_t parent_depth = anchored_ ? names_in(parent) : 0;
  std::string scratch;
  // No rule can bring an entry back, so the first match settles it.
  for (const Rule& r : rules_)
    if ((directory || !r.directories_only) && matches(r, parent, parent_depth, name, scratch)) return true;
  return false;
}

std::vector<std::string> exclusion_lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = trimmed(line);
    // Checked after trimming, so an indented "# note" is skipped too.
    if (content.empty() || content.front() == '#') continue;
    out.emplace_back(content);
  }
  return out;
}

ExcludedHere::ExcludedHere(const ExclusionRules& rules, std::string_view root, std::string_view path) : rules_(rules) {
  // In the root itself the parent stays empty, and entries there have depth 1.
  if (!rules.needs_paths() || path.size() <= root.size()) return;
  std::string_view below = path.substr(root.size());
  while (!below.empty() && is_path_separator(below.front())) below.remove_prefix(1);
  parent_.assign(below);
  // Patterns always say "/"; a Windows path says "\".
  std::replace_if(parent_.begin(), parent_.end(), is_path_separator, '/');
}

bool ExcludedHere::leaves_out(std::string_view name, bool directory) const {
  return rules_.excludes(parent_, name, directory);
}

}  // namespace ovelle
