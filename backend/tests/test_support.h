#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/host_path.h"

namespace ovelle::testing {

/// The wrapped answer of plugin:path|sep on this system.
inline const std::string kSeparatorAnswer = kPathSeparator == '/' ? R"({"ok":"/"})" : R"({"ok":"\\"})";

/// A fresh folder under the system's temporary folder, removed when the test ends.
class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    // No mkdtemp: a name of this process and a counter, created only if it is new.
    static std::atomic<unsigned> next{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    do {
      path_ = std::filesystem::temp_directory_path() /
              ("ovelle-test-" + std::to_string(stamp) + "-" + std::to_string(next++));
    } while (!std::filesystem::create_directory(path_));
#else
    std::string tmpl = (std::filesystem::temp_directory_path() / "ovelle-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
#endif
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& child) const { return path_ / child; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& content = "") {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

}  // namespace ovelle::testing
