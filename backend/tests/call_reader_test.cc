/*
 * Checks the two entry points that turn raw text into JSON arguments or a named call, using tables
 * of input, expected value and expected rejection. Both report failure through the outcome's
 * rejection text, and an empty rejection means the input was accepted. The argument table
 * concentrates on limits of depth and size and on bytes after the JSON, while the call table
 * checks the shape of the enclosing object.
 */
#include "core/wire/call_reader.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

// Balanced brackets, so nested(64) is 128 characters and exactly 64 levels deep.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(CallReader, ArgumentTexts) {
  const std::string deep_rejection = "the arguments are nested more than 64 levels deep";
  struct Case {
    const char* why;
    std::string text;
    std::string rejection;  // empty: accepted
  };
  // Texts with a NUL are built with an explicit length, because a plain literal would end at it:
  // {"a":1} is 7 bytes, and 8 takes in the NUL.
  const std::vector<Case> cases = {
      {"object", R"({"name":"Ann"})", ""},
      {"white space around", " \t\r\n{\"a\":[1,2]}\n ", ""},
      {"no text is no arguments", "", ""},
      {"white space only", " \n", ""},
      {"brackets inside strings do not nest", R"({"a":")" + std::string(500, '[') + R"("})", ""},
      {"escaped quote keeps the string open", R"({"a":"\"[[[[","b":1})", ""},
      {"deepest allowed", nested(64), ""},
      {"one level too deep", nested(65), deep_rejection},
      {"very deep, unbalanced", std::string(200000, '['), deep_rejection},
      {"very deep objects", std::string(100000, '{'), deep_rejection},
      {"trailing text", R"({"a":1} x)", "the arguments are not valid JSON"},
      {"two objects", R"({"a":1}{"b":2})", "the arguments are not valid JSON"},
      {"NUL after the object", std::string("{\"a\":1}\0", 8), "the arguments are not valid JSON"},
      {"NUL then text", std::string("{\"a\":1}\0junk", 12), "the arguments are not valid JSON"},
      {"NUL inside a string", std::string("{\"a\":\"x\0\"}", 10), "the arguments are not valid JSON"},
      {"not JSON", "{not json", "the arguments are not valid JSON"},
      {"bad UTF-8", "{\"a\":\"\xff\"}", "the arguments are not valid JSON"},
      {"too large", "\"" + std::string(kMaxCallBytes, 'a') + "\"", oversize_call_text()},
      {"too large white space", std::string(kMaxCallBytes + 1, ' '), oversize_call_text()},
  };
  for (const Case& c : cases) {
    ReadOutcome<nlohmann::json> r = read_arguments(c.text);
    EXPECT_EQ(r.rejection, c.rejection) << c.why;
    // Value and rejection exclude each other: a value is present exactly when the rejection is
    // empty.
    EXPECT_EQ(r.value.has_value(), c.rejection.empty()) << c.why;
  }
  EXPECT_EQ(*read_arguments("").value, nlohmann::json::object());
}

TEST(CallReader, Calls) {
  const std::string not_a_call = R"(expected {"cmd": NAME, "args": {...}})";
  struct Case {
    std::string text;
    std::string name;
    nlohmann::json args;
    std::string rejection;
  };
  // Missing args become an empty object, while an explicit null stays null. The last row counts
  // its own braces too, giving 101 levels.
  const std::vector<Case> cases = {
      {R"({"cmd":"greet","args":{"name":"Bo"}})", "greet", {{"name", "Bo"}}, ""},
      {R"({"args":{"name":"Bo"},"cmd":"greet"})", "greet", {{"name", "Bo"}}, ""},
      {R"({"cmd":"retreive_disks"})", "retreive_disks", nlohmann::json::object(), ""},
      {R"({"cmd":"x","args":null})", "x", nullptr, ""},
      {R"({"cmd":5})", "", nullptr, not_a_call},
      {R"({"args":{}})", "", nullptr, not_a_call},
      {R"(["greet"])", "", nullptr, not_a_call},
      {"", "", nullptr, not_a_call},
      {R"({"cmd":"greet"} {"cmd":"greet"})", "", nullptr, not_a_call},
      {std::string("{\"cmd\":\"greet\"}\0", 16), "", nullptr, not_a_call},
      {R"({"cmd":"greet","args":)" + nested(100) + "}", "", nullptr, "the arguments are nested more than 64 levels deep"},
  };
  for (const Case& c : cases) {
    ReadOutcome<Call> r = read_call(c.text);
    EXPECT_EQ(r.rejection, c.rejection) << c.text.substr(0, 80);
    // A rejected call has no value to look into.
    if (!c.rejection.empty()) continue;
    ASSERT_TRUE(r.value) << c.text;
    EXPECT_EQ(r.value->name, c.name);
    EXPECT_EQ(r.value->args, c.args);
  }
}

}  // namespace
}  // namespace ovelle
