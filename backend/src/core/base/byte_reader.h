// Reading and writing the packed numbers stored blobs are made of: LEB128 and fixed
// little-endian, the same bytes whatever the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ovelle {

/// Writes `v` as LEB128 (seven bits a byte, low first) at `out`; answers the end. Ten bytes at most.
inline char* put_leb128(char* out, uint64_t v) {
  while (v >= 0x80) {
    *out++ = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<char>(v);
  return out;
}

/// Reads a blob front to back. Every read answers false, and moves nothing, when the blob ends
/// inside what it asks for: a blob cut short is found damaged, never read past.
class ByteReader {
 public:
  explicit ByteReader(std::string_view in) : in_(in) {}
  bool done() const { return at_ == in_.size(); }
  size_t left() const { return in_.size() - at_; }
  size_t at() const { return at_; }

  bool byte(uint8_t& v) {
    if (at_ >= in_.size()) return false;
    v = static_cast<uint8_t>(in_[at_++]);
    return true;
  }

  bool fixed64(uint64_t& v) {
    if (left() < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[at_ + i])) << (8 * i);
    at_ += 8;
    return true;
  }

  /// More than ten bytes is not a number anything here writes: damaged.
  bool leb128(uint64_t& v) {
    v = 0;
    size_t at = at_;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= in_.size()) return false;
      const auto b = static_cast<uint8_t>(in_[at++]);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        at_ = at;
        return true;
      }
    }
    return false;
  }

  bool bytes(uint64_t n, std::string_view& out) {
    if (left() < n) return false;
    out = in_.substr(at_, n);
    at_ += n;
    return true;
  }

  bool skip(uint64_t n) {
    if (left() < n) return false;
    at_ += n;
    return true;
  }

 private:
  std::string_view in_;
  size_t at_ = 0;
};

}  // namespace ovelle
