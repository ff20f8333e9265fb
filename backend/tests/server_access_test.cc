#include "shell/server_access.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

TEST(ServerAccess, OnlyLoopbackNamesAreHosts) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"127.0.0.1", true},
      {"127.0.0.1:6835", true},
      {"127.255.0.9:80", true},
      {"localhost", true},
      {"LocalHost:1", true},
      {"[::1]", true},
      {"[::1]:6835", true},
      {"", false},
      {"example.com", false},
      {"127.0.0.1.example.com", false},
      {"localhost.example.com", false},
      {"example.com:127", false},
      {"[::1].example.com", false},
      {"[::2]:80", false},
      {"127.1", false},
      {"0x7f.0.0.1", false},
      {"127.0.0.256", false},
      {"128.0.0.1", false},
      {"10.0.0.1", false},
      {"127.0.0.1:port", false},
      {"localhost:", false},
      {"localhost:6835:1", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(is_loopback_host(host), loopback) << "'" << host << "'";
}

TEST(ServerAccess, TokensAreLongAndFresh) {
  std::string a = new_access_token(), b = new_access_token();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(ServerAccess, CookieValue) {
  EXPECT_EQ(cookie_value("ovelle_token=abc", "ovelle_token"), "abc");
  EXPECT_EQ(cookie_value("theme=dark; ovelle_token=abc; x=1", "ovelle_token"), "abc");
  EXPECT_EQ(cookie_value("not_ovelle_token=abc", "ovelle_token"), "");
  EXPECT_EQ(cookie_value("", "ovelle_token"), "");
}

}  // namespace
}  // namespace ovelle
