// Opening directories of a large scan compared with a snapshot of it.
//
//   dir_query_bench [benchmark flags] TREE_FOLDER
//
// The folder is scanned once with the scanner and saved once as a snapshot (one row per entry,
// no index on parent_id). Then, side by side:
//   - BM_ReadChildrenByParent: the plain lookup of one directory's rows by parent_id, a scan of
//     the whole table, which every comparison would cost without a cache;
//   - BM_FirstComparedQuery: a query against a snapshot not read before (the cache is filled);
//   - BM_ComparedQuery: later queries of the same snapshot, over a thousand directories;
//   - BM_PlainQuery: the same queries without comparison.
// Before timing, the cached rows of a sample of directories are checked against the plain lookup.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/query/dir_compare.h"
#include "core/query/dir_query.h"
#include "core/tree/path_id.h"
#include "core/scan/disk_scan.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_writer.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/commands/tree_commands.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStem = "R_202501051507_1";


struct Fixture {
  ScanState state;
  fs::path snapshot;
  std::vector<std::vector<std::string>> paths;  // path words of the sampled directories
  std::vector<uint64_t> dir_ids;                // the same directories
};

/// Every 400th directory in depth-first order, with the root: about a thousand on 400,000.
void sample(const ScanTree& t, Fixture& f) {
  struct Todo {
    const Dir* dir;
    std::vector<std::string> path;
    std::string id_path;
  };
  std::vector<Todo> stack{{&t.root(), {}, t.root_id_path()}};
  size_t seen = 0;
  while (!stack.empty()) {
    Todo todo = std::move(stack.back());
    stack.pop_back();
    if (seen++ % 400 == 0) {
      f.paths.push_back(todo.path);
      f.dir_ids.push_back(ScanTree::dir_id(todo.id_path));
    }
    for (const Dir* s = t.subdirs_begin(*todo.dir); s != t.subdirs_end(*todo.dir); ++s) {
      std::vector<std::string> p = todo.path;
      p.emplace_back(t.name(*s));
      stack.push_back({s, std::move(p), join_path(todo.id_path, t.name(*s))});
    }
  }
}

Fixture& fixture() {
  static Fixture* f = [] {
    auto* f = new Fixture;
    f->state.app_data_dir = fs::temp_directory_path() / "ovelle-query-bench";
    fs::remove_all(f->state.app_data_dir);
    fs::create_directories(snapshot_folder(f->state.app_data_dir));
    Result<DirView> scanned = scan_and_install(f->state, host_system(), g_tree_folder, "", false, nullptr);
    if (!scanned) {
      std::cerr << "scan failed: " << scanned.error().text << "\n";
      std::exit(1);
    }
    f->snapshot = snapshot_file_path(snapshot_folder(f->state.app_data_dir), kStem);
    if (Status s = save_tree(*f->state.current_tree, f->snapshot); !s) {
      std::cerr << "save failed: " << s.error().text << "\n";
      std::exit(1);
    }
    sample(*f->state.current_tree, *f);

    SnapshotChildrenCache cache;
    size_t mismatches = 0;
    for (size_t i = 0; i < f->dir_ids.size(); i += 10) {
      Result<std::vector<SnapshotRow>> cached = cache.children(f->snapshot, f->dir_ids[i]);
      Result<std::vector<SnapshotRow>> plain = read_snapshot_children(f->snapshot, f->dir_ids[i]);
      bool same = cached && plain && cached->size() == plain->size();
      for (size_t r = 0; same && r < cached->size(); ++r)
        same = (*cached)[r].id == (*plain)[r].id && (*cached)[r].size == (*plain)[r].size &&
               (*cached)[r].dir_flag == (*plain)[r].dir_flag &&
               (*cached)[r].sub_folder_count == (*plain)[r].sub_folder_count &&
               (*cached)[r].sub_file_count == (*plain)[r].sub_file_count;
      mismatches += !same;
    }
    std::cerr << "rows of " << (f->dir_ids.size() + 9) / 10 << " directories checked against the plain lookup: "
              << mismatches << " differ\n";
    if (mismatches) std::exit(1);
    return f;
  }();
  return *f;
}

void BM_ReadChildrenByParent(benchmark::State& bench) {
  Fixture& f = fixture();
  size_t i = 0;
  for (auto _ : bench) {
    Result<std::vector<SnapshotRow>> rows = read_snapshot_children(f.snapshot, f.dir_ids[i++ % f.dir_ids.size()]);
    if (!rows) bench.SkipWithError(rows.error().text.c_str());
  }
}

void BM_FirstComparedQuery(benchmark::State& bench) {
  Fixture& f = fixture();
  for (auto _ : bench) {
    SnapshotChildrenCache fresh;
    Result<DirListing> l = compare_children(f.state.app_data_dir, *f.state.current_tree, f.state.current_tree->root(),
                                            f.state.current_tree->root_id_path(), kStem, fresh);
    if (!l) bench.SkipWithError(l.error().text.c_str());
  }
}

void query_each(benchmark::State& bench, bool compared) {
  Fixture& f = fixture();
  list_directory(f.state, {}, compared, kStem);  // the first query of the snapshot
  size_t i = 0;
  for (auto _ : bench) {
    Result<DirListing> l = list_directory(f.state, f.paths[i++ % f.paths.size()], compared, kStem);
    if (!l) bench.SkipWithError(l.error().text.c_str());
  }
}

void BM_ComparedQuery(benchmark::State& bench) { query_each(bench, true); }
void BM_PlainQuery(benchmark::State& bench) { query_each(bench, false); }

BENCHMARK(BM_ReadChildrenByParent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstComparedQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ComparedQuery)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);
BENCHMARK(BM_PlainQuery)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "dir_query_bench", "ovelle-query-bench"); }
