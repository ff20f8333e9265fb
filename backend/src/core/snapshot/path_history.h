// An entry's size across every snapshot that holds it, for the history chart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"

namespace ovelle {

/// One snapshot's size of the asked entry: ["%Y-%m-%d", size].
struct HistoryPoint {
  std::string date;
  int64_t size = 0;
};

void write_json(JsonWriter& w, const HistoryPoint& p);

/// The entry's size in every snapshot of the folder `folder` that holds it, oldest date first.
/// Only files the catalogue lists count; files that cannot be read add nothing.
Result<std::vector<HistoryPoint>> entry_history(const std::filesystem::path& folder, const std::string& absolute_path);

}  // namespace ovelle
