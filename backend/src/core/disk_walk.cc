/*
 * Lists a directory tree on several threads and reports each directory to a sink. walk_tree lists
 * the root itself and turns its subdirectories into the first tasks; the workers then take tasks
 * from a shared stack, list them outside the lock and give the subdirectories they find back to
 * it. The walk ends when the stack is empty and no worker is busy, or early when progress fails or
 * a cancel is seen.
 */
#include "core/disk_walk.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/path_id.h"

namespace ovelle {

namespace {

struct Task {
  DirToken token;
  std::string path;
};

/// A shared stack of directories still to list. Last in, first out keeps the stack as short as
/// the tree is deep instead of as wide as its widest level.
class Walk {
 public:
  Walk(System& system, WalkSink& sink, ProgressCounter& progress, const CancelCheck& cancelled, uint64_t root_device,
       unsigned workers)
      : system_(system),
        sink_(sink),
        progress_(progress),
        cancelled_(cancelled),
        root_device_(root_device),
        scratch_(workers) {}

  bool should_stop() const { return progress_.failed() || (cancelled_ && cancelled_()); }

  /// Reports one listed directory and collects the subdirectories to enter next.
  void listed(unsigned worker, const Task& dir, const DirectoryEntries& listing, std::vector<Task>& children) {
    // Each worker has its own scratch, so these buffers are reused from one directory to the next
    // without a lock.
    std::vector<uint8_t>& entered = scratch_[worker].entered;
    std::vector<DirToken>& tokens = scratch_[worker].tokens;
    entered.assign(listing.entries.size(), 0);
    tokens.clear();
    for (size_t i = 0; i < listing.entries.size(); ++i) {
      const EntryAttributes& a = listing.entries[i].attributes;
      // A directory on another device than the root's, such as a mounted file system, is reported
      // but not entered.
      entered[i] = a.kind == EntryKind::Directory && a.device == root_device_;
    }
    // The sink has to add one token for each entered entry, in entry order: with `entered` 0, 1,
    // 0, 1 the loop below gives tokens[0] to entry 1 and tokens[1] to entry 3.
    sink_.listed(worker, dir.token, dir.path, listing, entered, tokens);
    size_t next = 0;
    for (size_t i = 0; i < listing.entries.size(); ++i)
      if (entered[i]) children.push_back({tokens[next++], join_path(dir.path, listing.name(listing.entries[i]))});
    progress_.add(listing.entries.size());
  }

  /// Lists everything below `first` on every worker, the calling thread being worker 0.
  void run(std::vector<Task> first) {
    // Set without the lock, which is fine only because no thread has started yet.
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
  };

  void work(unsigned worker) {
    Scratch& s = scratch_[worker];
    Task task;
    while (take(task)) {
      if (system_.list_directory(task.path, false, s.listing))
        listed(worker, task, s.listing, s.children);
      else
        sink_.unlisted(worker, task.token);
      // Called after a failed listing too, with no children: otherwise busy_ would never fall to 0
      // and the waiting workers would not end.
      give_back(s.children);
    }
  }

  bool take(Task& task) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    // An empty stack alone is not the end, since a busy worker may still give back subdirectories.
    wake_.wait(lock, [&] { return stopped_ || !pending_.empty() || busy_ == 0; });
    --waiting_;
    if (stopped_ || pending_.empty()) return false;
    task = std::move(pending_.back());
    pending_.pop_back();
    // Raised under the same lock as the pop, so no other worker can see an empty stack and nobody
    // busy while this task is open.
    ++busy_;
    return true;
  }

  void give_back(std::vector<Task>& children) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The children go in before busy_ falls, both under one lock, or a waiting worker could take
      // the walk for finished.
      for (Task& c : children) pending_.push_back(std::move(c));
      if (should_stop()) stopped_ = true;
      --busy_;
      // Waiting workers are woken only when there is something to take or a reason to leave.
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
  std::vector<Scratch> scratch_;  // one per worker

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task> pending_;  // guarded by mutex_, as are the three below
  unsigned busy_ = 0;
  unsigned waiting_ = 0;
  bool stopped_ = false;
};

}  // namespace

// hardware_concurrency may answer 0 when the number is unknown, which becomes 1; 32 becomes 8.
unsigned default_walk_workers() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

WalkOutcome walk_tree(System& system, const std::string& root, WalkSink& sink, ProgressCounter& progress,
                      unsigned workers, const CancelCheck& cancelled) {
  std::optional<EntryAttributes> attributes = system.read_attributes(root);
  if (!attributes || attributes->kind != EntryKind::Directory) return WalkOutcome::RootUnreadable;
  DirectoryEntries listing;
  if (!system.list_directory(root, true, listing)) return WalkOutcome::RootUnreadable;

  Walk walk(system, sink, progress, cancelled, attributes->device, std::max(workers, 1u));
  // Counts the root itself, which is not among the entries of its own listing.
  progress.add(1);
  std::vector<Task> first;
  walk.listed(0, Task{sink.root(*attributes), root}, listing, first);
  if (!walk.should_stop()) walk.run(std::move(first));
  // A failed progress event takes precedence over a cancel when both happened.
  if (progress.failed()) return WalkOutcome::Stopped;
  if (cancelled && cancelled()) return WalkOutcome::Cancelled;
  return WalkOutcome::Done;
}

}  // namespace ovelle
