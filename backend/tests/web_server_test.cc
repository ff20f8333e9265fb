/*
 * Runs a WebServer on a loopback port and checks over real HTTP which requests it lets through,
 * what its answers carry, and how calls and event streams run side by side. The fixture binds
 * first, serves from a thread of its own, and gives the tests short-lived clients. The commands
 * behind the server are test ones shared with the fixture, so a test can see whether a request
 * reached a command instead of trusting the status alone. Tests that hold a command open wait
 * until it is held, do their checks, then release it before joining their threads.
 */
#include "shell/server/web_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "core/wire/call_reader.h"
#include "test_commands.h"
#include "test_support.h"
#include "empty_system.h"

namespace ovelle {
namespace {

using NoVolumes = testing::EmptySystem;

class WebServerTest : public ::testing::Test {
 protected:
  WebServerTest() {
    state_.app_data_dir = data_.path();
    // Port 0 lets the system pick a free port, so runs side by side do not collide. The bind comes
    // before the thread starts, so port() is settled by the time a test builds a client.
    EXPECT_TRUE(server_.bind(0));
    serving_ = std::thread([this] { server_.serve(); });
  }
  ~WebServerTest() override {
    // A test that stopped at a failed assertion may leave a command held, so holders are let go
    // before the server is told to stop. The join comes last because destroying a std::thread that
    // is still joinable ends the process.
    commands_.release();
    server_.stop();
    serving_.join();
  }

  // Each call builds a new client, so threads that send at the same time share no connection. The
  // read timeout is raised to 60 seconds because held commands answer only after a test releases
  // them.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", server_.port());
    c.set_read_timeout(60);
    return c;
  }

  httplib::Headers with_token() { return {{"X-Ovelle-Token", server_.token()}}; }

  // Headers go out exactly as given. No token is added, so a test that wants the call accepted
  // passes with_token() itself.
  httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers) {
    return client().Post(path.c_str(), headers, body, "application/json");
  }

  testing::TempDir data_;
  ScanState state_;
  NoVolumes system_;
  testing::TestCommands commands_;
  // Built from state_, system_ and commands_, so it is declared after them: members are
  // constructed in this order and destroyed in reverse, which keeps those three alive for as long
  // as the server.
  WebServer server_{state_, system_, testing::test_page(), commands_.set()};
  std::thread serving_;
};

TEST_F(WebServerTest, RefusedCallsChangeNothing) {
  // The body is a good one, so a refusal below can only come from the headers, the query or the
  // content type.
  const std::string body = R"({"n":1})";
  const std::string port = std::to_string(server_.port());
  const std::string own = "http://127.0.0.1:" + port;
  const std::string token = server_.token();
  struct Case {
    const char* why;
    httplib::Headers headers;
    std::string content_type;
    std::string query;
    int status;
  };
  // The 403 rows lack a good token in the header, or have one and fail on Host or Origin. The 415
  // rows pass those checks and fail on the content type alone. The prefix row sends the first 10
  // characters of the real token, so a comparison that stopped at the shorter length would let it
  // in.
  const std::vector<Case> refused = {
      {"no token", {}, "application/json", "", 403},
      {"wrong token", {{"X-Ovelle-Token", std::string(64, 'a')}}, "application/json", "", 403},
      {"empty token", {{"X-Ovelle-Token", ""}}, "application/json", "", 403},
      {"token prefix", {{"X-Ovelle-Token", token.substr(0, 10)}}, "application/json", "", 403},
      {"token in the query only", {}, "application/json", "?token=" + token, 403},
      {"token in a cookie only", {{"Cookie", "ovelle_token=" + token}}, "application/json", "", 403},
      {"token, foreign host", {{"X-Ovelle-Token", token}, {"Host", "attacker.example:" + port}}, "application/json", "", 403},
      {"token, rebound name", {{"X-Ovelle-Token", token}, {"Host", "127.0.0.1.attacker.example"}}, "application/json", "", 403},
      {"token, no host name", {{"X-Ovelle-Token", token}, {"Host", ""}}, "application/json", "", 403},
      {"token, another local origin", {{"X-Ovelle-Token", token}, {"Origin", "http://127.0.0.1:5173"}}, "application/json", "", 403},
      {"token, opaque origin", {{"X-Ovelle-Token", token}, {"Origin", "null"}}, "application/json", "", 403},
      {"token, form body", {{"X-Ovelle-Token", token}, {"Origin", own}}, "text/plain", "", 415},
      {"token, urlencoded body", {{"X-Ovelle-Token", token}}, "application/x-www-form-urlencoded", "", 415},
      {"token, no content type", {{"X-Ovelle-Token", token}}, "", "", 415},
  };
  for (const Case& c : refused) {
    // The query is joined to the path, so one row asks for /ipc/record?token=... with the real
    // token in a place where a call must not accept it.
    httplib::Result r = client().Post(("/ipc/record" + c.query).c_str(), c.headers, body, c.content_type.c_str());
    ASSERT_TRUE(r) << c.why;
    EXPECT_EQ(r->status, c.status) << c.why;
    // Nothing is cleared between rows, so a refused call that still ran its command would show
    // here even if its status were right.
    EXPECT_TRUE(commands_.recorded().empty()) << c.why;
  }

  // Origin may be absent or be the server's own address, port included; both forms must pass.
  for (const httplib::Headers& allowed : {httplib::Headers{{"X-Ovelle-Token", token}},
                                          httplib::Headers{{"X-Ovelle-Token", token}, {"Origin", own}}}) {
    httplib::Result r = post("/ipc/record", body, allowed);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"({"ok":null})");
  }
  // Two allowed calls with n = 1 give {1, 1}. One more entry would mean that a refused call had
  // run after all.
  EXPECT_EQ(commands_.recorded(), (std::vector<int>{1, 1}));
}

TEST_F(WebServerTest, EventStreamNeedsTheTokenInItsQuery) {
  const std::string own = "http://127.0.0.1:" + std::to_string(server_.port());
  struct Case {
    const char* why;
    std::string path;
    httplib::Headers headers;
  };
  // The rule is the reverse of the one for calls: a browser's EventSource cannot set request
  // headers, and here the query token counts while a token in the header alone gets 403. The last
  // two rows carry the right token and fail on Origin or Host.
  const std::vector<Case> refused = {
      {"no token", "/events", {}},
      {"wrong token", "/events?token=" + std::string(64, 'b'), {}},
      {"token in a header only", "/events", {{"X-Ovelle-Token", server_.token()}}},
      {"another local origin", "/events?token=" + server_.token(), {{"Origin", "http://localhost:3000"}}},
      {"foreign host", "/events?token=" + server_.token(), {{"Host", "attacker.example"}}},
  };
  for (const Case& c : refused) {
    // This form of Get collects the whole body, which suits a refusal that ends. Tests that open a
    // stream pass a receiver instead, so that they can hang up.
    httplib::Result r = client().Get(c.path.c_str(), c.headers);
    ASSERT_TRUE(r) << c.why;
    EXPECT_EQ(r->status, 403) << c.why;
  }
}

TEST_F(WebServerTest, PageFilesNeedNoTokenButALoopbackHost) {
  for (const char* path : {"/", "/index.html", "/assets/test.js"}) {
    httplib::Result r = client().Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    // Same path and same client settings as above; only the Host header differs, so the 403 is
    // down to the name.
    httplib::Result foreign = client().Get(path, {{"Host", "attacker.example"}});
    ASSERT_TRUE(foreign) << path;
    EXPECT_EQ(foreign->status, 403) << path;
  }
}

TEST_F(WebServerTest, NoAnswerSetsACookie) {
  const std::string token = server_.token();
  // The answers cover a page opened with a token in its address, an asset, a 404, an accepted
  // call, a call without a token and a foreign host, so error paths are checked for the header as
  // well as good ones.
  std::vector<httplib::Result> answers;
  answers.push_back(client().Get(("/?token=" + token).c_str()));
  answers.push_back(client().Get("/assets/test.css"));
  answers.push_back(client().Get("/assets/missing.js"));
  answers.push_back(post("/ipc/greet", R"({"name":"Ann"})", with_token()));
  answers.push_back(post("/ipc/greet", "{}", {}));
  answers.push_back(client().Get("/", {{"Host", "attacker.example"}}));
  for (const httplib::Result& r : answers) {
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->has_header("Set-Cookie")) << r->status << " " << r->body;
  }
  // Both start at values that fail the checks below, so a stream that never answered cannot pass
  // unnoticed.
  int stream_status = 0;
  bool stream_cookie = true;
  client().Get(
      ("/events?token=" + token).c_str(),
      [&](const httplib::Response& res) {
        stream_status = res.status;
        stream_cookie = res.has_header("Set-Cookie");
        // Returning false once the headers are in cancels the request; otherwise the client would
        // go on reading an open stream.
        return false;
      },
      [](const char*, size_t) { return false; });
  EXPECT_EQ(stream_status, 200);
  EXPECT_FALSE(stream_cookie);
}

TEST_F(WebServerTest, LoopbackNamesAreAllHosts) {
  const std::string port = std::to_string(server_.port());
  for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + port, "localhost:" + port, "LOCALHOST", "[::1]:" + port, "127.0.0.2:8080"}) {
    httplib::Result r = client().Get("/", {{"X-Ovelle-Token", server_.token()}, {"Host", host}});
    ASSERT_TRUE(r) << host;
    EXPECT_EQ(r->status, 200) << host;
  }
}

TEST_F(WebServerTest, PageFiles) {
  httplib::Result index = client().Get("/", with_token());
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(index->body.find("Bridge test page"), std::string::npos);

  httplib::Result css = client().Get("/assets/test.css", with_token());
  ASSERT_TRUE(css);
  EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");

  httplib::Result missing = client().Get("/assets/missing.js", with_token());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(WebServerTest, CallsAnswerTheWrappedOutcome) {
  struct Case {
    std::string path;
    std::string body;
    std::string answer;
  };
  // A call that gets as far as the commands answers 200 whatever its outcome, with one key telling
  // which: ok, err or rejected. An empty body counts as no arguments, so greet complains of the
  // key and not of the JSON. The 200000 brackets must be turned down for depth without exhausting
  // the stack. The length 15 keeps a NUL after the 14 characters of valid JSON, which must spoil
  // it. The plugin path is sent both percent-encoded and plain and must reach the same command.
  const std::vector<Case> cases = {
      {"/ipc/greet", R"({"name":"Ann"})", R"({"ok":"Hello, Ann! Ovelle's backend is listening."})"},
      {"/ipc/greet", "", R"({"rejected":"command greet missing required key name"})"},
      {"/ipc/greet", "{not json", R"({"rejected":"the arguments are not valid JSON"})"},
      {"/ipc/greet", std::string(200000, '[') + std::string(200000, ']'),
       R"({"rejected":"the arguments are nested more than 64 levels deep"})"},
      {"/ipc/greet", std::string("{\"name\":\"Ann\"}\0", 15), R"({"rejected":"the arguments are not valid JSON"})"},
      {"/ipc/query_new_dir_object", R"({"pathList":[],"snapshotFlag":false,"prevSnapshotFilePath":""})",
       R"({"err":{"user_error_string_desc":"There is no root Dir object in backend memory state","library_generated_error_desc":"N/A","err_code":1}})"},
      {"/ipc/plugin%3Apath%7Csep", "{}", testing::kSeparatorAnswer},
      {"/ipc/plugin:path|sep", "{}", testing::kSeparatorAnswer},
      {"/ipc/plugin%3Adialog%7Copen", R"({"directory":true,"multiple":false})",
       R"({"rejected":"The folder picker is only available in the desktop window. Type the folder's path instead."})"},
      {"/ipc/nope", "{}", R"({"rejected":"Command nope not found"})"},
  };
  for (const Case& c : cases) {
    httplib::Result r = post(c.path, c.body, with_token());
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->body, c.answer) << c.path << " " << c.body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
  }
}

TEST_F(WebServerTest, OversizeCallIsRefusedAndTheServerGoesOn) {
  // The wrapping adds 8 bytes to kMaxCallBytes, so the body is just over the limit.
  httplib::Result big = post("/ipc/record", R"({"n":")" + std::string(kMaxCallBytes, 'a') + "\"}", with_token());
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(big->body, oversize_call_text());
  EXPECT_TRUE(commands_.recorded().empty());
  EXPECT_EQ(post("/ipc/record", R"({"n":2})", with_token())->status, 200);
}

TEST_F(WebServerTest, LongCommandDoesNotHoldUpOtherCalls) {
  std::thread held([this] {
    httplib::Result r = post("/ipc/hold", "{}", with_token());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"ok":"released"})");
  });
  // The second call is sent only once the first is known to be held, or the two might not overlap
  // and the test would prove nothing.
  ASSERT_TRUE(commands_.wait_for_holders(1));
  httplib::Result greet = post("/ipc/greet", R"({"name":"Bo"})", with_token());
  ASSERT_TRUE(greet);
  EXPECT_EQ(greet->body, R"({"ok":"Hello, Bo! Ovelle's backend is listening."})");
  // Must come before the join: the held thread returns only when its command is released.
  commands_.release();
  held.join();
}

TEST_F(WebServerTest, ManyCallsWithManyOpenEventStreamsAllSucceed) {
  constexpr int kStreams = 50;
  constexpr int kCalls = 200;
  std::mutex mutex;
  std::condition_variable changed;
  // The counters are changed under the mutex by the threads below; streams_done is read without it
  // only after the readers are joined.
  int streams_open = 0, streams_done = 0, calls_sent = 0;

  std::vector<std::thread> readers;
  for (int i = 0; i < kStreams; ++i)
    readers.emplace_back([&] {
      bool counted = false;
      std::string text;
      client().Get(("/events?token=" + server_.token()).c_str(), [&](const char* data, size_t n) {
        text.append(data, n);
        // The first bytes to arrive show that the stream is open. The flag makes a reader count
        // once, however many chunks follow.
        if (!counted) {
          counted = true;
          std::lock_guard<std::mutex> lock(mutex);
          ++streams_open;
          changed.notify_all();
        }
        // Returning false hangs up after the last event. The search runs over the collected text
        // because a chunk may end in the middle of the marker.
        return text.find("data: 30000") == std::string::npos;
      });
      std::lock_guard<std::mutex> lock(mutex);
      if (text.find("data: 30000") != std::string::npos) ++streams_done;
    });
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::minutes(2), [&] { return streams_open == kStreams; }));
  }

  // Each call waits on the long-command pool until released, so all of them hold their
  // connection open at the same time.
  std::vector<int> statuses(kCalls, -1);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCalls; ++i)
    callers.emplace_back([&, i] {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls_sent;
        changed.notify_all();
      }
      httplib::Result r = post("/ipc/hold", "{}", with_token());
      // Each thread writes only its own slot, so no lock is needed. A good answer stores 200; a
      // failed request stores the negated client error and a wrong body stores 0, so the
      // comparison below shows which call failed and how.
      statuses[i] = r && r->body == R"({"ok":"released"})" ? r->status : -static_cast<int>(r.error());
    });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::minutes(2), [&] { return calls_sent == kCalls; });
  }
  // One holder is enough to go on, since the pool may run fewer than 200 commands at a time. Those
  // still queued must get through after the release too, or the joins would wait on them.
  ASSERT_TRUE(commands_.wait_for_holders(1));
  commands_.release();
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(statuses, std::vector<int>(kCalls, 200));

  // The streams have stayed open through all the calls; these events are what lets the readers
  // finish, so this comes before their join.
  EXPECT_EQ(post("/ipc/emit_progress", "{}", with_token())->body, R"({"ok":null})");
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(streams_done, kStreams);
}

TEST_F(WebServerTest, EventsStreamToEveryReader) {
  struct Reader {
    std::mutex mutex;
    std::condition_variable grew;
    std::string text;
  };
  auto read_events = [this](Reader& reader) {
    client().Get(("/events?token=" + server_.token()).c_str(), [&](const char* data, size_t n) {
      std::lock_guard<std::mutex> lock(reader.mutex);
      reader.text.append(data, n);
      reader.grew.notify_all();
      return reader.text.find("data: 30000") == std::string::npos;
    });
  };
  Reader a, b;
  std::thread ta([&] { read_events(a); });
  std::thread tb([&] { read_events(b); });
  // Both readers must have received their opening text before the events are emitted, or a late
  // one could miss the first event.
  for (Reader* r : {&a, &b}) {
    std::unique_lock<std::mutex> lock(r->mutex);
    r->grew.wait_for(lock, std::chrono::minutes(1), [&] { return !r->text.empty(); });
  }
  EXPECT_EQ(post("/ipc/emit_progress", "{}", with_token())->body, R"({"ok":null})");
  ta.join();
  tb.join();
  // The whole text is compared, so a lost, repeated or reordered event, or a change in the
  // framing, fails for either reader.
  const std::string expected = ": open\n\nevent: progress\ndata: 10000\n\nevent: progress\ndata: 20000\n\nevent: progress\ndata: 30000\n\n";
  EXPECT_EQ(a.text, expected);
  EXPECT_EQ(b.text, expected);
}

}  // namespace
}  // namespace ovelle
