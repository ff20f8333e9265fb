// What every benchmark over a tree folder shares: the folder named on the command line, figures
// that are the fastest of a few runs, and the program's start.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace ovelle {

/// The folder the benchmarks read: the one argument left after the benchmark flags.
inline std::string g_tree_folder;

/// The fastest of `Runs` single runs: on a shared machine the run least disturbed by others.
/// `BENCHMARK(BM_X)->Apply(fastest_of<3>)`.
template <int Runs>
void fastest_of(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1)
      ->Repetitions(Runs)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->DisplayAggregatesOnly(true);
}

/// Runs the registered benchmarks on the tree folder; `scratch`, a folder below the temporary
/// folder where the benchmarks leave files, is removed at the end.
inline int run_tree_benchmarks(int argc, char** argv, const char* program, const char* scratch = nullptr) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: " << program << " [benchmark flags] TREE_FOLDER\n";
    return 2;
  }
  g_tree_folder = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (scratch) std::filesystem::remove_all(std::filesystem::temp_directory_path() / scratch);
  return 0;
}

}  // namespace ovelle
