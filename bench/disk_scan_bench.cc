// Scanning a large folder into a tree, against the bare walk underneath it.
//
//   disk_scan_bench [benchmark flags] TREE_FOLDER
//
// BM_ListOnly lists every directory once on one thread (one getdents64 pass per directory, one
// statx per entry) and keeps nothing: the floor of any scan. BM_ScanDirectory/N is the whole
// scan with N walking threads, tree built and ready to query. Run with a warm cache.
#include <benchmark/benchmark.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/scan/disk_scan.h"
#include "core/tree/path_id.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {


void BM_ListOnly(benchmark::State& bench) {
  System& system = host_system();
  DirectoryEntries listing;
  for (auto _ : bench) {
    uint64_t entries = 0;
    std::vector<std::string> todo{g_tree_folder};
    while (!todo.empty()) {
      std::string dir = std::move(todo.back());
      todo.pop_back();
      const std::string_view names[] = {dir};
      const std::optional<EntryAttributes> attributes = system.read_attributes(dir);
      DirectoryHandle handle = system.open_directory(kNoDirectory, names, todo.empty() && entries == 0);
      bool ok = handle != kNoDirectory && attributes &&
                system.list_directory(handle, attributes->device, listing, nullptr);
      system.close_directory(handle);
      if (!ok) continue;
      entries += listing.entries.size();
      for (const DirectoryEntries::Entry& e : listing.entries)
        if (e.attributes.kind == EntryKind::Directory) todo.push_back(join_path(dir, listing.name(e)));
    }
    bench.counters["entries"] = static_cast<double>(entries + 1);
  }
}

void BM_ScanDirectory(benchmark::State& bench) {
  for (auto _ : bench) {
    Result<std::unique_ptr<ScanTree>> tree =
        scan_directory(host_system(), g_tree_folder, nullptr, static_cast<unsigned>(bench.range(0)));
    if (!tree) {
      bench.SkipWithError(tree.error().text.c_str());
      break;
    }
    bench.counters["entries"] = static_cast<double>((*tree)->dirs.size() + (*tree)->files.size());
    bench.PauseTiming();
    tree->reset();
    bench.ResumeTiming();
  }
}

// The machine is shared: each figure is the fastest of a few runs, interleaved per round.
BENCHMARK(BM_ListOnly)->Apply(fastest_of<3>);
// CPU is the whole process's, every walker included: on a busy machine it tells whether more
// walkers cost more work when the wall time cannot.
BENCHMARK(BM_ScanDirectory)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->MeasureProcessCPUTime()->Apply(fastest_of<3>);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "disk_scan_bench"); }
