// The largest files below a folder of a large scan.
//
//   largest_files_bench [benchmark flags] TREE_FOLDER
//
// The folder is scanned once. Then, side by side on the whole tree:
//   - BM_LargestFiles/N: the command's search for the N largest files (a heap of N);
//   - BM_SortEveryFile: sorting every file by size, what a search without the heap costs;
// and BM_LargestFilesOfSubfolders: the search below a thousand folders in turn, limit 50;
// BM_LargestFilesAllOneSize: a built tree of a million files of one size (every file a tie).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/scan/disk_scan.h"
#include "core/query/largest_files.h"
#include "core/commands/tree_commands.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {


struct Fixture {
  ScanState state;
  std::vector<std::vector<std::string>> paths;  // path words of every 400th directory
};

Fixture& fixture() {
  static Fixture* f = [] {
    auto* f = new Fixture;
    Result<DirView> scanned = scan_and_install(f->state, host_system(), g_tree_folder, "", false, nullptr);
    if (!scanned) {
      std::cerr << "scan failed: " << scanned.error().text << "\n";
      std::exit(1);
    }
    const ScanTree& t = *f->state.current_tree;
    std::cerr << t.files.size() << " files, " << t.dirs.size() << " folders\n";
    struct Todo {
      const Dir* dir;
      std::vector<std::string> path;
    };
    std::vector<Todo> stack{{&t.root(), {}}};
    for (size_t seen = 0; !stack.empty(); ++seen) {
      Todo todo = std::move(stack.back());
      stack.pop_back();
      if (seen % 400 == 0) f->paths.push_back(todo.path);
      for (const Dir* s = t.subdirs_begin(*todo.dir); s != t.subdirs_end(*todo.dir); ++s) {
        std::vector<std::string> p = todo.path;
        p.emplace_back(t.name(*s));
        stack.push_back({s, std::move(p)});
      }
    }
    return f;
  }();
  return *f;
}

void BM_LargestFiles(benchmark::State& bench) {
  Fixture& f = fixture();
  for (auto _ : bench) {
    Result<std::vector<LargestFile>> r = largest_files(f.state, {}, bench.range(0));
    if (!r) bench.SkipWithError(r.error().text.c_str());
    benchmark::DoNotOptimize(r);
  }
}

void BM_SortEveryFile(benchmark::State& bench) {
  Fixture& f = fixture();
  const ScanTree& t = *f.state.current_tree;
  for (auto _ : bench) {
    std::vector<std::pair<uint64_t, uint32_t>> all;
    all.reserve(t.files.size());
    for (uint32_t i = 0; i < t.files.size(); ++i) all.emplace_back(t.files[i].size, i);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    benchmark::DoNotOptimize(all.data());
  }
}

void BM_LargestFilesOfSubfolders(benchmark::State& bench) {
  Fixture& f = fixture();
  size_t i = 0;
  for (auto _ : bench) {
    Result<std::vector<LargestFile>> r = largest_files(f.state, f.paths[i++ % f.paths.size()], 50);
    if (!r) bench.SkipWithError(r.error().text.c_str());
  }
}

void BM_LargestFilesAllOneSize(benchmark::State& bench) {
  static ScanTree* t = [] {
    auto* t = new ScanTree;
    t->root_path = "/same";
    t->dirs.push_back({.name = t->add_name("same"), .first_subdir = 1, .num_subdir = 1000});
    for (uint32_t d = 0; d < 1000; ++d)
      t->dirs.push_back({.name = t->add_name("d" + std::to_string(d)), .first_file = d * 1000, .num_files = 1000});
    for (uint32_t i = 0; i < 1'000'000; ++i) t->files.push_back({.name = t->add_name("f" + std::to_string(i % 1000)), .size = 0});
    return t;
  }();
  for (auto _ : bench) benchmark::DoNotOptimize(find_largest_files(*t, t->root(), t->root_path, 50));
}

BENCHMARK(BM_LargestFiles)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SortEveryFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_LargestFilesOfSubfolders)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);
BENCHMARK(BM_LargestFilesAllOneSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "largest_files_bench"); }
