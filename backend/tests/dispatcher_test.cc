/*
 * Sends named commands with JSON arguments through dispatch() and checks the outcome and body that
 * come back. The fixture pairs a fresh scan state with a system without disks or files, so a test
 * puts into the state whatever its command needs. The closing tests need no fixture: they check
 * how answers and error records become JSON text.
 */
#include "core/commands/dispatcher.h"

#include "core/base/command_error.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "empty_system.h"

namespace ovelle {
namespace {

using nlohmann::json;
using Outcome = CommandAnswer::Outcome;

using NoSystem = testing::EmptySystem;

class Dispatch : public ::testing::Test {
 protected:
  CommandAnswer call(std::string_view name, const char* args) { return dispatch(ctx_, name, json::parse(args)); }
  ScanState state_;
  NoSystem system_;
  CommandContext ctx_{state_, system_, nullptr};
};

TEST_F(Dispatch, GreetContainsTheName) {
  CommandAnswer a = call("greet", R"({"name":"Ann"})");
  ASSERT_EQ(a.outcome, Outcome::Ok);
  // An Ok body is JSON text, here a quoted string, so it is parsed first. The ASSERT above
  // matters, since a rejection is plain text on which the parse would throw.
  EXPECT_NE(json::parse(a.body).get<std::string>().find("Ann"), std::string::npos);
}

// A wrong type is reported with the value found, so 5 for name gives "integer `5`, expected a
// string". A list element of the wrong type is reported under the list's key, as with [1] for
// pathList.
TEST_F(Dispatch, BridgeRejectionsAreExactTexts) {
  struct Case {
    const char* name;
    const char* args;
    const char* text;
  } cases[] = {
      {"no_such", "{}", "Command no_such not found"},
      {"greet", "{}", "command greet missing required key name"},
      {"greet", R"({"name":5})", "invalid args `name` for command `greet`: invalid type: integer `5`, expected a string"},
      {"query_new_dir_object", R"({"pathList":[],"snapshotFlag":false})",
       "command query_new_dir_object missing required key prevSnapshotFilePath"},
      {"query_new_dir_object", R"({"pathList":"a","snapshotFlag":false,"prevSnapshotFilePath":""})",
       "invalid args `pathList` for command `query_new_dir_object`: invalid type: string \"a\", expected a sequence"},
      {"query_new_dir_object", R"({"pathList":[1],"snapshotFlag":false,"prevSnapshotFilePath":""})",
       "invalid args `pathList` for command `query_new_dir_object`: invalid type: integer `1`, expected a string"},
      {"disk_scan", R"({"target":"/","snapshotFile":"","snapshotFlag":"yes"})",
       "invalid args `snapshotFlag` for command `disk_scan`: invalid type: string \"yes\", expected a boolean"},
      {"get_path_historical_data", R"({"absolutePath":"/a"})",
       "command get_path_historical_data missing required key rootPath"},
      {"largest_files", R"({"pathList":[],"usage":"blocks"})",
       "invalid args `usage` for command `largest_files`: expected \"disk\" or \"apparent\""},
      {"get_tree_root", R"({"usage":1})",
       "invalid args `usage` for command `get_tree_root`: invalid type: integer `1`, expected a string"},
  };
  for (const Case& c : cases) {
    CommandAnswer a = call(c.name, c.args);
    EXPECT_EQ(a.outcome, Outcome::Rejected) << c.name;
    EXPECT_EQ(a.body, c.text);
  }
}

TEST_F(Dispatch, ArgumentsAreReadInTheirOrderAndExtraKeysIgnored) {
  // pathList is read before prevSnapshotFilePath, so its wrong type is the one reported.
  CommandAnswer a = call("query_new_dir_object", R"({"pathList":false,"extra":1})");
  // snapshotFlag and prevSnapshotFilePath are missing as well, yet go unmentioned: the first bad
  // argument ends the reading.
  EXPECT_EQ(a.body, "invalid args `pathList` for command `query_new_dir_object`: invalid type: boolean `false`, expected a sequence");
}

TEST_F(Dispatch, QueryBeforeAnyScanIsTheNoRootRecord) {
  CommandAnswer a = call("query_new_dir_object", R"({"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":""})");
  // The arguments are complete, so the failure is the command's own: an Error with a JSON record,
  // not a Rejected with a plain sentence.
  EXPECT_EQ(a.outcome, Outcome::Error);
  EXPECT_EQ(a.body,
            R"({"user_error_string_desc":"There is no root Dir object in backend memory state","library_generated_error_desc":"N/A","err_code":1})");
}

TEST_F(Dispatch, CommandsWithoutArgumentsAcceptNull) {
  // Set after ctx_ was built and still seen by the command, so the context must refer to state_,
  // not copy it.
  state_.app_data_dir = "/data/app";
  CommandAnswer a = dispatch(ctx_, "get_snapshot_storage_path", json());
  ASSERT_EQ(a.outcome, Outcome::Ok);
  EXPECT_EQ(a.body, R"("/data/app/tempsnapshot")");
}

TEST(CommandAnswer, WrapsEachOutcome) {
  EXPECT_EQ((CommandAnswer{Outcome::Ok, "null"}.wrapped()), R"({"ok":null})");
  EXPECT_EQ((CommandAnswer{Outcome::Error, "{}"}.wrapped()), R"({"err":{}})");
  // A rejection is plain text, so it is quoted and escaped here, while the other two bodies are
  // inserted as the JSON they already are.
  EXPECT_EQ((CommandAnswer{Outcome::Rejected, "say \"hi\""}.wrapped()), R"({"rejected":"say \"hi\""})");
}

TEST(CommandErrorRecord, WrappedKindsPutTheLibraryTextInTheSecondField) {
  CommandError fs = CommandError::file_system(std::make_error_code(std::errc::no_such_file_or_directory));
  // The x delimiter is needed because the text holds )" after "os error 2", which would end a
  // plain raw string.
  EXPECT_EQ(fs.to_json(),
            R"x({"user_error_string_desc":"N/A","library_generated_error_desc":"No such file or directory (os error 2)","err_code":3})x");
  EXPECT_EQ(CommandError::custom("x").to_json(),
            R"({"user_error_string_desc":"x","library_generated_error_desc":"N/A","err_code":5})");
  EXPECT_EQ(CommandError::parse_int("invalid digit found in string").err_code(), 8);
}

}  // namespace
}  // namespace ovelle
