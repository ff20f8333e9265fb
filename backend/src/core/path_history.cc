// Placeholder until this command's work lands: it answers a clear error.
#include "core/path_history.h"

namespace ovelle {

namespace {
CommandError not_yet(const char* command) {
  return CommandError::custom(std::string(command) + " is not available yet in this build");
}
}  // namespace

void write_json(JsonWriter& w, const HistoryPoint& p) {
  w.begin_array();
  w.string(p.date);
  w.i64(p.size);
  w.end_array();
}

Result<std::vector<HistoryPoint>> get_path_historical_data(const ScanState&, const std::string&) {
  return not_yet("get_path_historical_data");
}

}  // namespace ovelle
