// The local web server as a hostile local process meets it: a flood of header lines, a
// thousand connections that send a byte now and then, and bodies that only grow past the call
// limit while they are read. The server is the real program, reached over real sockets.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "test_support.h"

namespace ovelle {
namespace {

using namespace std::chrono_literals;

// GoogleTest builds a fresh fixture for each test, so a test has its own server process, data
// folder and token, and a memory reading is not raised by an earlier flood. The helpers need the
// port and token that SetUp takes from the server's first output line.
class ServerFlood : public ::testing::Test {
 protected:
  // With --port 0 the system picks a free port, so the printed address is how the test learns it.
  // The whole line must match, with a token of exactly 64 lower-case hex digits; otherwise the
  // test stops here and shows the line.
  void SetUp() override {
    std::string url = server_.read_line();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(url, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))"))) << url;
    port_ = std::stoi(m[1]);
    token_ = m[2];
  }

  // Returns a blocking socket that the caller must close, or -1 when the connection fails, in
  // which case the socket is already closed.
  int connect_to_server() const {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(s);
      return -1;
    }
    return s;
  }

  /// The server's resident memory in MB.
  long server_megabytes() const {
    // The kernel gives VmRSS in kB, so a line with 20480 kB becomes 20. stol skips the blanks
    // before the number and stops at the unit.
    std::ifstream status("/proc/" + std::to_string(server_.pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
  }

  // `extra` must be whole header lines, each with its own line end, because the last "\r\n" added
  // here is the blank line that closes the head. A body is appended straight after the result.
  std::string call_head(const std::string& extra) const {
    return "POST /ipc/greet HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-Ovelle-Token: " + token_ +
           "\r\n" + extra + "\r\n";
  }

  /// Sends a greet call on a new connection and waits at most `limit` for its whole answer.
  std::string greet_within(std::chrono::milliseconds limit) const {
    int s = connect_to_server();
    if (s < 0) return "(no connection)";
    const std::string body = R"({"name":"Ann"})";
    // The body is 14 bytes long, so the head says Content-Length: 14. Connection: close asks the
    // server to hang up after its answer, which is what read_until_closed waits for; on a
    // connection kept open it would run to the limit.
    std::string request = call_head("Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n") + body;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default SIGPIPE
    // would end the whole test program.
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer = read_until_closed(s, limit);
    close(s);
    return answer;
  }

  // The limit covers the whole answer: the end is fixed once and each poll gets just the time
  // left, so bytes that drip in cannot stretch it. A late answer comes back with "(timed out)"
  // behind whatever had arrived.
  static std::string read_until_closed(int s, std::chrono::milliseconds limit) {
    std::string answer;
    auto end = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{s, POLLIN, 0};
      // The time left is tested before the poll because a negative timeout would make poll wait
      // without end.
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return answer + "(timed out)";
      ssize_t n = recv(s, buf, sizeof buf, 0);
      if (n <= 0) return answer;
      answer.append(buf, n);
    }
  }

  /// Sends `data` until the server stops reading or answers; the answer so far.
  static std::string send_until_refused(int s, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      // Reading is watched along with writing, since the server may refuse long before the request
      // is fully sent. An answer, a hang-up or an error ends the sending, and what the server said
      // is then read below.
      pollfd p{s, POLLOUT | POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) break;
      ssize_t n = send(s, data.data() + sent, std::min<size_t>(65536, data.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    return read_until_closed(s, 10s);
  }

  // Declared before server_, whose initialiser uses this path. Members are destroyed in reverse
  // order, so the folder also outlives the server object.
  testing::TempDir data_;
  testing::ChildProcess server_{{OVELLE_BINARY, "--serve", "--port", "0"}, {"XDG_DATA_HOME=" + data_.path().string()}};
  int port_ = 0;
  std::string token_;
};

TEST_F(ServerFlood, HeaderFloodIsCutOffAndMemoryStaysLow) {
  // A line is 8011 bytes, far below the 64 MiB total, so the flood lies in the number of lines. No
  // blank line ever closes the head, which means the 431 has to come while headers are still being
  // read.
  const std::string line = "X-Flood: " + std::string(8000, 'a') + "\r\n";
  std::string flood = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  while (flood.size() < (64u << 20)) flood += line;
  std::vector<std::thread> floods;
  // Atomic because three threads count into it. The threads are joined before the value is
  // compared.
  std::atomic<int> refused{0};
  for (int i = 0; i < 3; ++i)
    floods.emplace_back([&] {
      int s = connect_to_server();
      std::string answer = send_until_refused(s, flood);
      if (answer.starts_with("HTTP/1.1 431")) ++refused;
      close(s);
    });
  for (std::thread& t : floods) t.join();
  EXPECT_EQ(refused, 3);
  EXPECT_LT(server_megabytes(), 200);
  EXPECT_NE(greet_within(1000ms).find("Hello, Ann!"), std::string::npos);
}

// Opens the slow connections first, keeps them busy from a second thread, and meanwhile makes
// ordinary calls that must be answered within a second.
TEST_F(ServerFlood, TokenHolderIsAnsweredBesideAThousandSlowConnections) {
  std::vector<int> slow;
  for (int i = 0; i < 1000; ++i) {
    int s = connect_to_server();
    ASSERT_GE(s, 0) << i;
    // These 16 bytes are the request line with its line end. The head stays unfinished, so the
    // server has to keep waiting for the rest.
    send(s, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
    slow.push_back(s);
  }
  std::atomic<bool> done{false};
  // Once a second every slow connection gets one more byte of a header that never ends.
  // MSG_DONTWAIT keeps one full socket from holding up the round, and MSG_NOSIGNAL covers
  // connections the server has already closed.
  std::thread trickle([&] {
    while (!done) {
      for (int s : slow) send(s, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(1s);
    }
  });
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(1s);
    EXPECT_NE(greet_within(1000ms).find("Hello, Ann!"), std::string::npos) << i;
  }
  EXPECT_LT(server_megabytes(), 200);
  // The thread must be joined before the sockets are closed, or it could send on a descriptor
  // number that is closed or in use again. It may take a second to notice the flag because of its
  // sleep.
  done = true;
  trickle.join();
  for (int s : slow) close(s);
}

// Builds the gzip text of `inflated` zero bytes by feeding the same 1 MiB block again and again,
// so the full size is never held in memory.
std::string gzip_of_zeros(size_t inflated) {
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead of
  // its own.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string zeros(1 << 20, '\0');
  std::string out;
  char buf[65536];
  for (size_t left = inflated; left > 0;) {
    size_t n = std::min(left, zeros.size());
    left -= n;
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      // `left` has already been lowered, so it is zero on the last block, and Z_FINISH then writes
      // the end of the stream. A completely filled output buffer means more may be waiting, so the
      // inner loop goes round again.
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// Each body hides its real size from a check of the headers: it is chunked and declares no length,
// or it is gzip and declares just its packed length. The 413 therefore has to come from counting
// during the read.
TEST_F(ServerFlood, BodiesPastTheLimitAreRefusedWhileRead) {
  std::string chunk(1 << 20, ' ');
  std::string chunked;
  // Chunk sizes are written in hex: 100000 is 1048576, the length of `chunk`. Sixty-four of them
  // make 64 MiB, and the zero chunk ends the body.
  for (int i = 0; i < 64; ++i) chunked += "100000\r\n" + chunk + "\r\n";
  chunked += "0\r\n\r\n";
  const std::string gzip = gzip_of_zeros(size_t{512} << 20);
  struct Case {
    const char* name;
    std::string request;
  } cases[] = {
      {"chunked", call_head("Transfer-Encoding: chunked\r\n") + chunked},
      {"gzip", call_head("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzip.size()) + "\r\n") + gzip},
      {"chunked gzip", call_head("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n") +
                           [&] {
                             // A chunk size must be hex, hence %zx. The whole gzip body goes out
                             // as a single chunk, followed by the closing zero chunk.
                             char size[32];
                             std::snprintf(size, sizeof size, "%zx\r\n", gzip.size());
                             return size + gzip + "\r\n0\r\n\r\n";
                           }()},
      {"chunked page request", "PUT / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked},
  };
  // The cases run against one server in turn, so the memory check and the greet call at the end
  // also show that earlier refusals left it working.
  for (const Case& c : cases) {
    int s = connect_to_server();
    std::string answer = send_until_refused(s, c.request);
    close(s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << c.name << "\n" << answer.substr(0, 200);
    EXPECT_LT(server_megabytes(), 200) << c.name;
  }
  EXPECT_NE(greet_within(1000ms).find("Hello, Ann!"), std::string::npos);
}

}  // namespace
}  // namespace ovelle
