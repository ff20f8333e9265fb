// Hands each complete request head from the gate to the HTTP library, and back when it is done.
#include "shell/server/gated_server.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <cstring>

namespace ovelle {

namespace {

#ifdef _WIN32
constexpr int kSendFlags = 0;
int poll_one(pollfd& p, int ms) { return WSAPoll(&p, 1, ms); }
void close_socket(socket_t s) { closesocket(s); }
void shut_down(socket_t s) { shutdown(s, SD_BOTH); }
#else
constexpr int kSendFlags = MSG_NOSIGNAL;
int poll_one(pollfd& p, int ms) { return ::poll(&p, 1, ms); }
void close_socket(socket_t s) { ::close(s); }
void shut_down(socket_t s) { ::shutdown(s, SHUT_RDWR); }
#endif

// As the library's own: a request whose body stops arriving, or an answer its reader stops
// taking, ends after this long.
constexpr int kReadTimeoutMs = 5000;
constexpr int kWriteTimeoutMs = 5000;

thread_local bool t_close_after_answer = false;

void address_of(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t length = sizeof addr;
  int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &length)
                : getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length);
  if (rc != 0 || addr.ss_family != AF_INET) return;
  const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(in->sin_port);
}

/// A connection as the library reads it: first the bytes the gate already read, then the
/// socket, each wait for it bounded.
class GatedStream : public httplib::Stream {
 public:
  GatedStream(socket_t sock, std::string read) : sock_(sock), read_(std::move(read)) {}

  bool is_readable() const override { return at_ < read_.size() || wait(POLLIN, kReadTimeoutMs); }
  bool is_writable() const override { return wait(POLLOUT, kWriteTimeoutMs); }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ < read_.size()) {
      const size_t n = std::min(size, read_.size() - at_);
      std::memcpy(ptr, read_.data() + at_, n);
      at_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!wait(POLLIN, kReadTimeoutMs)) return -1;
    return ::recv(sock_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return ::send(sock_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)), kSendFlags);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, false, ip, port); }
  socket_t socket() const override { return sock_; }

  /// What was read but not taken: the start of a request sent behind this one.
  std::string unread() const { return read_.substr(std::min(at_, read_.size())); }

 private:
  bool wait(short events, int ms) const {
    pollfd p{sock_, events, 0};
    return poll_one(p, ms) > 0;
  }

  socket_t sock_;
  std::string read_;
  size_t at_ = 0;
};

}  // namespace

GatedServer::GatedServer(size_t most_threads)
    : gate_([this](socket_t sock, std::string read) {
        threads_.enqueue([this, sock, read = std::move(read)]() mutable { handle(sock, std::move(read)); });
      }),
      threads_(most_threads) {}

GatedServer::~GatedServer() { close_connections(); }

void GatedServer::close_after_answer() { t_close_after_answer = true; }

bool GatedServer::process_and_close_socket(socket_t sock) {
  gate_.add(sock);
  return true;
}

void GatedServer::handle(socket_t sock, std::string read) {
  {
    std::lock_guard<std::mutex> lock(active_mutex_);
    if (closing_) {
      close_socket(sock);
      return;
    }
    active_.insert(sock);
  }
  GatedStream stream(sock, std::move(read));
  t_close_after_answer = false;
  bool closed = false;
  const bool answered = process_request(stream, false, closed, nullptr);
  {
    std::lock_guard<std::mutex> lock(active_mutex_);
    active_.erase(sock);
  }
  if (!answered || closed || t_close_after_answer || !is_running()) {
    close_socket(sock);
    return;
  }
  gate_.add(sock, stream.unread());
}

void GatedServer::close_connections() {
  gate_.stop();
  {
    std::lock_guard<std::mutex> lock(active_mutex_);
    closing_ = true;
    // Ends the waits of requests under way (an event stream, a body that stopped coming).
    for (socket_t s : active_) shut_down(s);
  }
  threads_.shutdown();
}

}  // namespace ovelle
