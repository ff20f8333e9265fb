// Runs `ovelle --serve --port 0` as the page's end-to-end tests do.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

#include "child_process.h"
#include "test_support.h"

namespace ovelle {
namespace {

TEST(ServeDoor, PrintsItsAddressFirstAndServesTheEmbeddedPage) {
  testing::TempDir data;
  testing::ChildProcess server({OVELLE_BINARY, "--serve", "--port", "0"}, {"XDG_DATA_HOME=" + data.path().string()});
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

  EXPECT_EQ(client.Get("/")->status, 403);
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "dev.ovelle.app" / "tempsnapshot"));
}

}  // namespace
}  // namespace ovelle
