/*
 * Checks gitignore-style exclusion patterns: how a list is parsed or refused, and which entries
 * the resulting rules leave out. excluded() parses and asks in one step for the matching tests,
 * while others keep the parsed rules to look at errors, stored patterns and needs_paths(). The
 * last test goes through ExcludedHere, which starts from a scan root and a listed folder instead
 * of a ready-made relative parent.
 */
#include "core/scan/exclusion_rules.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

bool excluded(const std::vector<std::string>& patterns, std::string_view parent, std::string_view name, bool dir) {
  Result<ExclusionRules> rules = ExclusionRules::parse(patterns);
  // A pattern that fails to parse fails the test here, even in a row that expects false, which is
  // what the function then returns.
  EXPECT_TRUE(rules) << rules.error().text;
  return rules && rules->excludes(parent, name, dir);
}

TEST(ExclusionRules, MatchesAsAGitignoreFileWould) {
  struct Case {
    const char* pattern;
    // Empty for the root itself, and without a slash at either end. "var" with the folder "cache"
    // makes var/cache, which "/var/cache/" matches; "srv/var" makes srv/var/cache, which it does
    // not.
    const char* parent;  // below the scan root
    const char* name;
    bool dir;
    bool left_out;
  } cases[] = {
      // A plain name matches at any depth, folder or file.
      {"node_modules", "", "node_modules", true, true},
      {"node_modules", "web/app", "node_modules", true, true},
      {"node_modules", "web", "node_modules", false, true},
      {"node_modules", "web", "node_modules_old", true, false},
      {"node_modules", "node_modules", "lib", false, false},  // below it is never asked: never walked
      // A trailing slash: folders only.
      {"build/", "a", "build", true, true},
      {"build/", "a", "build", false, false},
      // Suffixes and other globs match whole names; * never crosses "/".
      {"*.tmp", "deep/er", "x.tmp", false, true},
      {"*.tmp", "", "x.tmp.keep", false, false},
      {"*.tmp", "", ".tmp", false, true},
      {"cache*", "", "cache-v2", true, true},
      {"?.log", "", "a.log", false, true},
      {"?.log", "", "ab.log", false, false},
      {"[ab]*.iso", "", "b1.iso", false, true},
      {"[!ab]*.iso", "", "b1.iso", false, false},
      {"[a-c]x", "", "bx", false, true},
      {"[a-c]x", "", "dx", false, false},
      {"\\*star", "", "*star", false, true},
      {"\\*star", "", "xstar", false, false},
      {"[unclosed", "", "[unclosed", false, true},
      {"*", "a", "anything", false, true},
      // A leading or middle slash ties the pattern to the root.
      {"/var/cache/", "var", "cache", true, true},
      {"/var/cache/", "srv/var", "cache", true, false},
      {"/var/cache/", "var", "cache", false, false},
      {"var/cache", "var", "cache", true, true},
      {"/top", "", "top", false, true},
      {"/top", "a", "top", false, false},
      {"docs/*.pdf", "docs", "a.pdf", false, true},
      {"docs/*.pdf", "docs/old", "a.pdf", false, false},
      // ** as a whole segment spans any number of folders, none included.
      {"**/logs", "", "logs", true, true},
      {"**/logs", "a/b/c", "logs", true, true},
      {"a/**/z", "a", "z", true, true},
      {"a/**/z", "a/b/c", "z", true, true},
      {"a/**/z", "b/c", "z", true, false},
      {"a/**", "a/b", "c", false, true},
      {"a/**", "", "a", true, false},
      // Case matters, as on the disk.
      {"Cache", "", "cache", true, false},
      // Blanks around a pattern are dropped.
      {"  *.bak  ", "", "x.bak", false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(excluded({c.pattern}, c.parent, c.name, c.dir), c.left_out)
        << c.pattern << " at " << c.parent << " / " << c.name << (c.dir ? " (folder)" : "");
}

TEST(ExclusionRules, AnyPatternOfSeveralLeavesOut) {
  const std::vector<std::string> patterns{".git/", "*.o", "/out"};
  EXPECT_TRUE(excluded(patterns, "src", ".git", true));
  EXPECT_TRUE(excluded(patterns, "src", "main.o", false));
  EXPECT_TRUE(excluded(patterns, "", "out", true));
  // "/out" is tied to the root, so src/out stays while the out folder at the root goes.
  EXPECT_FALSE(excluded(patterns, "src", "out", true));
  EXPECT_FALSE(excluded(patterns, "src", "main.c", false));
}

TEST(ExclusionRules, RefusesPatternsThatCannotMeanAnything) {
  for (const char* bad : {"", "   ", "/", "!keep.me"}) {
    // The good pattern comes first to show that one bad one refuses the whole list.
    Result<ExclusionRules> rules = ExclusionRules::parse({"*.tmp", bad});
    ASSERT_FALSE(rules) << '"' << bad << '"';
    EXPECT_EQ(rules.error().kind, ErrorKind::GeneralLogicalErr);
    // The message must quote the pattern untrimmed: the one of three blanks is looked for with its
    // blanks.
    EXPECT_NE(rules.error().text.find(std::string("\"") + bad + "\""), std::string::npos) << rules.error().text;
  }
}

TEST(ExclusionRules, KeepsThePatternsAsGivenForTheSnapshot) {
  Result<ExclusionRules> rules = ExclusionRules::parse({" node_modules ", "/var/cache/"});
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->patterns(), (std::vector<std::string>{"node_modules", "/var/cache/"}));
  EXPECT_TRUE(rules->needs_paths());
  // A slash at the end alone does not call for paths: "build/" can be settled from the name and
  // the folder flag. One rooted pattern, as above, is enough to need them.
  EXPECT_FALSE(ExclusionRules::parse({"*.tmp", "build/"})->needs_paths());
}

TEST(ExclusionRules, ExcludeFileLinesSkipCommentsAndBlanks) {
  // Both line endings are accepted, no "\r" stays on a pattern, and the last line counts without a
  // newline.
  EXPECT_EQ(exclusion_lines("# caches\r\nnode_modules\r\n\n  *.tmp  \n#x\n/var/cache/"),
            (std::vector<std::string>{"node_modules", "*.tmp", "/var/cache/"}));
  EXPECT_TRUE(exclusion_lines("").empty());
}

TEST(ExclusionRules, TheListingSeesPathsBelowTheRoot) {
  Result<ExclusionRules> rules = ExclusionRules::parse({"/a/b"});
  ASSERT_TRUE(rules);
  struct Case {
    const char* root;
    const char* dir;
    bool left_out;  // the entry "b" of `dir`
  } cases[] = {
      {"/r", "/r/a", true},
      {"/r/", "/r/a", true},
      {"/", "/a", true},
      {"/r", "/r", false},
      {"/r", "/r/x/a", false},
  };
  // What matters is dir relative to the root: /r/a below /r or /r/ is a, so "/a/b" matches the
  // entry b there. /r/x/a is x/a and /r itself is empty, and neither matches.
  for (const Case& c : cases)
    EXPECT_EQ(ExcludedHere(*rules, c.root, c.dir).leaves_out("b", true), c.left_out) << c.root << " " << c.dir;
}

}  // namespace
}  // namespace ovelle
