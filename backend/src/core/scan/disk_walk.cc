// The walk of a folder tree through the system seam: it emits entries and directory ends to a sink
// and knows nothing of what is built from them.
#include "core/scan/disk_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include "core/base/host_path.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace {

// Open directories kept for the subdirectories still to list. Past this many, a directory is
// closed after its listing and its subdirectories are opened from an open ancestor instead,
// so a deep or wide tree never runs out of descriptors.
constexpr int kOpenBudget = 128;
// ...but never further than this below that ancestor: reaching a directory costs one open per
// level in between, and this bounds it whatever the depth.
constexpr size_t kMaxRelativeBytes = 256;

/// An open directory that subdirectories still to list are opened from; closed with its last
/// user.
class Anchor {
 public:
  Anchor(System& system, DirectoryHandle handle, std::atomic<int>& open) : system_(system), handle_(handle), open_(open) {}
  ~Anchor() {
    system_.close_directory(handle_);
    open_.fetch_sub(1, std::memory_order_relaxed);
  }
  Anchor(const Anchor&) = delete;
  Anchor& operator=(const Anchor&) = delete;
  DirectoryHandle handle() const { return handle_; }

 private:
  System& system_;
  DirectoryHandle handle_;
  std::atomic<int>& open_;
};

/// A directory's identity: a second path to the same one is a bind mount.
using Identity = std::pair<uint64_t, uint64_t>;  // device, inode

struct Task {
  DirToken token;
  std::string path;  // the full path text: ids come from it, the system never sees it
  std::shared_ptr<Anchor> anchor;
  uint32_t below_anchor = 0;  // path.substr(below_anchor): the names from the anchor down
  Identity identity{};
};

/// A shared stack of directories still to list. Last in, first out keeps the stack as short as
/// the tree is deep instead of as wide as its widest level.
class Walk {
 public:
  Walk(System& system, WalkSink& sink, ProgressCounter& progress, const CancelCheck& cancelled, uint64_t root_device,
       unsigned workers, const std::string& root, const ScanScope& scope, Identity root_identity)
      : system_(system),
        sink_(sink),
        progress_(progress),
        cancelled_(cancelled),
        root_device_(root_device),
        root_(root),
        scope_(scope),
        root_identity_(root_identity),
        scratch_(workers) {}

  /// Lists the open directory of `dir`, leaving out what the exclusions match.
  bool list(const std::string& dir_path, const Identity& dir, DirectoryHandle handle, DirectoryEntries& listing) {
    const uint64_t device = dir.first;
    if (scope_.exclusions.empty()) return system_.list_directory(handle, device, listing, nullptr);
    const ExcludedHere excluded(scope_.exclusions, root_, dir_path);
    return system_.list_directory(handle, device, listing, &excluded);
  }

  bool should_stop() const { return progress_.failed() || (cancelled_ && cancelled_()); }

  /// Reports one listed directory, open as `handle`, and collects the subdirectories to enter
  /// next. Takes over `handle`: it is closed here or kept open for those subdirectories.
  void listed(unsigned worker, const Task& dir, DirectoryHandle handle, const DirectoryEntries& listing,
              std::vector<Task>& children) {
    std::vector<uint8_t>& entered = scratch_[worker].entered;
    std::vector<DirToken>& tokens = scratch_[worker].tokens;
    entered.assign(listing.entries.size(), 0);
    tokens.clear();
    for (size_t i = 0; i < listing.entries.size(); ++i) {
      const EntryAttributes& a = listing.entries[i].attributes;
      entered[i] = a.kind == EntryKind::Directory && (a.device == root_device_ || scope_.cross_file_systems);
    }
    sink_.listed(worker, dir.token, dir.path, listing, entered, tokens);

    std::shared_ptr<Anchor> anchor = dir.anchor;
    uint32_t below_anchor = dir.below_anchor;
    if (!tokens.empty() && (open_.load(std::memory_order_relaxed) < kOpenBudget || !anchor ||
                            dir.path.size() - below_anchor >= kMaxRelativeBytes)) {
      open_.fetch_add(1, std::memory_order_relaxed);
      anchor = std::make_shared<Anchor>(system_, handle, open_);
      below_anchor = static_cast<uint32_t>(join_path(dir.path, "").size());
    } else {
      system_.close_directory(handle);
    }
    size_t next = 0;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
      if (!entered[i]) continue;
      const EntryAttributes& a = listing.entries[i].attributes;
      Task child{tokens[next++], join_path(dir.path, listing.name(listing.entries[i])), anchor, below_anchor,
                 {a.device, a.inode}};
      if (strict_) {
        children.push_back(std::move(child));
      } else if (a.mount_root) {
        // A bind mount may show a folder met elsewhere (its own parent, even): it waits until
        // every other folder is known.
        std::lock_guard<std::mutex> lock(mutex_);
        deferred_.push_back(std::move(child));
      } else {
        children.push_back(std::move(child));
      }
    }
    progress_.add(listing.entries.size(), dir.path);
  }

  /// Walks the bind mounts put aside, one after the other in path order, each only when it is
  /// not one of its own parents (a bind mount of a parent) nor a folder another one walked;
  /// below them every folder is checked so. Nothing is kept of the first walk's folders: eight
  /// bytes a folder would cost more than all of disk usage, for mounts that are rare.
  void run_deferred() {
    if (deferred_.empty() || should_stop()) return;
    strict_ = true;
    seen_.insert(root_identity_);
    std::vector<Task> deferred = std::move(deferred_);
    std::sort(deferred.begin(), deferred.end(), [](const Task& a, const Task& b) { return a.path < b.path; });
    for (Task& t : deferred) {
      if (should_stop()) return;
      if (is_own_parent(t)) {
        seen_.insert(t.identity);
        sink_.repeated(0, t.token, t.path);
        continue;
      }
      std::vector<Task> one;
      one.push_back(std::move(t));
      run(std::move(one));
    }
  }

  /// Lists everything below `first` on every worker, the calling thread being worker 0.
  void run(std::vector<Task> first) {
    pending_ = std::move(first);
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < scratch_.size(); ++w) threads.emplace_back([this, w] { work(w); });
    work(0);
    for (std::thread& t : threads) t.join();
  }

 private:
  struct Scratch {
    DirectoryEntries listing;
    std::vector<uint8_t> entered;
    std::vector<DirToken> tokens;
    std::vector<Task> children;
    std::vector<std::string_view> names;
  };

  /// Opens the directory of `task` from its anchor, one name per level.
  DirectoryHandle open(const Task& task, std::vector<std::string_view>& names) {
    names.clear();
    std::string_view rest = std::string_view(task.path).substr(task.below_anchor);
    while (!rest.empty()) {
      size_t end = 0;
      while (end < rest.size() && !is_path_separator(rest[end])) ++end;
      names.push_back(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return system_.open_directory(task.anchor->handle(), names, false);
  }

  void work(unsigned worker) {
    Scratch& s = scratch_[worker];
    Task task;
    while (take(task)) {
      if (strict_ && !first_meeting(task.identity)) {
        sink_.repeated(worker, task.token, task.path);
        task.anchor.reset();
        give_back(s.children);
        continue;
      }
      DirectoryHandle handle = open(task, s.names);
      if (handle != kNoDirectory && list(task.path, task.identity, handle, s.listing)) {
        listed(worker, task, handle, s.listing, s.children);
      } else {
        if (handle != kNoDirectory) system_.close_directory(handle);
        sink_.unlisted(worker, task.token, task.path);
      }
      task.anchor.reset();  // a finished subtree closes what it no longer needs
      give_back(s.children);
    }
  }

  /// Whether the bind mount `t` shows one of the folders above it, up to the root: those the
  /// walk went through already.
  bool is_own_parent(const Task& t) {
    std::string_view path = t.path;
    const size_t root_length = root_.size();
    while (path.size() > root_length) {
      size_t end = path.size();
      while (end > root_length && !is_path_separator(path[end - 1])) --end;  // drop the last name
      while (end > root_length && is_path_separator(path[end - 1])) --end;   // and its separator
      path = path.substr(0, std::max(end, root_length));
      std::optional<EntryAttributes> a = system_.read_attributes(std::string(path));
      if (a && a->kind == EntryKind::Directory && Identity{a->device, a->inode} == t.identity) return true;
      if (path.size() == root_length) break;
    }
    return false;
  }

  /// True the first time a folder of this identity is met once bind mounts are walked.
  bool first_meeting(const Identity& identity) {
    std::lock_guard<std::mutex> lock(seen_mutex_);
    return seen_.insert(identity).second;
  }

  bool take(Task& task) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    wake_.wait(lock, [&] { return stopped_ || !pending_.empty() || busy_ == 0; });
    --waiting_;
    if (stopped_ || pending_.empty()) return false;
    task = std::move(pending_.back());
    pending_.pop_back();
    ++busy_;
    return true;
  }

  void give_back(std::vector<Task>& children) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (Task& c : children) pending_.push_back(std::move(c));
      if (should_stop()) stopped_ = true;
      --busy_;
      wake = waiting_ > 0 && (stopped_ || !children.empty() || busy_ == 0);
    }
    children.clear();
    if (wake) wake_.notify_all();
  }

  System& system_;
  WalkSink& sink_;
  ProgressCounter& progress_;
  const CancelCheck& cancelled_;
  const uint64_t root_device_;
  const std::string& root_;
  const ScanScope& scope_;
  const Identity root_identity_;
  std::vector<Scratch> scratch_;  // one per worker
  bool strict_ = false;           // set between runs only: every folder is checked against seen_
  std::mutex seen_mutex_;
  std::set<Identity> seen_;       // guarded by seen_mutex_
  std::atomic<int> open_{0};      // anchors open; before pending_, which holds anchors

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task> pending_;  // guarded by mutex_, as are the four below
  std::vector<Task> deferred_;  // bind mounts put aside
  unsigned busy_ = 0;
  unsigned waiting_ = 0;
  bool stopped_ = false;
};

}  // namespace

// A cold walk waits on the disk: more directories listed at once keep its queue full. On two
// cores and 1.4 million entries, with the caches dropped, 2, 4, 8 and 16 walkers took 0.65,
// 0.39, 0.31 and 0.25 of du's time, while a warm walk cost the same processor time with each
// (bench/cold_scan_bench.cc, bench/disk_scan_bench.cc). More cores than that get one each.
unsigned default_walk_workers() { return std::clamp(std::thread::hardware_concurrency(), 16u, 64u); }

WalkOutcome walk_tree(System& system, const std::string& root, WalkSink& sink, ProgressCounter& progress,
                      unsigned workers, const CancelCheck& cancelled, const ScanScope& scope) {
  std::optional<EntryAttributes> attributes = system.read_attributes(root);
  if (!attributes || attributes->kind != EntryKind::Directory) return WalkOutcome::RootUnreadable;
  const std::string_view root_name[] = {root};
  DirectoryHandle handle = system.open_directory(kNoDirectory, root_name, true);
  if (handle == kNoDirectory) return WalkOutcome::RootUnreadable;
  const Identity identity{attributes->device, attributes->inode};
  Walk walk(system, sink, progress, cancelled, attributes->device, std::max(workers, 1u), root, scope, identity);
  DirectoryEntries listing;
  if (!walk.list(root, identity, handle, listing)) {
    system.close_directory(handle);
    return WalkOutcome::RootUnreadable;
  }

  progress.add(1);
  std::vector<Task> first;
  walk.listed(0, Task{sink.root(*attributes), root, nullptr, 0, identity}, handle, listing, first);
  if (!walk.should_stop()) walk.run(std::move(first));
  walk.run_deferred();
  if (progress.failed()) return WalkOutcome::Stopped;
  if (cancelled && cancelled()) return WalkOutcome::Cancelled;
  return WalkOutcome::Done;
}

}  // namespace ovelle
