// Snapshot history on a large folder: saving with and without names, opening a snapshot as the
// tree against a warm scan of the same folder, "where the space went", and the first compared
// directory query after a compared scan.
//
//   history_bench [benchmark flags] TREE_FOLDER
//
// The folder is scanned once in-process (warm cache) and saved once with names; each benchmark
// then works from that tree and that file. The benchmarks alternate, so a busy moment on the
// shared machine hits both sides of a ratio alike; each figure is the fastest of its runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/query/dir_query.h"
#include "core/scan/disk_scan.h"
#include "core/scan/disk_walk.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_tree.h"
#include "core/query/space_change.h"
#include "core/commands/tree_commands.h"
#include "platform/host_system.h"
#include "../backend/tests/older_snapshot.h"
#include "snapshot_rows.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;

const char* kStem = "R_202501010000_1";

struct Shared {
  ScanState state;
  fs::path named_file;
};

Shared& shared() {
  static Shared* s = [] {
    auto* out = new Shared;
    out->state.app_data_dir = fs::temp_directory_path() / "ovelle-history-bench";
    fs::remove_all(out->state.app_data_dir);
    fs::create_directories(snapshot_folder(out->state.app_data_dir));
    Result<std::unique_ptr<ScanTree>> tree = scan_directory(host_system(), g_tree_folder, nullptr, default_walk_workers());
    if (!tree) {
      std::cerr << tree.error().text << "\n";
      std::exit(1);
    }
    out->state.current_tree = std::move(*tree);
    out->named_file = snapshot_file_path(snapshot_folder(out->state.app_data_dir), kStem);
    if (!save_tree(*out->state.current_tree, out->named_file, g_tree_folder)) std::exit(1);
    return out;
  }();
  return *s;
}

uint64_t file_bytes(const fs::path& f) {
  std::error_code ec;
  uint64_t n = fs::file_size(f, ec);
  fs::path wal = f;
  wal += "-wal";
  if (fs::exists(wal)) n += fs::file_size(wal, ec);
  return n;
}

/// The snapshot table alone, rows in id order: what a save wrote before names were kept.
Status save_rows_only(const ScanTree& tree, const fs::path& file) {
  std::vector<SnapshotRowData> rows = walk_rows(tree);
  std::stable_sort(rows.begin(), rows.end(), [](const SnapshotRowData& a, const SnapshotRowData& b) {
    return stored_id(a.id) < stored_id(b.id);
  });
  Result<SnapshotFileWriter> w = SnapshotFileWriter::open(file);
  if (!w) return w.error();
  for (const SnapshotRowData& r : rows)
    if (Status s = w->insert(r); !s) return s;
  return w->commit();
}

void save(benchmark::State& bench, bool names) {
  Shared& s = shared();
  fs::path file = snapshot_folder(s.state.app_data_dir) / (names ? "with.db" : "without.db");
  for (auto _ : bench) {
    bench.PauseTiming();
    for (const fs::path& p : {file, fs::path(file.string() + "-wal"), fs::path(file.string() + "-shm")}) fs::remove(p);
    bench.ResumeTiming();
    Status ok = names ? save_tree(*s.state.current_tree, file, g_tree_folder) : save_rows_only(*s.state.current_tree, file);
    if (!ok) {
      bench.SkipWithError(ok.error().text.c_str());
      break;
    }
  }
  bench.counters["file_MB"] = static_cast<double>(file_bytes(file)) / 1e6;
  bench.counters["entries"] = static_cast<double>(s.state.current_tree->dirs.size() + s.state.current_tree->files.size());
}

void BM_SaveWithoutNames(benchmark::State& bench) { save(bench, false); }
void BM_SaveWithNames(benchmark::State& bench) { save(bench, true); }

/// Times `load` building a tree; freeing the tree is left out of the figure.
template <typename Load>
void time_tree_loads(benchmark::State& bench, Load load) {
  for (auto _ : bench) {
    Result<std::unique_ptr<ScanTree>> tree = load();
    if (!tree) {
      bench.SkipWithError(tree.error().text.c_str());
      break;
    }
    bench.PauseTiming();
    tree = std::unique_ptr<ScanTree>();
    bench.ResumeTiming();
  }
}

void BM_WarmScan(benchmark::State& bench) {
  time_tree_loads(bench, [] { return scan_directory(host_system(), g_tree_folder, nullptr, default_walk_workers()); });
}

void BM_OpenSnapshot(benchmark::State& bench) {
  Shared& s = shared();
  time_tree_loads(bench, [&] { return load_snapshot_tree(snapshot_folder(s.state.app_data_dir), kStem, ""); });
}

/// The same tree saved as format 2 wrote it (one names and one disk usage blob per folder),
/// opened the same way: the figure format 3 is held to.
void BM_OpenSnapshotFormat2(benchmark::State& bench) {
  Shared& s = shared();
  const char* stem = "R_202501010000_2";
  if (!testing::save_older_snapshot(*s.state.current_tree, snapshot_file_path(snapshot_folder(s.state.app_data_dir), stem))) {
    bench.SkipWithError("saving as format 2 failed");
    return;
  }
  time_tree_loads(bench, [&] { return load_snapshot_tree(snapshot_folder(s.state.app_data_dir), stem, ""); });
}

/// The whole command: the snapshot read and rebuilt, then both trees compared.
void BM_WhereSpaceWent(benchmark::State& bench) {
  Shared& s = shared();
  for (auto _ : bench) {
    Result<SpaceReport> r = where_space_went(s.state, kStem, 50);
    if (!r) {
      bench.SkipWithError(r.error().text.c_str());
      break;
    }
  }
}

/// The first compared query of the root with nothing prepared: the rows are read on demand.
void BM_FirstComparedQueryCold(benchmark::State& bench) {
  Shared& s = shared();
  for (auto _ : bench) {
    bench.PauseTiming();
    auto state = std::make_unique<ScanState>();
    state->app_data_dir = s.state.app_data_dir;
    state->current_tree = std::make_unique<ScanTree>(*s.state.current_tree);
    bench.ResumeTiming();
    if (!list_directory(*state, {}, true, kStem)) {
      bench.SkipWithError("query failed");
      break;
    }
    bench.PauseTiming();
    state.reset();
    bench.ResumeTiming();
  }
}

/// The first compared query of the root right after a compared scan has answered.
void BM_FirstComparedQueryAfterScan(benchmark::State& bench) {
  Shared& s = shared();
  for (auto _ : bench) {
    bench.PauseTiming();
    auto state = std::make_unique<ScanState>();
    state->app_data_dir = s.state.app_data_dir;
    if (!scan_and_install(*state, host_system(), g_tree_folder, kStem, true, nullptr)) {
      bench.SkipWithError("scan failed");
      break;
    }
    bench.ResumeTiming();
    if (!list_directory(*state, {}, true, kStem)) {
      bench.SkipWithError("query failed");
      break;
    }
    bench.PauseTiming();
    state.reset();
    bench.ResumeTiming();
  }
}

BENCHMARK(BM_SaveWithoutNames)->Apply(fastest_of<3>);
BENCHMARK(BM_SaveWithNames)->Apply(fastest_of<3>);
BENCHMARK(BM_WarmScan)->Apply(fastest_of<3>);
BENCHMARK(BM_OpenSnapshot)->Apply(fastest_of<3>);
BENCHMARK(BM_OpenSnapshotFormat2)->Apply(fastest_of<3>);
BENCHMARK(BM_WhereSpaceWent)->Apply(fastest_of<3>);
BENCHMARK(BM_FirstComparedQueryCold)->Apply(fastest_of<3>);
BENCHMARK(BM_FirstComparedQueryAfterScan)->Apply(fastest_of<3>);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "history_bench", "ovelle-history-bench"); }
