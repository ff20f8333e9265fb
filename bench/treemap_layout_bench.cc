// The treemap of the root of a large scan, laid out to every depth, and its answer written.
//
//   treemap_layout_bench [benchmark flags] TREE_FOLDER
//
// The folder is scanned once. Then, at three sizes of map: BM_TreemapLayout, the layout alone;
// BM_TreemapAnswer, the layout and the JSON the page receives. BM_TreemapCommand is the lean
// answer as the command writes it, with the session's kept arrays, for the root (0) and for the
// folder "flat" (1) if the tree has one; each run first asks another size, as a resize does, so
// no run is answered from the kept map.
#include <benchmark/benchmark.h>

#include <iostream>

#include <nlohmann/json.hpp>

#include "core/commands/dispatcher.h"
#include "core/commands/tree_commands.h"
#include "core/query/treemap_layout.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

ScanState& scanned_state() {
  static ScanState* state = [] {
    auto* s = new ScanState;
    Result<DirView> root = scan_and_install(*s, host_system(), g_tree_folder, "", false, nullptr);
    if (!root) {
      std::cerr << "scan failed: " << root.error().text << "\n";
      std::exit(1);
    }
    return s;
  }();
  return *state;
}

const ScanTree& scanned() { return *scanned_state().current_tree; }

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

void BM_TreemapCommand(benchmark::State& state) {
  ScanState& scan = scanned_state();
  CommandContext ctx{scan, host_system(), nullptr};
  nlohmann::json args{{"pathList", nlohmann::json::array()}, {"width", state.range(1)}, {"height", state.range(2)}, {"lean", true}};
  if (state.range(0) == 1) {
    args["pathList"] = {"flat"};
    if (!scan.current_tree->find_subdir(scan.current_tree->root(), "flat")) {
      state.SkipWithError("the tree has no folder flat");
      return;
    }
  }
  nlohmann::json other = args;
  other["width"] = state.range(1) + 1;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    benchmark::DoNotOptimize(dispatch(ctx, "treemap_layout", other));
    state.ResumeTiming();
    bytes = dispatch(ctx, "treemap_layout", args).wrapped().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_TreemapLayout)->Args({400, 300})->Args({1200, 700})->Args({1900, 900})->Apply(fastest_of<5>);
BENCHMARK(BM_TreemapAnswer)->Args({1200, 700})->Args({1900, 900})->Apply(fastest_of<5>);
BENCHMARK(BM_TreemapCommand)->Args({0, 1240, 700})->Args({0, 1400, 760})->Args({1, 1240, 700})->Apply(fastest_of<5>);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "treemap_layout_bench"); }
