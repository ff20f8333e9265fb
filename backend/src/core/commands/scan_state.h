// The one piece of shared state: the current tree, its lock, the cancel generation and the
// comparison cache.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "core/scan/current_folder.h"
#include "core/commands/dropped_comparisons.h"
#include "core/commands/fleet_reader.h"
#include "core/query/listing_page.h"
#include "core/query/treemap_layout.h"
#include "core/tree/scan_tree.h"
#include "core/snapshot/snapshot_children_cache.h"

namespace ovelle {

/// Lets `cancel_scan` stop every scan running when it is called. A generation count rather than
/// a flag: a scan started after the cancel is not stopped, and no scan has to clear anything.
class ScanCancel {
 public:
  /// What a scan starting now remembers.
  uint64_t begin() const { return generation_.load(std::memory_order_acquire); }
  /// True once `cancel` has been called after `begin` returned `since`.
  bool cancelled(uint64_t since) const { return generation_.load(std::memory_order_acquire) != since; }
  void cancel() { generation_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  std::atomic<uint64_t> generation_{0};
};

/// The one piece of shared state. `tree_mutex` is the only lock the backend takes: a scan holds
/// it only to swap in its tree, a save and a directory query for their whole run.
struct ScanState {
  std::filesystem::path app_data_dir;
  std::mutex tree_mutex;
  std::unique_ptr<const ScanTree> current_tree;  // guarded by tree_mutex; empty until a scan
  // Guarded by tree_mutex. Raised with every change of current_tree: a listing kept in memory is
  // of the tree it was made from.
  uint64_t tree_generation = 0;
  PagedListingCache paged_listing;  // guarded by tree_mutex
  KeptTreemap treemap;              // guarded by tree_mutex
  SnapshotChildrenCache snapshot_children;       // the snapshot that directory queries compare with
  ScanCancel scan_cancel;
  CurrentFolder scan_folder;  // the folder a running scan lists, for progress lines
  DroppedComparisons dropped_comparisons;  // snapshots deleted while compared with
  std::atomic<uint64_t> walks_started{0};  // walks of a disk begun: a comparison must add none
  std::unique_ptr<FleetReader> fleet;      // the store given with --fleet, set before any command; or none

  /// Installs a new tree. The old one is freed after the lock is released: freeing millions of
  /// entries must not hold up queries.
  void replace_tree(std::unique_ptr<const ScanTree> tree) {
    {
      std::lock_guard<std::mutex> lock(tree_mutex);
      current_tree.swap(tree);
      ++tree_generation;
      paged_listing.clear();
    }
    dropped_comparisons.rearm();
    tree.reset();
  }
};

}  // namespace ovelle
