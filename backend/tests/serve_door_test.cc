// Runs `ovelle --serve --port 0` as the page's end-to-end tests do.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <regex>
#include <sys/wait.h>

#include "child_process.h"
#include "test_support.h"

namespace ovelle {
namespace {

// Port 0 lets the system choose a free port, so the test learns both port and token from the first
// line printed.
TEST(ServeDoor, PrintsItsAddressFirstAndServesTheEmbeddedPage) {
  testing::TempDir data;
  testing::ChildProcess server({OVELLE_BINARY, "--serve", "--port", "0"}, {"XDG_DATA_HOME=" + data.path().string()});
  // The match keeps iterators into this string, so it must be a named variable that outlives every
  // use of m.
  std::string url = server.read_line();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(url, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))"))) << url;

  httplib::Client client("127.0.0.1", std::stoi(m[1]));
  httplib::Result page = client.Get(("/?token=" + m[2].str()).c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<title>Ovelle</title>"), std::string::npos);

  httplib::Result greet = client.Post("/ipc/greet", {{"X-Ovelle-Token", m[2].str()}}, R"({"name":"Ann"})", "application/json");
  ASSERT_TRUE(greet);
  EXPECT_EQ(greet->body, R"({"ok":"Hello, Ann! Ovelle's backend is listening."})");

  // The same call without the token header is refused, so knowing the port is not enough to run a
  // command.
  EXPECT_EQ(client.Post("/ipc/greet", R"({"name":"Ann"})", "application/json")->status, 403);
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "dev.ovelle.app" / "tempsnapshot"));
}

TEST(ServeDoor, SecondServerOnATakenPortFails) {
  testing::TempDir data;
  testing::ChildProcess first({OVELLE_BINARY, "--serve", "--port", "0"}, {"XDG_DATA_HOME=" + data.path().string()});
  std::smatch m;
  std::string url = first.read_line();
  ASSERT_TRUE(std::regex_match(url, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))"))) << url;
  const std::string port = m[1];

  // popen captures only standard output, so 2>&1 is needed for the error message to be read
  // wherever it is printed.
  std::string command = "XDG_DATA_HOME='" + data.path().string() + "' " OVELLE_BINARY " --serve --port " + port + " 2>&1";
  FILE* second = popen(command.c_str(), "r");
  ASSERT_TRUE(second);
  std::string out;
  char buffer[512];
  // Reads to the end of the output before pclose, so the second process cannot block on a full
  // pipe or lose part of its message.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, second)) > 0;) out.append(buffer, n);
  int status = pclose(second);
  // A process killed by a signal has no exit code, so WIFEXITED must hold before WEXITSTATUS means
  // anything.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(out, "ovelle: port " + port + " is in use (--port 0 picks a free port)\n");

  // Every call still reaches the first server.
  httplib::Client client("127.0.0.1", std::stoi(port));
  for (int i = 0; i < 20; ++i) {
    // The token comes from the first server's address, so a 200 shows that this server accepted
    // the call.
    httplib::Result r = client.Post("/ipc/plugin:path|sep", {{"X-Ovelle-Token", m[2].str()}}, "{}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
}

}  // namespace
}  // namespace ovelle
