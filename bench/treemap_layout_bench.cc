// The treemap of the root of a large scan, laid out to every depth, and its answer written.
//
//   treemap_layout_bench [benchmark flags] TREE_FOLDER
//
// The folder is scanned once. Then, at three sizes of map: BM_TreemapLayout, the layout alone;
// BM_TreemapAnswer, the layout and the JSON the page receives.
#include <benchmark/benchmark.h>

#include <iostream>

#include "core/commands/tree_commands.h"
#include "core/query/treemap_layout.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

const ScanTree& scanned() {
  static ScanState* state = [] {
    auto* s = new ScanState;
    Result<DirView> root = scan_and_install(*s, host_system(), g_tree_folder, "", false, nullptr);
    if (!root) {
      std::cerr << "scan failed: " << root.error().text << "\n";
      std::exit(1);
    }
    return s;
  }();
  return *state->current_tree;
}

void BM_TreemapLayout(benchmark::State& state) {
  const ScanTree& tree = scanned();
  const TreemapOptions options{.width = static_cast<int32_t>(state.range(0)), .height = static_cast<int32_t>(state.range(1))};
  size_t tiles = 0;
  for (auto _ : state) {
    Result<TreemapTiles> t = lay_out_treemap(tree, {}, options);
    tiles = t->count();
    benchmark::DoNotOptimize(tiles);
  }
  state.counters["tiles"] = static_cast<double>(tiles);
}

void BM_TreemapAnswer(benchmark::State& state) {
  const ScanTree& tree = scanned();
  const TreemapOptions options{.width = static_cast<int32_t>(state.range(0)), .height = static_cast<int32_t>(state.range(1))};
  size_t bytes = 0;
  for (auto _ : state) {
    Result<TreemapTiles> t = lay_out_treemap(tree, {}, options);
    JsonWriter w;
    write_json(w, *t);
    bytes = w.take().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_TreemapLayout)->Args({400, 300})->Args({1200, 700})->Args({1900, 900})->Apply(fastest_of<5>);
BENCHMARK(BM_TreemapAnswer)->Args({1200, 700})->Args({1900, 900})->Apply(fastest_of<5>);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "treemap_layout_bench"); }
