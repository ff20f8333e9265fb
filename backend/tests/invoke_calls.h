// Lines of an `ovelle invoke -` session, for tests that drive the program itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ovelle::testing {

/// One call as the session reads it.
inline nlohmann::json call(const char* cmd, nlohmann::json args = nlohmann::json::object()) {
  return {{"cmd", cmd}, {"args", std::move(args)}};
}

/// A scan of `root`, compared with the snapshot `stem` when one is given.
inline nlohmann::json scan(const std::filesystem::path& root, const std::string& stem = "") {
  return call("disk_scan", {{"target", root.string()}, {"snapshotFile", stem}, {"snapshotFlag", !stem.empty()}});
}

/// The stem of a snapshot as the catalogue lists it.
inline std::string stem_of(const nlohmann::json& info) {
  return info["drive_letter"].get<std::string>() + "_" + std::to_string(info["date_sort_key"].get<uint64_t>()) + "_" +
         std::to_string(info["size"].get<uint64_t>());
}

}  // namespace ovelle::testing

namespace ovelle::testing {

/// Runs one `ovelle invoke -` session of `calls` with the data folder `data` (and `env`, e.g.
/// "HOME='/x'", before the program); the answers in order, events left out.
std::vector<nlohmann::json> run_session(const std::filesystem::path& data, const std::vector<nlohmann::json>& calls,
                                        const std::string& env = "");

}  // namespace ovelle::testing
