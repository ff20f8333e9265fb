// The test page in headless Chromium against the local web server: the browser's own fetch,
// header and EventSource handling are what the real page relies on.
#include <gtest/gtest.h>

#include <thread>

#include "child_process.h"
#include "shell/server/web_server.h"
#include "test_commands.h"
#include "test_support.h"
#include "empty_system.h"

namespace ovelle {
namespace {

using NoVolumes = testing::EmptySystem;

TEST(PageInChromium, CallsACommandShowsTheAnswerAndReceivesProgress) {
  const char* chromium = "/usr/bin/chromium";
  // Machines without this browser report the test as skipped, not failed.
  if (access(chromium, X_OK) != 0) GTEST_SKIP() << "no " << chromium;
  // A fresh profile keeps settings and state of earlier browser runs out of the test.
  testing::TempDir data, profile;
  ScanState state;
  state.app_data_dir = data.path();
  NoVolumes system;
  testing::TestCommands commands;
  WebServer server(state, system, testing::test_page(), commands.set());
  // Port 0 lets the system pick a free port. Binding comes before the browser starts, because
  // server.url() is passed to it.
  ASSERT_TRUE(server.bind(0));
  // serve() runs on its own thread while this one waits for the page. Until the join no fatal
  // assertion may return from the test, as destroying a joinable std::thread ends the process.
  std::thread serving([&] { server.serve(); });

  std::optional<nlohmann::json> report;
  {
    testing::ChildProcess browser({chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--no-first-run", "--user-data-dir=" + profile.path().string(), server.url()},
                                  {});
    // The result is kept outside the block, so the browser object is gone before the server stops.
    report = commands.wait_for_report();
  }
  server.stop();
  serving.join();

  // Checked first, because the lines below dereference the optional.
  ASSERT_TRUE(report) << "the page never reported";
  ASSERT_FALSE(report->contains("failure")) << report->dump();
  EXPECT_TRUE((*report)["listener"]["ok"].is_number_integer()) << report->dump();
  EXPECT_EQ((*report)["greeting"], nlohmann::json::parse(R"({"ok":"Hello, Chromium! Ovelle's backend is listening."})"));
  EXPECT_EQ((*report)["answerShown"], "Hello, Chromium! Ovelle's backend is listening.");
  EXPECT_EQ((*report)["scan"], nlohmann::json::parse(R"({"ok":null})"));
  EXPECT_EQ((*report)["progress"], nlohmann::json::parse("[10000,20000,30000]"));
}

}  // namespace
}  // namespace ovelle
