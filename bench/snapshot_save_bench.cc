// Saving a large tree as a snapshot.
//
//   snapshot_save_bench [benchmark flags] TREE_FOLDER
//
// The tree is read from TREE_FOLDER once, in-process, laid out the way the scanner lays it out
// (children of a directory side by side, ids from full paths). Every iteration saves it into a
// fresh snapshot folder through save_snapshot, the command itself.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "core/path_id.h"
#include "core/scan_state.h"
#include "core/snapshot_file.h"
#include "core/snapshot_folder.h"
#include "core/snapshot_writer.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;

fs::path g_tree_folder;

/// Breadth first, so that each directory's children are appended together.
std::unique_ptr<ScanTree> read_tree(const fs::path& root) {
  auto t = std::make_unique<ScanTree>();
  t->dirs.push_back({t->add_name(root.filename().string()), dir_path_id(root.string())});
  struct Todo {
    uint32_t index;
    fs::path path;
  };
  std::deque<Todo> todo{{0, root}};
  std::vector<fs::directory_entry> subdirs;
  while (!todo.empty()) {
    Todo d = std::move(todo.front());
    todo.pop_front();
    uint32_t first_subdir = t->dirs.size(), first_file = t->files.size();
    subdirs.clear();
    for (const fs::directory_entry& e : fs::directory_iterator(d.path)) {
      if (e.is_symlink()) continue;
      if (e.is_directory()) {
        subdirs.push_back(e);
      } else {
        std::string full = e.path().string();
        t->files.push_back({t->add_name(e.path().filename().string()), file_path_id(full), e.file_size()});
      }
    }
    for (const fs::directory_entry& s : subdirs) {
      t->dirs.push_back({t->add_name(s.path().filename().string()), dir_path_id(s.path().string())});
      todo.push_back({static_cast<uint32_t>(t->dirs.size() - 1), s.path()});
    }
    Dir& here = t->dirs[d.index];
    here.first_subdir = first_subdir;
    here.num_subdir = t->dirs.size() - first_subdir;
    here.first_file = first_file;
    here.num_files = t->files.size() - first_file;
  }
  for (size_t i = t->dirs.size(); i-- > 0;) {
    Dir& d = t->dirs[i];
    for (const FileNode* f = t->files_begin(d); f != t->files_end(d); ++f) d.size += f->size;
    for (const Dir* s = t->subdirs_begin(d); s != t->subdirs_end(d); ++s) d.size += s->size;
  }
  return t;
}

ScanState& shared_state() {
  static ScanState* state = [] {
    auto* s = new ScanState;
    s->current_tree = read_tree(g_tree_folder);
    s->app_data_dir = fs::temp_directory_path() / "ovelle-save-bench";
    return s;
  }();
  return *state;
}

void fresh_folder(const fs::path& app_data_dir) {
  fs::remove_all(app_data_dir);
  fs::create_directories(snapshot_folder(app_data_dir));
}

void set_counters(benchmark::State& bench, const ScanTree& t) {
  bench.counters["rows"] = static_cast<double>(t.dirs.size() + t.files.size());
  bench.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(t.dirs.size() + t.files.size()), benchmark::Counter::kIsIterationInvariantRate);
}

/// The command as the page calls it: rows sorted by id, then inserted.
void BM_WriteCurrentTree(benchmark::State& bench) {
  ScanState& state = shared_state();
  for (auto _ : bench) {
    bench.PauseTiming();
    fresh_folder(state.app_data_dir);
    bench.ResumeTiming();
    Status s = save_snapshot(state, "/");
    if (!s) bench.SkipWithError(s.error().text.c_str());
  }
  set_counters(bench, *state.current_tree);
}

/// The same rows inserted in the order a depth-first walk meets them, to show what writing in id
/// order buys.
void BM_SaveInWalkOrder(benchmark::State& bench) {
  ScanState& state = shared_state();
  const ScanTree& t = *state.current_tree;
  fs::path file = snapshot_folder(state.app_data_dir) / "walk.db";
  for (auto _ : bench) {
    bench.PauseTiming();
    fresh_folder(state.app_data_dir);
    bench.ResumeTiming();
    Result<SnapshotFileWriter> w = SnapshotFileWriter::open(file);
    std::vector<std::pair<uint32_t, uint64_t>> stack{{0, 0}};
    while (!stack.empty() && w) {
      auto [index, parent] = stack.back();
      stack.pop_back();
      const Dir& d = t.dirs[index];
      w->insert({d.id, d.size, parent, d.num_subdir, d.num_files, true});
      for (const FileNode* f = t.files_begin(d); f != t.files_end(d); ++f) w->insert({f->id, f->size, d.id});
      for (uint32_t i = 0; i < d.num_subdir; ++i) stack.push_back({d.first_subdir + i, d.id});
    }
    if (!w || !w->commit()) bench.SkipWithError("save failed");
  }
  set_counters(bench, t);
}

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The machine is shared: the fastest of several saves is the figure least disturbed by others.
BENCHMARK(BM_WriteCurrentTree)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveInWalkOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2)
    ->ComputeStatistics("min", fastest)
    ->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: snapshot_save_bench [benchmark flags] TREE_FOLDER\n";
    return 2;
  }
  ovelle::g_tree_folder = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / "ovelle-save-bench");
  return 0;
}
