// The packed record of a directory's children (names, sizes, times) that snapshots store per
// directory.
#include "core/tree/child_records.h"

#include <algorithm>
#include <cstdint>

#include "core/base/byte_reader.h"

namespace ovelle {

namespace {

// Fixed little-endian bytes whatever the machine, so a file moves between machines.
char* put_fixed64(char* out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(v >> (8 * i));
  return out + 8;
}

}  // namespace

void append_child_record(std::string& blob, const ChildRecord& r) {
  // Everything before the name is laid out in a buffer of its own and appended at once: a save
  // writes a record per entry, millions for a large disk, and some forty appends a record showed.
  char head[1 + 8 + 10 + 8 + 8 + 10];
  char* at = head;
  *at++ = r.is_dir ? 1 : 0;
  at = put_fixed64(at, r.id);
  at = put_leb128(at, r.size);
  at = put_fixed64(at, static_cast<uint64_t>(r.created));
  at = put_fixed64(at, static_cast<uint64_t>(r.modified));
  at = put_leb128(at, r.name.size());
  blob.append(head, at - head);
  blob.append(r.name);
}

bool read_child_records(std::string_view blob, std::vector<ChildRecord>& out) {
  out.clear();
  ByteReader in(blob);
  while (!in.done()) {
    ChildRecord r;
    uint8_t kind;
    uint64_t created, modified, name_length;
    if (!in.byte(kind) || kind > 1) return false;
    r.is_dir = kind == 1;
    if (!in.fixed64(r.id) || !in.leb128(r.size) || !in.fixed64(created) || !in.fixed64(modified) ||
        !in.leb128(name_length) || !in.bytes(name_length, r.name))
      return false;
    r.created = static_cast<FileTime>(created);
    r.modified = static_cast<FileTime>(modified);
    out.push_back(r);
  }
  return true;
}

void begin_usage_records(std::string& blob, uint32_t unit) {
  char head[10];
  blob.append(head, put_leb128(head, unit) - head);
}

void append_usage_record(std::string& blob, const UsageRecord& r) {
  char record[8 + 10];
  char* at = put_fixed64(record, r.id);
  at = put_leb128(at, r.bytes);
  blob.append(record, at - record);
}

bool read_usage_records(std::string_view blob, uint32_t& unit, std::vector<UsageRecord>& out) {
  out.clear();
  ByteReader in(blob);
  uint64_t u;
  if (!in.leb128(u) || u > UINT32_MAX) return false;
  unit = static_cast<uint32_t>(u);
  while (!in.done()) {
    UsageRecord r;
    if (!in.fixed64(r.id) || !in.leb128(r.bytes)) return false;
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
