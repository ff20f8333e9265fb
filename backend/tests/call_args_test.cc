/*
 * Feeds small JSON argument objects to CallArgs and pins both the values it returns and the exact
 * rejection wording. Failing reads go through a helper that turns a thrown ArgumentRejection into
 * its text, so success and failure compare as plain strings. The two tests cover an object with
 * mixed value types and arguments that are no object at all.
 */
#include "core/wire/call_args.h"

#include <gtest/gtest.h>

namespace ovelle {
namespace {

using nlohmann::json;

/// The rejection text a read throws, or "" when it succeeds.
template <class Read>
std::string rejection_of(Read read) {
  try {
    read();
  } catch (const ArgumentRejection& r) {
    return r.text;
  }
  return "";
}

TEST(CallArgs, ReadsByKeyWithTheBridgeTexts) {
  // The value of `big` is 2^64 - 1, which JSON can hold but a signed 64-bit integer cannot, so it
  // drives the out-of-range rejection further down.
  const json args = json::parse(R"({"t":"a","b":true,"i":-3,"big":18446744073709551615,"f":1.5,"l":["x","y"],"n":null,"o":{}})");
  CallArgs in("cmd", args);
  EXPECT_EQ(in.text("t"), "a");
  EXPECT_TRUE(in.boolean("b"));
  EXPECT_EQ(in.integer("i"), -3);
  EXPECT_EQ(in.text_list("l"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(in.optional_text("t"), "a");
  EXPECT_EQ(in.optional_text("n"), std::nullopt);
  EXPECT_EQ(in.optional_boolean("absent"), std::nullopt);
  EXPECT_EQ(in.optional_boolean("b"), true);

  struct Case {
    std::function<void()> read;
    std::string text;
  };
  // These lambdas hold `in` by reference, so the table must not outlive it.
  const std::vector<Case> cases = {
      {[&] { in.text("absent"); }, "command cmd missing required key absent"},
      {[&] { in.text("n"); }, "invalid args `n` for command `cmd`: invalid type: null, expected a string"},
      {[&] { in.boolean("t"); }, "invalid args `t` for command `cmd`: invalid type: string \"a\", expected a boolean"},
      {[&] { in.integer("f"); }, "invalid args `f` for command `cmd`: invalid type: floating point `1.5`, expected i64"},
      {[&] { in.integer("big"); },
       "invalid args `big` for command `cmd`: invalid type: integer `18446744073709551615`, expected i64"},
      {[&] { in.text_list("o"); }, "invalid args `o` for command `cmd`: invalid type: map, expected a sequence"},
      {[&] { in.optional_text("b"); }, "invalid args `b` for command `cmd`: invalid type: boolean `true`, expected a string"},
      {[&] { in.optional_boolean("l"); }, "invalid args `l` for command `cmd`: invalid type: sequence, expected a boolean"},
  };
  for (const Case& c : cases) EXPECT_EQ(rejection_of(c.read), c.text);
}

TEST(CallArgs, NoObjectHasNoKeys) {
  // An array holding "name" still has no key of that name: required reads reject, optional ones
  // give nullopt.
  for (const json& args : {json(), json::array({"name"}), json("name")}) {
    CallArgs in("greet", args);
    EXPECT_EQ(rejection_of([&] { in.text("name"); }), "command greet missing required key name");
    EXPECT_EQ(in.optional_text("name"), std::nullopt);
  }
}

}  // namespace
}  // namespace ovelle
