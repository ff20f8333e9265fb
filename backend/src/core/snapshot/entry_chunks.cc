// The names, times and disk usage of a snapshot's entries in tree order, packed column by
// column and compressed in chunks.
#include "core/snapshot/entry_chunks.h"

#include <zlib.h>

#include "core/base/byte_reader.h"

namespace ovelle {

namespace {

void put_varint(std::string& out, uint64_t v) {
  char bytes[10];
  out.append(bytes, put_leb128(bytes, v) - bytes);
}

// Times of neighbours differ by little in either direction: small magnitudes, small codes.
uint64_t zigzag(uint64_t difference) {
  const auto v = static_cast<int64_t>(difference);
  return (difference << 1) ^ static_cast<uint64_t>(v >> 63);
}

uint64_t unzigzag(uint64_t code) { return (code >> 1) ^ (~(code & 1) + 1); }

}  // namespace

void EntryChunkEncoder::add(std::string_view name, FileTime created, FileTime modified, uint64_t usage_code) {
  put_varint(lengths_, name.size());
  names_.append(name);
  // Siblings are made one after another: each creation time is kept as the step from the entry
  // before, and each write time as the step from its own creation.
  put_varint(created_, zigzag(static_cast<uint64_t>(created) - last_created_));
  put_varint(modified_, zigzag(static_cast<uint64_t>(modified) - static_cast<uint64_t>(created)));
  if (usage_unit_) put_varint(usage_, usage_code);
  last_created_ = static_cast<uint64_t>(created);
  ++count_;
}

void EntryChunkEncoder::take(std::string& out) {
  text_.clear();
  put_varint(text_, usage_unit_ ? uint64_t{*usage_unit_} + 1 : 0);
  for (const std::string* column : {&lengths_, &names_, &created_, &modified_, &usage_}) text_.append(*column);
  out.clear();
  put_varint(out, count_);
  put_varint(out, text_.size());
  const size_t head = out.size();
  uLongf packed = compressBound(static_cast<uLong>(text_.size()));
  out.resize(head + packed);
  // Level 6 packed these columns a fifth smaller than level 1 at about the same save time.
  compress2(reinterpret_cast<Bytef*>(out.data() + head), &packed, reinterpret_cast<const Bytef*>(text_.data()),
            static_cast<uLong>(text_.size()), 6);
  out.resize(head + packed);
  count_ = 0;
  last_created_ = 0;
  for (std::string* column : {&lengths_, &names_, &created_, &modified_, &usage_}) column->clear();
}

bool decode_entry_chunk(std::string_view stored, EntryChunk& out) {
  out.entries.clear();
  out.text.clear();
  ByteReader head(stored);
  uint64_t count = 0, length = 0;
  if (!head.leb128(count) || !head.leb128(length)) return false;
  const std::string_view packed = stored.substr(head.at());
  // Deflate packs at most about 1032 bytes into one; each entry takes at least three bytes.
  if (length > kLargestChunk || length / 1032 > packed.size() || count > length / 3) return false;
  out.text.resize(length);
  uLongf unpacked = static_cast<uLongf>(length);
  uLong consumed = static_cast<uLong>(packed.size());
  // The stream fills the chunk exactly and ends the blob: anything else is not a chunk written.
  if (uncompress2(reinterpret_cast<Bytef*>(out.text.data()), &unpacked, reinterpret_cast<const Bytef*>(packed.data()),
                  &consumed) != Z_OK ||
      unpacked != length || consumed != packed.size())
    return false;
  ByteReader in(out.text);
  uint64_t unit = 0;
  if (!in.leb128(unit) || unit > uint64_t{UINT32_MAX} + 1) return false;
  if (unit > 0) out.usage_unit = static_cast<uint32_t>(unit - 1);
  else out.usage_unit.reset();
  out.entries.resize(count);
  std::vector<uint64_t> lengths(count);
  for (uint64_t& n : lengths)
    if (!in.leb128(n)) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = in.at();
    if (!in.skip(lengths[i])) return false;
    out.entries[i].name = std::string_view(out.text).substr(at, lengths[i]);
  }
  uint64_t created = 0;
  for (EntryDetail& e : out.entries) {
    uint64_t code;
    if (!in.leb128(code)) return false;
    created += unzigzag(code);
    e.created = static_cast<FileTime>(created);
  }
  for (EntryDetail& e : out.entries) {
    uint64_t code;
    if (!in.leb128(code)) return false;
    e.modified = static_cast<FileTime>(static_cast<uint64_t>(e.created) + unzigzag(code));
  }
  if (out.usage_unit)
    for (EntryDetail& e : out.entries)
      if (!in.leb128(e.usage_code)) return false;
  return in.left() == 0;
}

}  // namespace ovelle
