#pragma once

#include "core/base/system.h"

namespace ovelle::testing {

/// A system with no data folder, no disks and no files, for tests of the doors and commands
/// that never scan. Tests that need a little more override one call.
struct EmptySystem : System {
  std::optional<std::filesystem::path> app_data_folder() override { return std::nullopt; }
  std::vector<Volume> list_volumes() override { return {}; }
  std::optional<EntryAttributes> read_attributes(const std::string& path) override { return std::nullopt; }
  DirectoryHandle open_directory(DirectoryHandle, std::span<const std::string_view>, bool) override {
    return kNoDirectory;
  }
  bool list_directory(DirectoryHandle, uint64_t, DirectoryEntries& out, const ListingFilter*) override {
    out.clear();
    return false;
  }
  void close_directory(DirectoryHandle) override {}
};

}  // namespace ovelle::testing
