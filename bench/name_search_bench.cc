// Search by name and file types over a large scan.
//
//   name_search_bench [benchmark flags] TREE_FOLDER
//
// The folder is scanned once. Then, on the whole tree:
//   - find/<kind>: the command's search, 1,000 entries at most: a glob that few names match,
//     text found in many names, and "*", which matches every entry (every entry a candidate);
//   - BM_FileTypes: size and count per type of the root.
#include <benchmark/benchmark.h>

#include <iostream>

#include "core/commands/tree_commands.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

ScanState& scanned() {
  static ScanState* state = [] {
    auto* s = new ScanState;
    Result<DirView> root = scan_and_install(*s, host_system(), g_tree_folder, "", false, nullptr);
    if (!root) {
      std::cerr << "scan failed: " << root.error().text << "\n";
      std::exit(1);
    }
    std::cerr << s->current_tree->files.size() << " files, " << s->current_tree->dirs.size() << " folders\n";
    return s;
  }();
  return *state;
}

void find(benchmark::State& bench, const char* pattern) {
  ScanState& state = scanned();
  for (auto _ : bench) {
    Result<NameSearch> r = find_entries(state, {}, pattern, false, kNameSearchCap);
    if (!r) bench.SkipWithError(r.error().text.c_str());
    benchmark::DoNotOptimize(r);
    bench.counters["matched"] = r ? static_cast<double>(r->matched) : 0;
  }
}

void BM_FileTypes(benchmark::State& bench) {
  ScanState& state = scanned();
  for (auto _ : bench) {
    Result<std::vector<FileTypeTotal>> r = file_types(state, {});
    if (!r) bench.SkipWithError(r.error().text.c_str());
    benchmark::DoNotOptimize(r);
  }
}

BENCHMARK_CAPTURE(find, glob, "*7c*.dat")->Apply(fastest_of<5>);
BENCHMARK_CAPTURE(find, text, "d0")->Apply(fastest_of<5>);
BENCHMARK_CAPTURE(find, every_entry, "*")->Apply(fastest_of<5>);
BENCHMARK(BM_FileTypes)->Apply(fastest_of<5>);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "name_search_bench"); }
