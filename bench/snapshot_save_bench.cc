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

#include "core/commands/scan_state.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "platform/host_system.h"
#include "core/snapshot/snapshot_writer.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/commands/tree_commands.h"
#include "snapshot_rows.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;


/// Breadth first, so that each directory's children are appended together.
std::unique_ptr<ScanTree> read_tree(const fs::path& root) {
  auto t = std::make_unique<ScanTree>();
  t->root_path = root.string();
  t->dirs.push_back({.name = t->add_name(root.filename().string())});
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
        t->files.push_back({.name = t->add_name(e.path().filename().string()), .size = e.file_size()});
      }
    }
    for (const fs::directory_entry& s : subdirs) {
      t->dirs.push_back({.name = t->add_name(s.path().filename().string())});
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

/// The size of the one file in the snapshot folder, for the counters.
double saved_bytes(const fs::path& app_data_dir) {
  for (const fs::directory_entry& e : fs::directory_iterator(snapshot_folder(app_data_dir))) return static_cast<double>(e.file_size());
  return 0;
}

/// The command as the page calls it: rows sorted by id, then inserted, names and the info record
/// after them, all published as one file.
void BM_WriteCurrentTree(benchmark::State& bench) {
  ScanState& state = shared_state();
  for (auto _ : bench) {
    bench.PauseTiming();
    fresh_folder(state.app_data_dir);
    bench.ResumeTiming();
    auto s = save_snapshot(state, host_system(), "/");
    if (!s) bench.SkipWithError(s.error().text.c_str());
  }
  set_counters(bench, *state.current_tree);
  bench.counters["file_bytes"] = saved_bytes(state.app_data_dir);
}

/// Publishes a file of the rows alone, as `sorted` says: what the names and times cost is the
/// difference to BM_WriteCurrentTree, what writing in id order buys the difference between the two.
void save_rows_only(benchmark::State& bench, bool sorted) {
  ScanState& state = shared_state();
  const ScanTree& t = *state.current_tree;
  fs::path file = snapshot_file_path(snapshot_folder(state.app_data_dir), "R_202501051507_1");
  for (auto _ : bench) {
    bench.PauseTiming();
    fresh_folder(state.app_data_dir);
    bench.ResumeTiming();
    Status s = publish_snapshot(file, [&](SnapshotFileWriter& w) -> Status {
      std::vector<SnapshotRowData> rows = walk_rows(t);
      if (sorted)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const SnapshotRowData& a, const SnapshotRowData& b) { return stored_id(a.id) < stored_id(b.id); });
      for (const SnapshotRowData& row : rows)
        if (Status inserted = w.insert(row); !inserted) return inserted;
      return success();
    });
    if (!s) bench.SkipWithError(s.error().text.c_str());
  }
  set_counters(bench, t);
  bench.counters["file_bytes"] = saved_bytes(state.app_data_dir);
}

void BM_SaveWithoutNames(benchmark::State& bench) { save_rows_only(bench, true); }
void BM_SaveInWalkOrder(benchmark::State& bench) { save_rows_only(bench, false); }

// The machine is shared: the fastest of several saves is the figure least disturbed by others.
BENCHMARK(BM_WriteCurrentTree)->Apply(fastest_of<5>);
BENCHMARK(BM_SaveWithoutNames)->Apply(fastest_of<5>);
BENCHMARK(BM_SaveInWalkOrder)->Apply(fastest_of<2>);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "snapshot_save_bench", "ovelle-save-bench"); }
