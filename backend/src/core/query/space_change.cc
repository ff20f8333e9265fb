// Where the space went between two trees of the same root, every change counted in one item.
#include "core/query/space_change.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "core/tree/path_id.h"

namespace ovelle {

namespace {

// Explains the size difference between two trees by pairing the folders they share, starting at
// the roots, and recording what differs directly inside each pair. A folder present in both trees
// is entered, not reported for its own size; one present in a single tree becomes one change with
// its whole size. The changes of a pair are then split into items, large ones alone and small ones
// summed for the folder. The caller counts the items, cuts them to the limit and only then forms
// paths, which the candidates hold just as indexes.
constexpr const char* kKindNames[] = {"grown", "shrunk", "new", "deleted"};

/// Where a change sits: in which folder both trees have, and which entry it is.
enum class Source : uint8_t { NowFile, NowDir, BeforeFile, BeforeDir, Folder };

// A change held without its path. The designated initializers below need these fields to stay in
// this order. A new entry leaves prev_size at 0, a deleted one leaves size at 0.
struct Candidate {
  uint64_t size = 0;
  uint64_t prev_size = 0;
  uint32_t pair = 0;   // the folder both trees have
  uint32_t index = 0;  // into the source's array; unused for a folder item
  // Stays 0 for an item that is the entry itself; only a folder item counts here, and then it is
  // at least 2.
  uint32_t merged = 0;
  Source source = Source::Folder;

  SpaceChangeKind kind = SpaceChangeKind::Grown;

  // Subtracts the smaller from the larger, since the unsigned difference would wrap for anything
  // that shrank.
  uint64_t magnitude() const { return size >= prev_size ? size - prev_size : prev_size - size; }
};

/// A folder both trees have; `parent` is the pair that holds it (-1 for the roots).
struct Pair {
  uint32_t now_dir;
  uint32_t before_dir;
  int64_t parent;
};

// A file or subfolder of one tree, in a form that can be sorted and merged against the other
// tree's.
struct Child {
  std::string_view name;
  bool is_dir;
  uint32_t index;
  // Files come before folders, then by name. As the type is compared first, a file replaced by a
  // folder of the same name never pairs with it: it gives one deletion and one new entry.
  bool operator<(const Child& o) const { return is_dir != o.is_dir ? is_dir < o.is_dir : name < o.name; }
};

void list_children(const ScanTree& t, const Dir& d, std::vector<Child>& out) {
  out.clear();
  for (uint32_t i = 0; i < d.num_files; ++i) out.push_back({t.name(t.files[d.first_file + i]), false, d.first_file + i});
  for (uint32_t i = 0; i < d.num_subdir; ++i) out.push_back({t.name(t.dirs[d.first_subdir + i]), true, d.first_subdir + i});
  std::sort(out.begin(), out.end());
}

class Comparison {
 public:
  Comparison(const ScanTree& now, const ScanTree& before) : now_(now), before_(before) {}

  void run() {
    pairs_.push_back({0, 0, -1});
    // Goes by index because compare_folder appends the shared subfolders to pairs_ while this loop
    // runs, which may move its storage. Parents are thus handled before their children.
    for (size_t p = 0; p < pairs_.size(); ++p) compare_folder(static_cast<uint32_t>(p));
  }

  std::vector<Candidate>& candidates() { return candidates_; }

  std::string folder_path(uint32_t pair) const {
    std::vector<std::string_view> names;
    // Collects names from the folder upwards and stops at the root pair, whose name is already
    // covered by root_path; the loop below joins them in reverse.
    for (int64_t p = pair; pairs_[p].parent >= 0; p = pairs_[p].parent) names.push_back(now_.name(now_.dirs[pairs_[p].now_dir]));
    std::string path = now_.root_path;
    for (size_t i = names.size(); i-- > 0;) path = join_path(path, names[i]);
    return path;
  }

  // The index belongs to the array named by the source, so deleted entries take their names from
  // the earlier tree. The folder part can come from the current tree, as paired folders have equal
  // names.
  std::string path_of(const Candidate& c) const {
    std::string folder = folder_path(c.pair);
    switch (c.source) {
      case Source::NowFile: return join_path(folder, now_.name(now_.files[c.index]));
      case Source::NowDir: return join_path(folder, now_.name(now_.dirs[c.index]));
      case Source::BeforeFile: return join_path(folder, before_.name(before_.files[c.index]));
      case Source::BeforeDir: return join_path(folder, before_.name(before_.dirs[c.index]));
      case Source::Folder: break;
    }
    return folder;
  }

 private:
  void compare_folder(uint32_t pair) {
    changes_.clear();
    if (!same_children_in_order(pair)) merge_by_name(pair);
    split_into_items(pair);
  }

  /// Most folders did not change, and a snapshot keeps the scan's order: their children then
  /// match one by one, with no sorting. False, with nothing done, when the names differ.
  bool same_children_in_order(uint32_t pair) {
    const Dir& n = now_.dirs[pairs_[pair].now_dir];
    const Dir& o = before_.dirs[pairs_[pair].before_dir];
    if (n.num_files != o.num_files || n.num_subdir != o.num_subdir) return false;
    // All names are checked before anything is recorded: a mismatch found halfway would otherwise
    // leave changes and pairs that merge_by_name then adds again.
    for (uint32_t i = 0; i < n.num_files; ++i)
      if (now_.name(now_.files[n.first_file + i]) != before_.name(before_.files[o.first_file + i])) return false;
    for (uint32_t i = 0; i < n.num_subdir; ++i)
      if (now_.name(now_.dirs[n.first_subdir + i]) != before_.name(before_.dirs[o.first_subdir + i])) return false;
    for (uint32_t i = 0; i < n.num_files; ++i) compare_files(pair, n.first_file + i, o.first_file + i);
    for (uint32_t i = 0; i < n.num_subdir; ++i) pairs_.push_back({n.first_subdir + i, o.first_subdir + i, pair});
    return true;
  }

  void compare_files(uint32_t pair, uint32_t now_file, uint32_t before_file) {
    // Equal sizes count as no change, whatever else about the file may differ.
    if (now_.files[now_file].size == before_.files[before_file].size) return;
    Candidate c{.size = now_.files[now_file].size, .prev_size = before_.files[before_file].size, .pair = pair,
                .index = now_file, .source = Source::NowFile};
    c.kind = c.size > c.prev_size ? SpaceChangeKind::Grown : SpaceChangeKind::Shrunk;
    changes_.push_back(c);
  }

  void merge_by_name(uint32_t pair) {
    list_children(now_, now_.dirs[pairs_[pair].now_dir], now_children_);
    list_children(before_, before_.dirs[pairs_[pair].before_dir], before_children_);
    size_t a = 0, b = 0;
    while (a < now_children_.size() || b < before_children_.size()) {
      // An exhausted list counts as greater than anything left in the other. With now {a, c} and
      // before {a, b}, a pairs up, b is deleted, then c is new. When neither side comes first, the
      // two are the same entry.
      bool take_now = b == before_children_.size() || (a < now_children_.size() && now_children_[a] < before_children_[b]);
      bool take_before = a == now_children_.size() || (b < before_children_.size() && before_children_[b] < now_children_[a]);
      if (take_now) {
        add_new(pair, now_children_[a++]);
      } else if (take_before) {
        add_deleted(pair, before_children_[b++]);
      } else {
        const Child& n = now_children_[a++];
        const Child& o = before_children_[b++];
        if (n.is_dir)
          pairs_.push_back({n.index, o.index, pair});
        else
          compare_files(pair, n.index, o.index);
      }
    }
  }

  void add_new(uint32_t pair, const Child& n) {
    uint64_t size = n.is_dir ? now_.dirs[n.index].size : now_.files[n.index].size;
    // An empty entry moved no space; kept, it would only raise the merged count of the folder
    // item.
    if (size == 0) return;
    changes_.push_back({.size = size, .pair = pair, .index = n.index,
                        .source = n.is_dir ? Source::NowDir : Source::NowFile, .kind = SpaceChangeKind::New});
  }

  void add_deleted(uint32_t pair, const Child& o) {
    uint64_t size = o.is_dir ? before_.dirs[o.index].size : before_.files[o.index].size;
    if (size == 0) return;
    changes_.push_back({.prev_size = size, .pair = pair, .index = o.index,
                        .source = o.is_dir ? Source::BeforeDir : Source::BeforeFile,
                        .kind = SpaceChangeKind::Deleted});
  }

  /// A change of more than a quarter of the folder's churn stands alone (so at most three do);
  /// two or more smaller ones become one item for the folder, so a cache of thousands of small
  /// files is one line.
  void split_into_items(uint32_t pair) {
    if (changes_.empty()) return;
    // 128 bits, as neither the sum of many 64-bit magnitudes nor four times one of them need fit
    // in 64.
    unsigned __int128 churn = 0;
    for (const Candidate& c : changes_) churn += c.magnitude();
    Candidate folder{.pair = pair, .source = Source::Folder};
    const Candidate* single_leftover = nullptr;
    for (const Candidate& c : changes_) {
      // With magnitudes 60, 20, 10 and 10 the churn is 100: 240 exceeds it, so 60 stands alone,
      // while 80, 40 and 40 do not and merge into one item of 3. Four equal changes all merge,
      // since exactly a quarter is not enough.
      if (static_cast<unsigned __int128>(c.magnitude()) * 4 > churn) {
        candidates_.push_back(c);
        continue;
      }
      // The folder item's sizes add up the merged entries only, not the whole folder.
      folder.size += c.size;
      folder.prev_size += c.prev_size;
      ++folder.merged;
      single_leftover = &c;
    }
    // A lone small change keeps its own name and kind instead of hiding behind its folder.
    if (folder.merged == 1) {
      candidates_.push_back(*single_leftover);
    } else if (folder.merged > 1 && folder.size != folder.prev_size) {
      // Growth and shrinkage offset each other here, so the kind follows the net result; leftovers
      // that balance exactly yield no item.
      folder.kind = folder.size > folder.prev_size ? SpaceChangeKind::Grown : SpaceChangeKind::Shrunk;
      candidates_.push_back(folder);
    }
  }

  const ScanTree& now_;
  const ScanTree& before_;
  std::vector<Pair> pairs_;
  std::vector<Candidate> candidates_;
  std::vector<Candidate> changes_;  // of the folder at hand
  std::vector<Child> now_children_, before_children_;
};

}  // namespace

SpaceReport compare_space(const ScanTree& now, const ScanTree& before, size_t limit) {
  SpaceReport report;
  report.root = now.root_path;
  report.size = now.empty() ? 0 : now.root().size;
  report.prev_size = before.empty() ? 0 : before.root().size;
  // The comparison starts from directory 0 of both trees, so both must have a root. The totals are
  // already filled in, with 0 for an empty tree.
  if (now.empty() || before.empty()) return report;

  Comparison cmp(now, before);
  cmp.run();
  std::vector<Candidate>& all = cmp.candidates();
  report.total_items = all.size();
  // Counted before the cut, so a limit of 0 still answers the totals. The kind's value is the
  // index, which ties the enum's order to kKindNames and to the counts array.
  for (const Candidate& c : all) ++report.counts[static_cast<size_t>(c.kind)];
  if (all.empty() || limit == 0) return report;

  // Largest first; only the entries that can make the cut (ties at the cut included) get a path,
  // since forming a path walks up the folders.
  const size_t cut = std::min(limit, all.size());
  // Puts the cut-th largest in its place without a full sort; cut is at least 1 here. For
  // magnitudes 9, 5, 5, 3 and a limit of 2, the smallest is 5, three paths are formed, and the
  // path order decides which 5 stays.
  std::nth_element(all.begin(), all.begin() + (cut - 1), all.end(),
                   [](const Candidate& a, const Candidate& b) { return a.magnitude() > b.magnitude(); });
  const uint64_t smallest = all[cut - 1].magnitude();
  // Holds pointers into the candidates, which must not be reordered or resized from here on.
  std::vector<std::pair<const Candidate*, std::string>> chosen;
  for (const Candidate& c : all)
    if (c.magnitude() >= smallest) chosen.emplace_back(&c, cmp.path_of(c));
  std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) {
    if (a.first->magnitude() != b.first->magnitude()) return a.first->magnitude() > b.first->magnitude();
    return a.second < b.second;
  });
  chosen.resize(cut);
  for (auto& [c, path] : chosen) {
    report.items.push_back({.path = std::move(path),
                            .is_dir = c->source != Source::NowFile && c->source != Source::BeforeFile,
                            .kind = c->kind,
                            .size = c->size,
                            .prev_size = c->prev_size,
                            .merged = c->merged});
  }
  return report;
}

std::string_view space_change_kind_name(SpaceChangeKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

void write_json(JsonWriter& w, const SpaceReport& r) {
  w.begin_object();
  w.key("root").string(r.root);
  w.key("size").u64(r.size);
  w.key("prev_size").u64(r.prev_size);
  w.key("items").begin_array();
  for (const SpaceItem& item : r.items) {
    w.begin_object();
    w.key("path").string(item.path);
    w.key("is_dir").boolean(item.is_dir);
    w.key("kind").string(space_change_kind_name(item.kind));
    w.key("size").u64(item.size);
    w.key("prev_size").u64(item.prev_size);
    // Signed, unlike the sizes beside it: negative for what shrank or was deleted.
    w.key("change").i64(item.change());
    w.key("merged").u64(item.merged);
    w.end_object();
  }
  w.end_array();
  w.key("total_items").u64(r.total_items);
  w.key("counts").begin_object();
  for (size_t k = 0; k < r.counts.size(); ++k) w.key(kKindNames[k]).u64(r.counts[k]);
  w.end_object();
  w.end_object();
}

}  // namespace ovelle
