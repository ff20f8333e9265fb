#include "shell/bridge/bridge.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

#include "test_commands.h"
#include "test_support.h"
#include "empty_system.h"

namespace ovelle {
namespace {

using NoSystem = testing::EmptySystem;

class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() { state_.app_data_dir = data_.path(); }
  // A failed check must not leave a held command joining forever.
  ~BridgeTest() override { commands_.release(); }

  /// Makes the call and waits for its answer.
  CommandAnswer call(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    return start(name, std::move(args)).get();
  }

  // Makes the call without waiting. The callback shares ownership of the promise, which so
  // outlives this function; if the bridge dropped the callback unanswered, get() would throw
  // instead of hanging.
  std::future<CommandAnswer> start(const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    auto promise = std::make_shared<std::promise<CommandAnswer>>();
    bridge_.call(name, std::move(args), [promise](CommandAnswer a) { promise->set_value(std::move(a)); });
    return promise->get_future();
  }

  testing::TempDir data_;
  ScanState state_;
  NoSystem system_;
  testing::TestCommands commands_;
  std::vector<FolderPickerRequest> picker_requests_;
  // Declared last, so it is destroyed first, while the state, system and commands it was given
  // still exist. Events are accepted and discarded.
  Bridge bridge_{state_, system_, [](std::string_view, std::string_view) { return true; },
                 [this](const FolderPickerRequest& r, Reply reply) {
                   picker_requests_.push_back(r);
                   // The body is JSON text, hence the inner quotes: wrapped, it reads
                   // {"ok":"/picked"}.
                   reply({CommandAnswer::Outcome::Ok, "\"/picked\""});
                 },
                 commands_.set()};
};

TEST_F(BridgeTest, MainCommandsRunOneAtATimeInArrivalOrderOffTheCallersThread) {
  std::vector<std::future<CommandAnswer>> answers;
  // All 50 calls are made before any answer is awaited, so they can pile up and would show
  // reordering or overlap.
  for (int n = 0; n < 50; ++n) answers.push_back(start("record", {{"n", n}}));
  for (auto& a : answers) a.get();

  std::vector<int> expected(50);
  for (int n = 0; n < 50; ++n) expected[n] = n;
  EXPECT_EQ(commands_.recorded(), expected);
  EXPECT_EQ(commands_.most_serial_at_once(), 1);
  std::vector<std::thread::id> ran_on = commands_.threads();
  std::set<std::thread::id> threads(ran_on.begin(), ran_on.end());
  // One distinct thread id over all the runs means a single worker, and the next check shows that
  // it is not the test's own thread.
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_FALSE(threads.count(std::this_thread::get_id()));
}

TEST_F(BridgeTest, LongCommandHoldsUpNeitherMainCommandsNorAnotherLongOne) {
  std::future<CommandAnswer> first = start("hold");
  std::future<CommandAnswer> second = start("hold");
  ASSERT_TRUE(commands_.wait_for_holders(2));  // both long commands run at the same time

  // Both long commands are still held here, so these calls would never return if they had to wait
  // behind them.
  EXPECT_EQ(call("greet", {{"name", "Ann"}}).wrapped(), R"({"ok":"Hello, Ann! Ovelle's backend is listening."})");
  EXPECT_EQ(call("get_snapshot_storage_path").outcome, CommandAnswer::Outcome::Ok);

  commands_.release();
  EXPECT_EQ(first.get().wrapped(), R"({"ok":"released"})");
  EXPECT_EQ(second.get().wrapped(), R"({"ok":"released"})");
}

TEST_F(BridgeTest, MainCommandWaitsForTheOneBeforeIt) {
  std::future<CommandAnswer> held = start("hold_serial");
  // Waits until the first command is really running; otherwise the check for an empty record could
  // pass before anything had started.
  ASSERT_TRUE(commands_.wait_for_holders(1));
  std::future<CommandAnswer> queued = start("record", {{"n", 7}});
  EXPECT_TRUE(commands_.recorded().empty());
  commands_.release();
  held.get();
  queued.get();
  EXPECT_EQ(commands_.recorded(), std::vector<int>{7});
}

TEST_F(BridgeTest, CommandAnswersKeepTheirThreeShapes) {
  // A command's own failure comes back under "err" as an object, while a call that could not be
  // run, through an unknown name or a missing key, comes back under "rejected" as a string.
  EXPECT_EQ(call("query_new_dir_object", {{"pathList", nlohmann::json::array()}, {"snapshotFlag", false},
                                          {"prevSnapshotFilePath", ""}})
                .wrapped(),
            R"({"err":{"user_error_string_desc":"There is no root Dir object in backend memory state","library_generated_error_desc":"N/A","err_code":1}})");
  EXPECT_EQ(call("nope").wrapped(), R"({"rejected":"Command nope not found"})");
  EXPECT_EQ(call("greet").wrapped(), R"({"rejected":"command greet missing required key name"})");
}

TEST_F(BridgeTest, PlatformRequests) {
  struct Case {
    const char* name;
    nlohmann::json args;
    std::string wrapped;
  };
  // Bare {} arguments are a JSON null, not an empty object, so listen must report its missing key
  // for null as well. The javascript case needs the R"x( delimiter because its text contains )"
  // itself.
  const std::vector<Case> cases = {
      {"plugin:path|sep", {}, testing::kSeparatorAnswer},
      {"plugin:event|unlisten", {{"event", "progress"}, {"eventId", 3}}, R"({"ok":null})"},
      {"plugin:event|unlisten", {{"event", "progress"}}, R"({"rejected":"command plugin:event|unlisten missing required key eventId"})"},
      {"plugin:event|listen", {}, R"({"rejected":"command plugin:event|listen missing required key event"})"},
      {"plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, R"({"rejected":"Not allowed to open url file:///etc/passwd"})"},
      {"plugin:opener|open_url", {{"url", "javascript:alert(1)"}}, R"x({"rejected":"Not allowed to open url javascript:alert(1)"})x"},
      {"plugin:opener|reveal_item_in_dir", {{"path", "/no/such/ovelle/item"}}, R"({"rejected":"Failed to reveal /no/such/ovelle/item: it does not exist"})"},
      {"plugin:opener|reveal_item_in_dir", {{"path", 5}}, R"({"rejected":"invalid args `path` for command `plugin:opener|reveal_item_in_dir`: invalid type: integer `5`, expected a string"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.name, c.args).wrapped(), c.wrapped) << c.name << " " << c.args;

  for (const char* refused : {"plugin:dialog|save", "plugin:fs|read_file", "plugin:shell|execute", "plugin:opener|open_path"}) {
    CommandAnswer a = call(refused);
    EXPECT_EQ(a.outcome, CommandAnswer::Outcome::Rejected) << refused;
    // Only the start of the message is compared, so its wording after "not allowed" may change
    // freely.
    EXPECT_TRUE(a.body.starts_with(std::string(refused) + " not allowed")) << a.body;
  }
}

TEST_F(BridgeTest, EachListenGetsItsOwnId) {
  CommandAnswer a = call("plugin:event|listen", {{"event", "progress"}});
  CommandAnswer b = call("plugin:event|listen", {{"event", "progress"}});
  ASSERT_EQ(a.outcome, CommandAnswer::Outcome::Ok);
  ASSERT_EQ(b.outcome, CommandAnswer::Outcome::Ok);
  // The same event name is used twice on purpose: ids belong to the listen call, not to the event.
  EXPECT_NE(a.body, b.body);
  EXPECT_TRUE(nlohmann::json::parse(a.body).is_number_integer());
}

TEST_F(BridgeTest, FolderPickerGetsTheRequest) {
  EXPECT_EQ(call("plugin:dialog|open", {{"directory", true}, {"multiple", false}, {"title", "Pick"}}).wrapped(),
            R"({"ok":"/picked"})");
  ASSERT_EQ(picker_requests_.size(), 1u);
  EXPECT_TRUE(picker_requests_[0].directory);
  EXPECT_EQ(picker_requests_[0].title, "Pick");
  // A wrongly typed option is rejected before the picker is asked, so the count below stays at 1.
  EXPECT_EQ(call("plugin:dialog|open", {{"directory", "yes"}}).outcome, CommandAnswer::Outcome::Rejected);
  EXPECT_EQ(picker_requests_.size(), 1u);
}

}  // namespace
}  // namespace ovelle
