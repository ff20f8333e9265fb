// libFuzzer target: a snapshot file someone else made. The input chooses its info record, its
// names blobs or chunks and its rows (written through the program's own writer, so most inputs reach the
// readers rather than SQLite's checks), then may flip bytes of the finished file. The file is
// then opened as a tree, compared with that tree, and listed compared, through the dispatcher.
#include <fuzzer/FuzzedDataProvider.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/empty_system.h"
#include "core/tree/child_records.h"
#include "core/commands/dispatcher.h"
#include "core/snapshot/entry_chunks.h"
#include "core/snapshot/snapshot_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStem = "f_202601010000_1";

struct Folder {
  Folder() {
    char name[] = "/tmp/ovelle-snapshot-fuzz-XXXXXX";
    data = mkdtemp(name);
    fs::create_directories(data / "tempsnapshot");
    file = data / "tempsnapshot" / (std::string(kStem) + ".db");
    state.app_data_dir = data;
  }
  ~Folder() { fs::remove_all(data); }
  fs::path data;
  fs::path file;
  ovelle::ScanState state;
};

Folder& folder() {
  static Folder f;
  return f;
}

/// A few ids, so that rows and blobs often point at each other.
uint64_t some_id(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return in.ConsumeIntegralInRange<uint64_t>(2, 6);
    default: return in.ConsumeIntegral<uint64_t>();
  }
}

std::string some_blob(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeRandomLengthString(256);
  std::string blob;
  std::string names[8];
  const int records = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < records; ++i) {
    names[i] = in.ConsumeRandomLengthString(16);
    ovelle::ChildRecord r{.is_dir = in.ConsumeBool(), .id = some_id(in), .size = in.ConsumeIntegral<uint64_t>(),
                          .created = in.ConsumeIntegral<int64_t>(), .modified = in.ConsumeIntegral<int64_t>(),
                          .name = names[i]};
    ovelle::append_child_record(blob, r);
  }
  return blob;
}

/// A chunk of entries: packed by the program's own encoder (whose counts and names the input
/// chooses, so they often disagree with the rows), or bytes of any kind.
std::string some_chunk(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return in.ConsumeRandomLengthString(256);
  std::optional<uint32_t> unit;
  if (in.ConsumeBool()) unit = in.ConsumeIntegral<uint32_t>();
  ovelle::EntryChunkEncoder encoder(unit);
  for (int i = in.ConsumeIntegralInRange(0, 8); i > 0; --i) {
    const std::string name = in.ConsumeRandomLengthString(16);
    encoder.add(name, in.ConsumeIntegral<int64_t>(), in.ConsumeIntegral<int64_t>(), some_id(in));
  }
  std::string stored;
  encoder.take(stored);
  return stored;
}

bool write_snapshot(FuzzedDataProvider& in, const fs::path& file) {
  fs::remove(file);
  auto w = ovelle::SnapshotFileWriter::open_private(file);
  if (!w) return false;
  ovelle::SnapshotInfo info{.format_version = in.ConsumeIntegralInRange<int64_t>(0, 3),
                            .root_path = in.ConsumeRandomLengthString(16),
                            .saved_for = "f",
                            .scan_finished = in.ConsumeIntegral<int64_t>(),
                            .entry_count = in.ConsumeIntegral<uint64_t>()};
  if (in.ConsumeBool() && !w->write_info(info)) return false;
  // A file of format 1 or 2 (per-directory names) or of format 3 (chunks), and now and then both.
  const int layout = in.ConsumeIntegralInRange(0, 2);
  if (layout != 1)
    for (int i = in.ConsumeIntegralInRange(0, 12); i > 0; --i)
      if (!w->insert_dir_children(some_id(in), some_blob(in))) return false;
  if (layout != 0)
    for (uint64_t chunk = 0, n = in.ConsumeIntegralInRange(0, 4); chunk < n; ++chunk)
      if (!w->insert_entry_chunk(in.ConsumeBool() ? chunk : some_id(in), some_chunk(in))) return false;
  for (int i = in.ConsumeIntegralInRange(0, 12); i > 0; --i) {
    ovelle::SnapshotRowData row{.id = some_id(in), .size = in.ConsumeIntegral<uint64_t>(), .parent_id = some_id(in),
                                .sub_folder_count = in.ConsumeIntegral<uint32_t>(),
                                .sub_file_count = in.ConsumeIntegral<uint32_t>(), .dir_flag = in.ConsumeBool()};
    if (!w->insert(row)) return false;
  }
  if (!w->commit() || !w->close()) return false;
  // Damage below the database layer: bytes of the finished file changed in place.
  const int flips = in.ConsumeIntegralInRange(0, 3);
  if (flips == 0) return true;
  std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
  const auto size = static_cast<uint64_t>(fs::file_size(file));
  for (int i = 0; i < flips && size > 0; ++i) {
    bytes.seekp(static_cast<std::streamoff>(in.ConsumeIntegralInRange<uint64_t>(0, size - 1)));
    bytes.put(static_cast<char>(in.ConsumeIntegral<uint8_t>()));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ovelle::testing::EmptySystem system;
  Folder& f = folder();
  FuzzedDataProvider in(data, size);
  if (!write_snapshot(in, f.file)) return 0;
  ovelle::CommandContext ctx{f.state, system, [](std::string_view, std::string_view) { return true; }};
  ovelle::dispatch(ctx, "open_snapshot", {{"snapshot", kStem}});
  ovelle::dispatch(ctx, "where_space_went", {{"snapshot", kStem}, {"limit", 20}});
  ovelle::dispatch(ctx, "query_new_dir_object",
                   {{"pathList", nlohmann::json::array()}, {"snapshotFlag", true}, {"prevSnapshotFilePath", kStem}});
  ovelle::dispatch(ctx, "get_path_historical_data", {{"rootPath", ""}, {"absolutePath", "/"}});
  return 0;
}
