/*
 * Pins down in tables the checks a local server applies to a request's host, origin and content
 * type, and the form of its access tokens. The functions are called directly with plain strings,
 * so no server has to run.
 */
#include "shell/server/server_access.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

// The whole name has to match, not just its start: "127.0.0.1.example.com" is refused. Any full
// 127.x.x.x address passes, but short or hexadecimal spellings do not, and a colon must be
// followed by a numeric port.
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

TEST(ServerAccess, OwnOrigin) {
  struct Case {
    const char* origin;
    const char* host;
    bool own;
  };
  const Case cases[] = {
      {"http://127.0.0.1:6835", "127.0.0.1:6835", true},
      {"http://LOCALHOST:8000", "localhost:8000", true},  // a tunnelled port
      {"http://127.0.0.1:5173", "127.0.0.1:6835", false},  // another local server's page
      {"http://127.0.0.1", "127.0.0.1:6835", false},
      {"https://127.0.0.1:6835", "127.0.0.1:6835", false},
      {"http://localhost:6835", "127.0.0.1:6835", false},
      {"null", "127.0.0.1:6835", false},  // sandboxed frames and file pages
      {"", "127.0.0.1:6835", false},
      {"http://", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_own_origin(c.origin, c.host), c.own) << c.origin << " " << c.host;
}

// Only the part before the semicolon counts, without regard to case or trailing space. HTML forms
// can send the plain text, urlencoded and multipart types to another origin without a CORS
// preflight, which JSON requires.
TEST(ServerAccess, JsonContentType) {
  const std::pair<const char*, bool> cases[] = {
      {"application/json", true},
      {"application/json; charset=utf-8", true},
      {"Application/JSON ;charset=UTF-8", true},
      {"text/plain", false},
      {"text/plain; application/json", false},
      {"application/x-www-form-urlencoded", false},
      {"multipart/form-data; boundary=x", false},
      {"application/jsonp", false},
      {"", false},
  };
  for (const auto& [type, json] : cases) EXPECT_EQ(is_json_type(type), json) << type;
}

}  // namespace
}  // namespace ovelle
