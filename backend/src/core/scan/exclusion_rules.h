// Patterns a scan leaves out, written as in a .gitignore file: `node_modules` anywhere, `*.tmp`,
// `/var/cache/` anchored to the scan root, a trailing "/" for folders only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/base/system.h"

namespace ovelle {

/// Compiled exclusion patterns. A pattern without "/" (a trailing one aside) matches a name at
/// any depth; one with a "/" at its start or in its middle matches the path below the scan root
/// ("/var/cache" and "var/cache" are the same). `*` and `?` never match "/", `**` as a whole
/// segment matches any number of folders, `[a-z]` and `[!a-z]` are classes, `\` escapes. Case
/// matters, as it does on the disk.
class ExclusionRules {
 public:
  ExclusionRules() = default;

  /// The patterns as given. Surrounding blanks are dropped; an empty pattern, "/" alone, or a
  /// re-inclusion ("!...", which could only ever re-include what is already walked) is a
  /// GeneralLogicalErr naming the pattern.
  static Result<ExclusionRules> parse(const std::vector<std::string>& patterns);

  bool empty() const { return rules_.empty(); }
  /// The patterns as recorded in a snapshot: trimmed, in the order given.
  const std::vector<std::string>& patterns() const { return patterns_; }
  /// Whether some pattern needs the path below the root, not only the name.
  bool needs_paths() const { return anchored_; }

  /// Whether the entry `name`, a folder when `directory`, in the folder `parent` below the root
  /// (names joined with "/", empty for the root itself) is left out.
  bool excludes(std::string_view parent, std::string_view name, bool directory) const;

 private:
  struct Rule {
    enum class Form : uint8_t { Literal, Suffix, Glob };
    std::string text;  // the literal, the suffix after "*", or the glob
    Form form = Form::Glob;
    bool anchored = false;
    bool directories_only = false;
    bool any_depth = false;  // holds "**": its depth below the root is not fixed
    uint32_t depth = 0;      // anchored: the number of names it spans
  };

  bool matches(const Rule& r, std::string_view parent, uint32_t parent_depth, std::string_view name,
               std::string& scratch) const;

  std::vector<Rule> rules_;
  std::vector<std::string> patterns_;
  bool anchored_ = false;
};

/// The patterns of an exclude file: one a line, blank lines and lines starting with "#" skipped,
/// a carriage return before the line end dropped.
std::vector<std::string> exclusion_lines(std::string_view text);

/// `glob` against `text` as ExclusionRules reads it: "/" separates names.
bool exclusion_glob_matches(std::string_view glob, std::string_view text);

/// The folder being listed, seen through the rules: what the listing leaves out before it reads
/// an entry's attributes. One per listing; `path` is the folder's full path and `root` the scan
/// root's, as the walk forms them.
class ExcludedHere final : public ListingFilter {
 public:
  ExcludedHere(const ExclusionRules& rules, std::string_view root, std::string_view path);
  bool leaves_out(std::string_view name, bool directory) const override;

 private:
  const ExclusionRules& rules_;
  std::string parent_;  // below the root, "/" between names
};

}  // namespace ovelle
