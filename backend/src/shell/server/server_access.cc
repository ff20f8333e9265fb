// Who may use the local server: the loopback Host, the per-run token and the page's own Origin.
#include "shell/server/server_access.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

#include <array>
#include <cctype>
#include <cstdint>

namespace ovelle {

namespace {

std::string lowercase(std::string_view s) {
  std::string out(s);
  // tolower() is undefined for negative values, which a plain char above 127 may be; the cast
  // avoids that.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Checks the form and not the range: one to five digits, so "6835" passes, and "" or "68a" fails.
bool is_port(std::string_view s) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool is_loopback_ipv4(std::string_view s) {
  int parts = 0;
  size_t start = 0;
  std::string_view first;
  while (start <= s.size()) {
    size_t dot = s.find('.', start);
    std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Three digits at most keep the value at or below 999, so the sum below cannot overflow.
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    if (parts == 0) first = part;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4 && first == "127";
}

}  // namespace

std::string new_access_token() {
  std::array<uint8_t, 32> bytes{};
  size_t filled = 0;
  // getrandom() may return fewer bytes than asked, or -1 when interrupted, so the loop goes on
  // from `filled` until all 32 are there.
  while (filled < bytes.size()) {
#ifdef _WIN32
    if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0)
      filled = bytes.size();
#else
    ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n > 0) filled += static_cast<size_t>(n);
#endif
  }
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (uint8_t b : bytes) {
    // High half first, so byte 0x3f becomes "3f" and 32 bytes become 64 characters.
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

bool is_loopback_host(std::string_view host_header) {
  std::string host = lowercase(host_header);
  std::string_view name = host;
  // An IPv6 address holds colons itself, so its brackets must be handled before the search for a
  // port. In "[::1]:6835" the bracket closes at index 4, the rest is ":6835" and the name is
  // "::1".
  if (name.starts_with("[")) {
    size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view rest = name.substr(close + 1);
    if (!rest.empty() && !(rest[0] == ':' && is_port(rest.substr(1)))) return false;
    return name.substr(1, close - 1) == "::1";
  }
  size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    // A bare "::1" ends here: its first colon is at index 0, and ":1" is not a port.
    if (!is_port(name.substr(colon + 1))) return false;
    name = name.substr(0, colon);
  }
  return name == "localhost" || is_loopback_ipv4(name);
}

bool same_token(std::string_view a, std::string_view b) {
  // Only a difference in length returns early. Two empty strings count as equal, so the expected
  // token must not be empty.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool is_own_origin(std::string_view origin_header, std::string_view host_header) {
  return !host_header.empty() && lowercase(origin_header) == "http://" + lowercase(host_header);
}

bool is_json_type(std::string_view content_type) {
  // Without a semicolon find() gives npos, and substr() then takes the whole value.
  std::string_view media = content_type.substr(0, content_type.find(';'));
  while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
  while (!media.empty() && media.front() == ' ') media.remove_prefix(1);
  return lowercase(media) == "application/json";
}

}  // namespace ovelle
