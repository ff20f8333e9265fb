// The packed record of a directory's children (names, sizes, times) that snapshots store per
// directory.
#include "core/tree/child_records.h"

#include <algorithm>
#include <cstdint>

namespace ovelle {

namespace {

// Fixed little-endian bytes whatever the machine, so a file moves between machines.
char* put_fixed64(char* out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(v >> (8 * i));
  return out + 8;
}

char* put_varint(char* out, uint64_t v) {
  while (v >= 0x80) {
    *out++ = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<char>(v);
  return out;
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool done() const { return at_ == in_.size(); }

  bool byte(uint8_t& v) {
    if (at_ >= in_.size()) return false;
    v = static_cast<uint8_t>(in_[at_++]);
    return true;
  }

  bool fixed64(uint64_t& v) {
    if (in_.size() - at_ < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[at_ + i])) << (8 * i);
    at_ += 8;
    return true;
  }

  bool varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!byte(b)) return false;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;  // more than ten bytes: not a number this format writes
  }

  bool bytes(uint64_t n, std::string_view& out) {
    if (in_.size() - at_ < n) return false;
    out = in_.substr(at_, n);
    at_ += n;
    return true;
  }

 private:
  std::string_view in_;
  size_t at_ = 0;
};

}  // namespace

void append_child_record(std::string& blob, const ChildRecord& r) {
  // Everything before the name is laid out in a buffer of its own and appended at once: a save
  // writes a record per entry, millions for a large disk, and some forty appends a record showed.
  char head[1 + 8 + 10 + 8 + 8 + 10];
  char* at = head;
  *at++ = r.is_dir ? 1 : 0;
  at = put_fixed64(at, r.id);
  at = put_varint(at, r.size);
  at = put_fixed64(at, static_cast<uint64_t>(r.created));
  at = put_fixed64(at, static_cast<uint64_t>(r.modified));
  at = put_varint(at, r.name.size());
  blob.append(head, at - head);
  blob.append(r.name);
}

bool read_child_records(std::string_view blob, std::vector<ChildRecord>& out) {
  out.clear();
  Reader in(blob);
  while (!in.done()) {
    ChildRecord r;
    uint8_t kind;
    uint64_t created, modified, name_length;
    if (!in.byte(kind) || kind > 1) return false;
    r.is_dir = kind == 1;
    if (!in.fixed64(r.id) || !in.varint(r.size) || !in.fixed64(created) || !in.fixed64(modified) ||
        !in.varint(name_length) || !in.bytes(name_length, r.name))
      return false;
    r.created = static_cast<FileTime>(created);
    r.modified = static_cast<FileTime>(modified);
    out.push_back(r);
  }
  return true;
}

void begin_usage_records(std::string& blob, uint32_t unit) {
  char head[10];
  blob.append(head, put_varint(head, unit) - head);
}

void append_usage_record(std::string& blob, const UsageRecord& r) {
  char record[8 + 10];
  char* at = put_fixed64(record, r.id);
  at = put_varint(at, r.bytes);
  blob.append(record, at - record);
}

bool read_usage_records(std::string_view blob, uint32_t& unit, std::vector<UsageRecord>& out) {
  out.clear();
  Reader in(blob);
  uint64_t u;
  if (!in.varint(u) || u > UINT32_MAX) return false;
  unit = static_cast<uint32_t>(u);
  while (!in.done()) {
    UsageRecord r;
    if (!in.fixed64(r.id) || !in.varint(r.bytes)) return false;
    out.push_back(r);
  }
  std::sort(out.begin(), out.end(), [](const UsageRecord& a, const UsageRecord& b) { return a.id < b.id; });
  return true;
}

uint64_t usage_of(const std::vector<UsageRecord>& sorted, uint32_t unit, uint64_t id, uint64_t size) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), id, [](const UsageRecord& r, uint64_t k) { return r.id < k; });
  if (it != sorted.end() && it->id == id) return it->bytes;
  return unit ? (size + unit - 1) / unit * unit : size;
}

}  // namespace ovelle
