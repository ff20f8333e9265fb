// The gate's poll loop: reads heads, cuts off slow or oversized ones, hands complete ones on.
#include "shell/server/request_gate.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <cstring>

namespace ovelle {

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
constexpr int kSendFlags = 0;
int poll_sockets(std::vector<pollfd>& fds, int ms) { return WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), ms); }
void close_socket(socket_t s) { closesocket(s); }
#else
constexpr int kSendFlags = MSG_NOSIGNAL;  // a reader that went away is no reason to end the process
int poll_sockets(std::vector<pollfd>& fds, int ms) { return ::poll(fds.data(), fds.size(), ms); }
void close_socket(socket_t s) { ::close(s); }
#endif

/// A datagram socket connected to itself: sending it a byte wakes a poll that includes it.
socket_t self_connected_socket() {
  socket_t s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  // The order matters: bind with port 0 lets the system pick a free port, getsockname reads that
  // port back into `addr`, and only then can connect aim the socket at itself.
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close_socket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// The gate looks at the clock at least this often, so that a deadline is kept to within it.
constexpr int kTickMs = 250;

}  // namespace

// The thread starts in the body, once the callback and the wake socket it uses are set.
RequestGate::RequestGate(Ready ready) : ready_(std::move(ready)), wake_socket_(self_connected_socket()) {
  thread_ = std::thread([this] { run(); });
}

RequestGate::~RequestGate() { stop(); }

void RequestGate::add(socket_t sock, std::string read) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      incoming_.emplace_back(sock, std::move(read));
      // Marks the socket as taken over; one that is still valid below came after stop() and is
      // closed outside the lock.
      sock = INVALID_SOCKET;
    }
  }
  if (sock != INVALID_SOCKET) {
    close_socket(sock);
    return;
  }
  wake();
}

// Must not be called from the ready callback, which runs on the gate's thread: the thread would
// join itself. A second call returns at once.
void RequestGate::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  // Closed only after the join, because the thread polls this socket.
  if (wake_socket_ != INVALID_SOCKET) close_socket(wake_socket_);
}

void RequestGate::wake() {
  // Without a wake socket the thread still notices changes, at its next tick.
  if (wake_socket_ != INVALID_SOCKET) ::send(wake_socket_, "w", 1, 0);
}

RequestGate::Head RequestGate::head_state(const std::string& bytes) {
  const size_t end = bytes.find("\r\n\r\n");
  // A complete head ends after its blank line, so body bytes behind it count towards neither cap.
  // For "GET / HTTP/1.1\r\n\r\n" `end` is 14 and `head` is 18.
  const size_t head = end == std::string::npos ? bytes.size() : end + 4;
  // The extra one is for the blank line: 100 lines and the blank one make 101 newlines and pass,
  // 102 do not. An unfinished head is held to the same caps, so it cannot grow without end.
  if (head > kMostHeadBytes || static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + head, '\n')) > kMostHeadLines + 1)
    return Head::TooLarge;
  return end == std::string::npos ? Head::Incomplete : Head::Complete;
}

void RequestGate::refuse(socket_t sock, const char* status_line) {
  std::string answer = std::string("HTTP/1.1 ") + status_line + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  ::send(sock, answer.data(), static_cast<int>(answer.size()), kSendFlags);
  close_socket(sock);
}

bool RequestGate::read_from(socket_t sock, Waiting& w) {
  char buf[16384];
  // One recv per poll event; poll reports the socket again while bytes remain, so a head of 40000
  // bytes takes at least three rounds.
  const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
  if (n <= 0) {
    close_socket(sock);
    return false;
  }
  // The first byte restarts the clock, moving the connection from the idle limit to the head
  // limit. Later bytes leave `since` alone, so trickling them does not extend the deadline.
  if (!w.started) {
    w.started = true;
    w.since = Clock::now();
  }
  w.bytes.append(buf, static_cast<size_t>(n));
  switch (head_state(w.bytes)) {
    case Head::Incomplete: return true;
    case Head::TooLarge: refuse(sock, "431 Request Header Fields Too Large"); return false;
    // The socket now belongs to the callee; false makes the caller drop the entry without closing
    // it.
    case Head::Complete: ready_(sock, std::move(w.bytes)); return false;
  }
  return false;
}

void RequestGate::run() {
  std::vector<pollfd> fds;
  for (;;) {
    std::vector<std::pair<socket_t, std::string>> added;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      // Taking the whole list at once keeps the lock short: callbacks and socket calls below run
      // without it.
      added.swap(incoming_);
    }
    const Clock::time_point now = Clock::now();
    for (auto& [sock, bytes] : added) {
      Waiting w{std::move(bytes), now, false};
      // A request sent behind the last one may already be whole.
      if (!w.bytes.empty()) {
        w.started = true;
        Head state = head_state(w.bytes);
        if (state == Head::Complete) {
          ready_(sock, std::move(w.bytes));
          continue;
        }
        if (state == Head::TooLarge) {
          refuse(sock, "431 Request Header Fields Too Large");
          continue;
        }
      }
      // Making room before the insert keeps the map at 8192 entries or fewer.
      if (waiting_.size() >= kMostWaiting) {
        auto oldest = std::min_element(waiting_.begin(), waiting_.end(),
                                       [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
        close_socket(oldest->first);
        waiting_.erase(oldest);
      }
      waiting_.emplace(sock, std::move(w));
    }
    // Deadlines: an idle connection is closed quietly, a slow request head is answered.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      const Waiting& w = it->second;
      if (!w.started && now - w.since > kIdleTime) {
        close_socket(it->first);
      } else if (w.started && now - w.since > kHeadTime) {
        refuse(it->first, "408 Request Timeout");
      } else {
        ++it;
        continue;
      }
      // Both closing branches end here, since a closed descriptor's number can be reused and must
      // not find an old entry.
      it = waiting_.erase(it);
    }

    fds.clear();
    if (wake_socket_ != INVALID_SOCKET) fds.push_back({wake_socket_, POLLIN, 0});
    for (const auto& [sock, w] : waiting_) fds.push_back({sock, POLLIN, 0});
    // A timeout or a failed poll goes back to the top, where the stop flag and the deadlines are
    // checked again.
    if (poll_sockets(fds, kTickMs) <= 0) continue;
    for (const pollfd& p : fds) {
      if (!p.revents) continue;
      if (p.fd == wake_socket_) {
        char drain[64];
        ::recv(wake_socket_, drain, sizeof drain, 0);
        continue;
      }
      auto it = waiting_.find(p.fd);
      // The callee may already have added the same socket again, but that waits in `incoming_`
      // until the next round, so this erases only the old entry.
      if (it != waiting_.end() && !read_from(p.fd, it->second)) waiting_.erase(it);
    }
  }
  for (const auto& [sock, w] : waiting_) close_socket(sock);
  waiting_.clear();
  // Sockets added after the last swap but before stop() never reached `waiting_` and are closed
  // here.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [sock, bytes] : incoming_) close_socket(sock);
  incoming_.clear();
}

}  // namespace ovelle
