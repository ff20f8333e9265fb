// The fleet store on a PostgreSQL server: the first push of a large snapshot and a daily push
// after 2 % of its folders changed, then a simulated fleet (hosts x days x folders, written
// straight into the store's tables) with its size and the three questions the fleet view asks.
//
//   OVELLE_FLEET_BENCH_URL=... fleet_bench [benchmark flags] TREE_FOLDER
//
// The URL names a server where the role may create databases (bench/fleet_bench.sh starts a
// throw-away one); every benchmark works in a database of its own, made and dropped here.
// OVELLE_FLEET_HOSTS, _DAYS, _FOLDERS and _CHANGE (per mille of folders a day) size the fleet;
// OVELLE_FLEET_REUSE=1 asks a fleet an earlier run left in the server instead of writing it again
// (the same four settings; bench/fleet_bench.sh keeps its cluster with OVELLE_FLEET_BENCH_DATA).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/fleet/fleet_push.h"
#include "core/fleet/fleet_queries.h"
#include "core/fleet/fleet_schema.h"
#include "core/fleet/push_source.h"
#include "core/scan/disk_scan.h"
#include "core/scan/disk_walk.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"
#include "core/snapshot/snapshot_tree.h"
#include "core/snapshot/snapshot_writer.h"
#include "platform/host_system.h"
#include "tree_bench.h"

namespace ovelle {
namespace {

namespace fs = std::filesystem;

const char* url() {
  const char* u = std::getenv("OVELLE_FLEET_BENCH_URL");
  if (!u) {
    std::cerr << "set OVELLE_FLEET_BENCH_URL (bench/fleet_bench.sh does)\n";
    std::exit(2);
  }
  return u;
}

int64_t setting(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  return v ? std::atoll(v) : fallback;
}

std::unique_ptr<PgConnection> connect(const std::string& u) {
  auto db = PgConnection::connect(u);
  if (!db) {
    std::cerr << db.error().text << "\n";
    std::exit(1);
  }
  return std::move(*db);
}

/// A fresh database; its URL.
std::string fresh_database(const std::string& name) {
  auto admin = connect(url());
  (void)admin->run("DROP DATABASE IF EXISTS " + name);
  if (!admin->run("CREATE DATABASE " + name)) std::exit(1);
  return std::string(url()) + " dbname=" + name;
}

int64_t database_bytes(PgConnection& db) {
  auto r = db.query("SELECT pg_database_size(current_database())");
  return r ? r->integer(0, 0) : 0;
}

/// The tree scanned once, saved as the first snapshot, and a second snapshot a day later with
/// every 50th folder's first file grown by 4 kB (2 % of the folders, and their parents).
struct Snapshots {
  fs::path first_only;
  fs::path both;
  uint64_t entries = 0;
  uint64_t folders = 0;
};

void save(const ScanTree& tree, const fs::path& folder) {
  auto stem = snapshot_stem(tree.root_path, to_local(tree.scan_finished / 1000000000), tree.root().size);
  if (!stem || !save_tree(tree, snapshot_file_path(folder, *stem), tree.root_path)) std::exit(1);
}

Snapshots& snapshots() {
  static Snapshots* s = [] {
    auto* out = new Snapshots;
    // OVELLE_FLEET_BENCH_SNAPSHOTS=DIR keeps the two snapshot folders in DIR and reads them again
    // on the next run instead of scanning the tree again.
    const char* kept = std::getenv("OVELLE_FLEET_BENCH_SNAPSHOTS");
    const fs::path scratch = kept ? fs::path(kept) : fs::temp_directory_path() / "ovelle-fleet-bench";
    out->first_only = scratch / "first";
    out->both = scratch / "both";
    if (kept && fs::exists(scratch / "done")) {
      for (const auto& e : fs::directory_iterator(out->first_only)) {
        auto info = read_snapshot_info(e.path());
        if (!info || !*info) std::exit(1);
        out->entries = (*info)->entry_count;
      }
      std::ifstream(scratch / "done") >> out->folders;
      return out;
    }
    fs::remove_all(scratch);
    fs::create_directories(out->first_only);
    fs::create_directories(out->both);
    auto tree = scan_directory(host_system(), g_tree_folder, nullptr, default_walk_workers());
    if (!tree) std::exit(1);
    ScanTree& t = **tree;
    out->entries = t.dirs.size() + t.files.size();
    out->folders = t.dirs.size();
    save(t, out->first_only);
    save(t, out->both);
    std::vector<uint32_t> parent(t.dirs.size(), 0);
    for (uint32_t i = 0; i < t.dirs.size(); ++i)
      for (uint32_t c = 0; c < t.dirs[i].num_subdir; ++c) parent[t.dirs[i].first_subdir + c] = i;
    for (uint32_t i = 0; i < t.dirs.size(); i += 50) {
      Dir& d = t.dirs[i];
      if (d.num_files == 0) continue;
      t.files[d.first_file].size += 4096;
      for (uint32_t up = i;; up = parent[up]) {
        t.dirs[up].size += 4096;
        if (up == 0) break;
      }
    }
    t.scan_finished += 86400LL * 1000000000;
    save(t, out->both);
    std::ofstream(scratch / "done") << out->folders;
    return out;
  }();
  return *s;
}

const HostIdentity kHost{"bench0000000000000000000000000000", "bench"};

void BM_FirstPush(benchmark::State& state) {
  Snapshots& s = snapshots();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = connect(fresh_database("ovelle_bench_push"));
    state.ResumeTiming();
    auto pushed = push_snapshots(*db, s.first_only, kHost);
    if (!pushed || pushed->pushed.size() != 1) state.SkipWithError("push failed");
    state.PauseTiming();
    state.counters["entries"] = static_cast<double>(s.entries);
    state.counters["folder_rows"] = static_cast<double>(pushed ? pushed->pushed[0].changed_dirs : 0);
    state.counters["store_MB"] = static_cast<double>(database_bytes(*db)) / 1e6;
    state.ResumeTiming();
  }
}

void BM_DailyPush(benchmark::State& state) {
  Snapshots& s = snapshots();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = connect(fresh_database("ovelle_bench_push"));
    if (!push_snapshots(*db, s.first_only, kHost)) state.SkipWithError("first push failed");
    state.ResumeTiming();
    auto pushed = push_snapshots(*db, s.both, kHost);
    if (!pushed || pushed->pushed.size() != 1) state.SkipWithError("daily push failed");
    state.PauseTiming();
    state.counters["folder_rows"] = static_cast<double>(pushed ? pushed->pushed[0].changed_dirs : 0);
    state.ResumeTiming();
  }
}

/// What every push of the tree spends before the store is reached: reading one snapshot's rows
/// and the names of its largest files (a daily push reads two snapshots' rows, side by side).
void BM_ReadSnapshotForPush(benchmark::State& state) {
  Snapshots& s = snapshots();
  fs::path file;
  for (const auto& e : fs::directory_iterator(s.first_only)) file = e.path();
  for (auto _ : state) {
    auto source = PushSource::read(file);
    if (!source) state.SkipWithError("read failed");
    auto tops = push_tops(*source, nullptr, kFleetTopRows, {});
    if (!tops || tops->largest.size() != kFleetTopRows) state.SkipWithError("names failed");
  }
}

/// The simulated fleet: each host has one root of `folders` folders (20 top folders, 20 below
/// each, the rest spread as leaves below those), pushed once a day for `days` days; each day
/// `change` per mille of the leaves change (most grow a little, a few are cleaned up), and the
/// folders above them with them. Written with COPY straight into the store's tables, as pushes
/// would have left them.
struct Fleet {
  std::string url;
  int64_t hosts, days, folders, change;
  uint64_t rows = 0;
  int64_t bytes = 0;
  double seconds = 0;
  std::string sample_host;
  std::string sample_folder;
};

Fleet& fleet() {
  static Fleet* f = [] {
    auto* out = new Fleet;
    out->hosts = setting("OVELLE_FLEET_HOSTS", 200);
    out->days = setting("OVELLE_FLEET_DAYS", 365);
    out->folders = setting("OVELLE_FLEET_FOLDERS", 20000);
    out->change = setting("OVELLE_FLEET_CHANGE", 5);
    out->sample_host = "host-" + std::to_string(out->hosts / 2);
    out->sample_folder = "/srv/d1/d21/d" + std::to_string(421 + 400 * 7);  // a leaf below d1/d21
    if (setting("OVELLE_FLEET_REUSE", 0)) {
      out->url = std::string(url()) + " dbname=ovelle_bench_fleet";
      auto db = connect(out->url);
      auto rows = db->query("SELECT count(*) FROM ovelle.dir_sizes");
      auto snaps = db->query("SELECT count(*) FROM ovelle.snapshots");
      if (!rows || !snaps || snaps->integer(0, 0) != out->hosts * out->days) {
        std::cerr << "no fleet of " << out->hosts << " hosts x " << out->days << " days to reuse\n";
        std::exit(1);
      }
      out->rows = static_cast<uint64_t>(rows->integer(0, 0));
      out->bytes = database_bytes(*db);
      return out;
    }
    out->url = fresh_database("ovelle_bench_fleet");
    auto db = connect(out->url);
    const auto started = std::chrono::steady_clock::now();
    if (!init_fleet_store(*db)) std::exit(1);
    const int64_t day_ns = 86400LL * 1000000000;
    const int64_t start = 1735689600LL * 1000000000;  // 2025-01-01
    for (int64_t d = 0; d < out->days; d += 28)
      if (!ensure_fleet_partitions(*db, start + d * day_ns)) std::exit(1);
    (void)ensure_fleet_partitions(*db, start + (out->days - 1) * day_ns);

    // The shape: parent of each folder, and ids as the store keys them.
    const int64_t n = out->folders;
    std::vector<int64_t> parent(n, -1);
    for (int64_t i = 1; i < n; ++i) parent[i] = i <= 20 ? 0 : i <= 420 ? 1 + (i - 21) / 20 : 21 + (i - 421) % 400;
    const int64_t first_leaf = 421;
    std::mt19937_64 random(42);

    auto run = [&](const std::string& sql) {
      if (!db->run(sql)) std::exit(1);
    };
    // Hosts, roots and folder names first; then day by day, every host's push of that day, so
    // rows lie in the store in the order real pushes leave them.
    std::vector<int64_t> root_ids;
    std::vector<std::vector<int64_t>> sizes;
    run("BEGIN");
    for (int64_t h = 0; h < out->hosts; ++h) {
      char machine[40];
      std::snprintf(machine, sizeof machine, "%032llx", static_cast<unsigned long long>(h + 1));
      auto host = db->query("INSERT INTO ovelle.hosts (machine_id, host_name) VALUES ($1, $2) RETURNING host_id",
                            {pg_param(machine), pg_param("host-" + std::to_string(h))});
      auto root = db->query("INSERT INTO ovelle.roots (host_id, path) VALUES ($1, '/srv') RETURNING root_id",
                            {pg_param(host->integer(0, 0))});
      const int64_t root_id = root->integer(0, 0);
      root_ids.push_back(root_id);
      std::vector<int64_t> size(n, 0);
      for (int64_t i = n - 1; i >= first_leaf; --i) size[i] = static_cast<int64_t>(random() % (50 << 20));
      for (int64_t i = n - 1; i > 0; --i) size[parent[i]] += size[i];
      sizes.push_back(std::move(size));
      if (!db->copy_in("COPY ovelle.dirs (root_id, dir_id, parent_id, name, size, folders, files, present) FROM STDIN",
                       [&, i = int64_t{0}](std::string& b) mutable {
                         for (; i < n && b.size() < (1 << 20); ++i)
                           b += std::to_string(root_id) + "\t" + std::to_string(i + 1) + "\t" +
                                (i ? std::to_string(parent[i] + 1) : "\\N") + "\t" + (i ? "d" + std::to_string(i) : "/srv") +
                                "\t0\t0\t0\tt\n";
                         return i < n;
                       }))
        std::exit(1);
    }
    run("COMMIT");
    std::vector<char> touched(n, 0);
    std::vector<int64_t> before(n, 0);
    for (int64_t day = 0; day < out->days; ++day) {
      std::string history;
      std::string snapshot_rows;
      for (int64_t h = 0; h < out->hosts; ++h) {
        std::vector<int64_t>& size = sizes[h];
        const int64_t root_id = root_ids[h];
        const int64_t at = start + day * day_ns + h * 60LL * 1000000000;
        const std::string taken = pg_timestamp(at);
        std::vector<int64_t> changed;
        if (day == 0) {
          for (int64_t i = 0; i < n; ++i) changed.push_back(i);
          std::fill(before.begin(), before.end(), 0);
        } else {
          std::fill(touched.begin(), touched.end(), 0);
          const int64_t count = (n - first_leaf) * out->change / 1000;
          for (int64_t k = 0; k < count; ++k) {
            const int64_t leaf = first_leaf + static_cast<int64_t>(random() % (n - first_leaf));
            const int64_t delta = random() % 10 == 0 ? -size[leaf] / 2 : static_cast<int64_t>(random() % (20 << 20));
            for (int64_t up = leaf; up >= 0; up = parent[up]) {
              if (!touched[up]) {
                changed.push_back(up);
                before[up] = size[up];
              }
              touched[up] = 1;
              size[up] += delta;
            }
          }
        }
        for (int64_t i : changed)
          history += std::to_string(root_id) + "\t" + std::to_string(i + 1) + "\t" + taken + "\t" + std::to_string(size[i]) +
                     "\t0\t0\t" + std::to_string(size[i] - before[i]) + "\n";
        out->rows += changed.size();
        snapshot_rows += std::to_string(root_id) + "\tS" + std::to_string(day) + "\t" + taken + "\t" + std::to_string(at) +
                         "\t" + std::to_string(size[0]) + "\t" + std::to_string(n * 4) + "\t" + std::to_string(n) + "\t" +
                         std::to_string(changed.size()) + "\t" + std::to_string(4LL << 40) + "\t" +
                         std::to_string((4LL << 40) - size[0]) + "\n";
      }
      auto whole = [](std::string& text) {
        return [&text, sent = false](std::string& b) mutable {
          if (!sent) b.swap(text);
          sent = true;
          return false;
        };
      };
      run("BEGIN");
      if (!db->copy_in("COPY ovelle.dir_sizes (root_id, dir_id, taken_at, size, folders, files, change) FROM STDIN",
                       whole(history)) ||
          !db->copy_in("COPY ovelle.snapshots (root_id, stem, taken_at, finished_ns, size, entry_count, dir_count, "
                       "changed_dirs, disk_total, disk_free) FROM STDIN",
                       whole(snapshot_rows)))
        std::exit(1);
      run("COMMIT");
    }
    run("VACUUM ANALYZE");
    out->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out->bytes = database_bytes(*db);
    return out;
  }();
  return *f;
}

void BM_FleetGenerated(benchmark::State& state) {
  Fleet& f = fleet();
  for (auto _ : state) benchmark::DoNotOptimize(f.rows);
  state.counters["hosts"] = static_cast<double>(f.hosts);
  state.counters["days"] = static_cast<double>(f.days);
  state.counters["folders"] = static_cast<double>(f.folders);
  state.counters["folder_rows"] = static_cast<double>(f.rows);
  state.counters["store_MB"] = static_cast<double>(f.bytes) / 1e6;
  state.counters["bytes_per_row"] = static_cast<double>(f.bytes) / static_cast<double>(f.rows);
  state.counters["generate_s"] = f.seconds;
}

void BM_FleetHostList(benchmark::State& state) {
  auto db = connect(fleet().url);
  for (auto _ : state) {
    auto hosts = fleet_hosts(*db);
    if (!hosts || hosts->size() != static_cast<size_t>(fleet().hosts)) state.SkipWithError("host list failed");
  }
}

void BM_FleetFolderHistoryOfAYear(benchmark::State& state) {
  auto db = connect(fleet().url);
  for (auto _ : state) {
    auto h = folder_history(*db, fleet().sample_host, fleet().sample_folder);
    if (!h || h->points.size() != static_cast<size_t>(fleet().days)) state.SkipWithError(h ? "wrong history" : h.error().text.c_str());
  }
}

void BM_FleetFastestGrowing20(benchmark::State& state) {
  auto db = connect(fleet().url);
  for (auto _ : state) {
    auto g = fastest_growing(*db, 7, 20);
    if (!g || g->size() != 20) state.SkipWithError("growing failed");
  }
}

BENCHMARK(BM_ReadSnapshotForPush)->Apply(fastest_of<3>);
BENCHMARK(BM_FirstPush)->Apply(fastest_of<3>);
BENCHMARK(BM_DailyPush)->Apply(fastest_of<3>);
BENCHMARK(BM_FleetGenerated)->Iterations(1);
BENCHMARK(BM_FleetHostList)->Apply(fastest_of<5>);
BENCHMARK(BM_FleetFolderHistoryOfAYear)->Apply(fastest_of<5>);
BENCHMARK(BM_FleetFastestGrowing20)->Apply(fastest_of<5>);

}  // namespace
}  // namespace ovelle

int main(int argc, char** argv) { return ovelle::run_tree_benchmarks(argc, argv, "fleet_bench", "ovelle-fleet-bench"); }
