// libFuzzer target: bytes as one call line, through the shared call reader into the
// dispatcher, with a throw-away data folder and a system with no disks or files (so that no
// input scans or changes anything outside that folder).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "../tests/empty_system.h"
#include "core/wire/call_reader.h"
#include "core/commands/dispatcher.h"

namespace {

std::filesystem::path data_folder;

ovelle::ScanState& state() {
  static ovelle::ScanState* s = [] {
    char name[] = "/tmp/ovelle-fuzz-XXXXXX";
    data_folder = mkdtemp(name);
    std::filesystem::create_directories(data_folder / "tempsnapshot");
    std::atexit([] { std::filesystem::remove_all(data_folder); });
    auto* s = new ovelle::ScanState;
    s->app_data_dir = data_folder;
    return s;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ovelle::testing::EmptySystem system;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ovelle::ReadOutcome<ovelle::Call> call = ovelle::read_call(text);
  if (!call) return 0;
  ovelle::CommandContext ctx{state(), system, [](std::string_view, std::string_view) { return true; }};
  ovelle::dispatch(ctx, call.value->name, call.value->args).wrapped();
  return 0;
}
