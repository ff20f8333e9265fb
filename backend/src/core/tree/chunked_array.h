// An append-only array in fixed chunks: a tree of millions of entries is built without ever holding
// two copies of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/scan_tree.h"

namespace ovelle {

/// An append-only array in fixed chunks. Growing never copies what is already stored, and the
/// elements can be drained into one contiguous array chunk by chunk, so building a tree of
/// millions of entries never holds two full copies of it. The table of chunks never moves, so
/// another thread may reach an element through at() while the owner appends, as long as that
/// element's push_back happened before (the walk hands tokens over under a lock).
template <class T, size_t kChunk = 16384>
class ChunkedArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Enough chunks for every index a uint32_t can hold.
  static constexpr size_t kMaxChunks = ((size_t{1} << 32) + kChunk - 1) / kChunk;

  ChunkedArray() = default;
  ChunkedArray(ChunkedArray&& other) noexcept { swap(other); }
  ChunkedArray& operator=(ChunkedArray&& other) noexcept {
    ChunkedArray(std::move(other)).swap(*this);
    return *this;
  }
  ~ChunkedArray() { release(); }

  size_t size() const { return size_; }

  void push_back(const T& value) {
    if (size_ % kChunk == 0) {
      if (!table_) {
        // calloc leaves the zero pages of a large table untouched until a chunk is stored.
        table_ = static_cast<T**>(std::calloc(kMaxChunks, sizeof(T*)));
        if (!table_) throw std::bad_alloc();
      }
      if (size_ / kChunk >= kMaxChunks) throw std::length_error("ChunkedArray is full");
      table_[size_ / kChunk] = static_cast<T*>(::operator new(kChunk * sizeof(T)));
    }
    new (&table_[size_ / kChunk][size_ % kChunk]) T(value);
    ++size_;
  }

  T& at(size_t i) { return table_[i / kChunk][i % kChunk]; }

  /// Hands every element in order to `fn`, freeing each chunk once it is done. Leaves it empty.
  template <class F>
  void drain(F&& fn) {
    for (size_t c = 0; c * kChunk < size_; ++c) {
      const size_t n = std::min(kChunk, size_ - c * kChunk);
      for (size_t i = 0; i < n; ++i) fn(table_[c][i]);
      ::operator delete(table_[c]);
      table_[c] = nullptr;
    }
    release();
  }

 private:
  void swap(ChunkedArray& other) noexcept {
    std::swap(table_, other.table_);
    std::swap(size_, other.size_);
  }

  void release() {
    if (table_) {
      for (size_t c = 0; c * kChunk < size_; ++c) ::operator delete(table_[c]);
      std::free(table_);
    }
    table_ = nullptr;
    size_ = 0;
  }

  T** table_ = nullptr;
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
