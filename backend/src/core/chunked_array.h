#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan_tree.h"

namespace ovelle {

/// An append-only array in fixed chunks. Growing never copies what is already stored, and the
/// elements can be drained into one contiguous array chunk by chunk, so building a tree of
/// millions of entries never holds two full copies of it.
template <class T, size_t kChunk = 16384>
class ChunkedArray {
 public:
  size_t size() const { return size_; }

  void push_back(const T& value) {
    if (size_ % kChunk == 0) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunk);
    }
    chunks_.back().push_back(value);
    ++size_;
  }

  /// Hands every element in order to `fn`, freeing each chunk once it is done. Leaves it empty.
  template <class F>
  void drain(F&& fn) {
    for (std::vector<T>& chunk : chunks_) {
      for (const T& value : chunk) fn(value);
      std::vector<T>().swap(chunk);
    }
    chunks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::vector<T>> chunks_;
  size_t size_ = 0;
};

/// Names appended one after another, as if into one string; offsets count from its start.
class NameArena {
 public:
  size_t size() const { return size_; }

  NameRef add(std::string_view name) {
    constexpr size_t kChunkBytes = 1 << 20;
    if (chunks_.empty() || chunks_.back().size() + name.size() > chunks_.back().capacity()) {
      chunks_.emplace_back();
      chunks_.back().reserve(std::max(kChunkBytes, name.size()));
    }
    NameRef ref;
    ref.offset = size_;
    ref.length = name.size();
    chunks_.back().append(name);
    size_ += name.size();
    return ref;
  }

  /// Appends every name to `out`, freeing each chunk once copied. Leaves it empty.
  void drain_into(std::string& out) {
    for (std::string& chunk : chunks_) {
      out.append(chunk);
      std::string().swap(chunk);
    }
    chunks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::string> chunks_;
  size_t size_ = 0;
};

}  // namespace ovelle
