// The walk of a folder tree through the system seam: it emits entries and directory ends to a sink
// and knows nothing of what is built from them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/scan/exclusion_rules.h"
#include "core/scan/progress_counter.h"
#include "core/base/system.h"

namespace ovelle {

/// A directory as the sink knows it; chosen by the sink, handed back unchanged.
using DirToken = uint64_t;

/// Receives what a walk finds. The walk does not know what is done with it: one sink builds
/// the scan tree, another could stream a snapshot. Calls come from several threads at once;
/// `worker` (below the walk's worker count) tells them apart so that a sink can keep one part
/// per thread and join the parts at the end.
class WalkSink {
 public:
  virtual ~WalkSink() = default;

  /// The root, a directory (a link there already followed). Called once, before anything else.
  virtual DirToken root(const EntryAttributes& attributes) = 0;

  /// The directory `dir` at `path` was listed: `entries` are all its entries in listing order.
  /// `entered[i]` is set for the subdirectories the walk goes into; the others (on another
  /// device) stay empty. For each entered one, in order, the sink appends a token to
  /// `entered_tokens`: that directory is listed later under it.
  virtual void listed(unsigned worker, DirToken dir, const std::string& path, const DirectoryEntries& entries,
                      std::span<const uint8_t> entered, std::vector<DirToken>& entered_tokens) = 0;

  /// The directory `dir` at `path` below the root could not be listed (denied, vanished): it
  /// and everything below it are left out.
  virtual void unlisted(unsigned worker, DirToken dir, const std::string& path) = 0;

  /// The directory `dir` at `path` is one the walk has met already under another path (the same
  /// device and inode, reached again through a bind mount): it is not listed, so nothing below
  /// it is counted twice.
  virtual void repeated(unsigned worker, DirToken dir, const std::string& path) = 0;
};

enum class WalkOutcome {
  Done,
  RootUnreadable,  // missing, not a directory, or not listable
  Stopped,         // a progress event could not be delivered
  Cancelled,       // `cancelled` said so
};

/// What a scan walks, as the user chose it: the default walks everything on the root's file
/// system.
struct ScanScope {
  ExclusionRules exclusions;        // left out before their attributes are read, never walked
  bool cross_file_systems = false;  // also enter directories on other devices than the root's
};

/// Asked between directories, from every walking thread; true stops the walk.
using CancelCheck = std::function<bool()>;

/// The number of walking threads that suits this machine.
unsigned default_walk_workers();

/// Walks the tree at `root` with `workers` threads (the calling one included), each directory
/// listed once. Links below the root are counted and reported as entries but never followed;
/// a root that is a link to a directory is followed. Directories on another device than the
/// root are reported but not entered unless `scope` crosses file systems; what its exclusions
/// match is neither reported nor entered. A directory where a mount of the root's own device
/// begins (a bind mount) is entered after everything else, and only when it is not one of its
/// own parents nor a directory an earlier bind mount walked (then the sink is told it is
/// repeated); below it every directory is checked so. Every listed entry and the root add one to
/// `progress`.
/// A walk stopped by `cancelled` or by `progress` leaves the sink half filled.
WalkOutcome walk_tree(System& system, const std::string& root, WalkSink& sink, ProgressCounter& progress,
                      unsigned workers, const CancelCheck& cancelled = nullptr, const ScanScope& scope = {});

}  // namespace ovelle
