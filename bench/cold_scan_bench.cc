// Scans of a large folder with the page cache dropped before each one, by walker count, beside
// du on the same cold cache: a cold walk waits on the disk, so the walker count is chosen here.
//
//   cold_scan_bench [benchmark flags] TREE_FOLDER
//
// Needs root (it writes /proc/sys/vm/drop_caches). BM_ColdDu runs `du -sb --apparent-size`;
// BM_ColdScan/N is the whole scan with N walking threads. Rounds alternate between the
// benchmarks (--benchmark_enable_random_interleaving), so a busy moment on a shared machine
// falls on every side alike; each figure is the median of its runs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "core/scan/disk_scan.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

/// Empties the page cache outside the timed part; false (the benchmark skipped) when it cannot.
bool drop_caches(benchmark::State& bench) {
  bench.PauseTiming();
  sync();
  std::ofstream out("/proc/sys/vm/drop_caches");
  out << "3\n";
  out.flush();
  if (!out) {
    bench.SkipWithError("cannot drop the page cache (needs root)");
    return false;
  }
  bench.ResumeTiming();
  return true;
}

void BM_ColdDu(benchmark::State& bench) {
  const std::string command = "du -sb --apparent-size '" + g_tree_folder + "' >/dev/null 2>&1";
  for (auto _ : bench) {
    if (!drop_caches(bench)) break;
    if (std::system(command.c_str()) != 0) {
      bench.SkipWithError("du failed");
      break;
    }
  }
}

void BM_ColdScan(benchmark::State& bench) {
  for (auto _ : bench) {
    if (!drop_caches(bench)) break;
    Result<std::unique_ptr<ScanTree>> tree =
        scan_directory(host_system(), g_tree_folder, nullptr, static_cast<unsigned>(bench.range(0)));
    if (!tree) {
      bench.SkipWithError(tree.error().text.c_str());
      break;
    }
    bench.PauseTiming();
    tree->reset();
    bench.ResumeTiming();
  }
}

BENCHMARK(BM_ColdDu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ColdScan)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MeasureProcessCPUTime()->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "cold_scan_bench"); }
