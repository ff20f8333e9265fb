// One page of a folder's listing in any order the entry table sorts by, the order kept between
// pages.
#include "core/query/listing_page.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/tree/path_id.h"
#include "core/wire/compact_listing.h"

namespace ovelle {

namespace {

// Sorts a folder's children and cuts pages from that order without moving the records. An order is
// a list of places, subfolders numbered from 0 and files after them; the two groups are sorted
// apart, so folders precede files. PagedListingCache holds either a built listing or a reference
// to a tree folder, with a few orders already made for it: keep comes first, then order, and the
// places it returns go to cut_page or cut_tree_page with the same source. The tree variant sorts
// on the nodes and builds views just for the rows of the page.
constexpr std::array<std::pair<std::string_view, PageSort>, 8> kSorts = {{
    {"name", PageSort::Name},
    {"size", PageSort::Size},
    {"change", PageSort::Change},
    {"previous", PageSort::Previous},
    {"files", PageSort::Files},
    {"folders", PageSort::Folders},
    {"modified", PageSort::Modified},
    {"created", PageSort::Created},
}};

// ASCII letters alone are lowered, so the bytes of multi-byte UTF-8 characters pass through
// unchanged and no locale plays a part.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Letter case aside first, so that "b" does not come after every capital; bytes decide ties.
bool name_before(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = folded(a[i]), y = folded(b[i]);
    // Plain char may be signed; without the casts, bytes from 0x80 up could sort ahead of ASCII
    // letters.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // Reached when one folded name is a prefix of the other: "ab" comes before "ABC".
  if (a.size() != b.size()) return a.size() < b.size();
  // The names now differ by case at most: "README" precedes "readme" because 'R' is 82 and 'r' is
  // 114. Only identical names tie.
  return a < b;
}

// Subtracts the smaller from the larger, since the unsigned difference 3 - 5 would wrap to a huge
// number.
uint64_t distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// One number per record for every sort but the name's; times are shifted to sort as unsigned.
uint64_t time_key(FileTime t) { return static_cast<uint64_t>(t) ^ (uint64_t{1} << 63); }

uint64_t key_of(const DirView& v, PageSort sort) {
  switch (sort) {
    case PageSort::Size: return v.size;
    // Growth and shrinkage rank together by how much changed; without a comparison nothing did.
    case PageSort::Change: return v.diff ? distance(v.size, v.diff->previous_size) : 0;
    // With no comparison every key is 0, so the stable sort leaves the listing's own order
    // standing.
    case PageSort::Previous: return v.diff ? v.diff->previous_size : 0;
    case PageSort::Files: return v.num_files;
    case PageSort::Folders: return v.num_subdir;
    case PageSort::Modified: return time_key(v.modified);
    case PageSort::Created: return time_key(v.created);
    case PageSort::Name: break;
  }
  return 0;
}

uint64_t key_of(const FileView& v, PageSort sort) {
  switch (sort) {
    case PageSort::Size: return v.size;
    case PageSort::Change: return v.diff ? distance(v.size, v.diff->previous_size) : 0;
    case PageSort::Previous: return v.diff ? v.diff->previous_size : 0;
    case PageSort::Modified: return time_key(v.modified);
    case PageSort::Created: return time_key(v.created);
    // A file has no children to count, so files tie at 0 and keep their order when the folders are
    // sorted by these columns.
    case PageSort::Files:
    case PageSort::Folders:
    case PageSort::Name: break;
  }
  return 0;
}

/// Sorts `places` (first.. of `views`) stably by `sort`.
template <typename View>
void sort_places(const std::vector<View>& views, uint32_t first, PageSort sort, bool descending,
                 std::vector<uint32_t>& places) {
  // `first` is both where this group starts in `places` and the place of its first record. With 3
  // folders the files are sorted with first = 3, and place 4 reads views[1].
  const auto begin = places.begin() + first;
  const auto end = begin + static_cast<std::ptrdiff_t>(views.size());
  if (sort == PageSort::Name) {
    std::stable_sort(begin, end, [&](uint32_t a, uint32_t b) {
      const std::string_view x = views[a - first].name, y = views[b - first].name;
      // Descending swaps the arguments instead of reversing the result, so ties keep the listing's
      // order in both directions.
      return descending ? name_before(y, x) : name_before(x, y);
    });
    return;
  }
  // Each key is computed once, not at every comparison. Keys stay indexed by record while the sort
  // moves the places alone.
  std::vector<uint64_t> keys(views.size());
  for (size_t i = 0; i < views.size(); ++i) keys[i] = key_of(views[i], sort);
  std::stable_sort(begin, end, [&](uint32_t a, uint32_t b) {
    const uint64_t x = keys[a - first], y = keys[b - first];
    return descending ? y < x : x < y;
  });
}

/// Keys of a folder's children read from the tree: folders 0..n-1, then files.
struct TreeChildren {
  // Refers into the tree's own arrays and copies nothing, so the tree must outlive this object.
  const ScanTree& tree;
  const Dir* dirs;
  const FileNode* files;
  // The border between the groups: with 3 folders, place 5 is files[2].
  uint32_t folders;
  uint32_t count;
  SizeBasis basis;

  TreeChildren(const ScanTree& t, const Dir& d, SizeBasis b)
      : tree(t), dirs(t.subdirs_begin(d)), files(t.files_begin(d)), folders(d.num_subdir), count(d.num_subdir + d.num_files), basis(b) {}

  uint64_t size(uint32_t place) const {
    return place < folders ? tree.size_of(dirs[place], basis) : tree.size_of(files[place - folders], basis);
  }
  std::string_view name(uint32_t place) const {
    return place < folders ? tree.name(dirs[place]) : tree.name(files[place - folders]);
  }
  uint64_t key(uint32_t place, PageSort sort) const {
    const bool dir = place < folders;
    switch (sort) {
      case PageSort::Size: return size(place);
      case PageSort::Files: return dir ? dirs[place].num_files : 0;
      case PageSort::Folders: return dir ? dirs[place].num_subdir : 0;
      case PageSort::Modified: return time_key(dir ? dirs[place].modified : files[place - folders].modified);
      case PageSort::Created: return time_key(dir ? dirs[place].created : files[place - folders].created);
      // Without a comparison nothing changed and nothing was before.
      case PageSort::Change:
      case PageSort::Previous:
      case PageSort::Name: break;
    }
    return 0;
  }
};

}  // namespace

// Gives the places page_order would give for an uncompared listing of the folder, but reads sizes,
// names and times from the nodes, so no view or path is formed for children outside the page.
std::vector<uint32_t> tree_page_order(const ScanTree& tree, const Dir& dir, SizeBasis basis, PageSort sort,
                                      bool descending) {
  const TreeChildren children(tree, dir, basis);
  std::vector<uint32_t> places(children.count);
  for (uint32_t i = 0; i < children.count; ++i) places[i] = i;
  const auto files_begin = places.begin() + children.folders;
  // The listing's own order first (largest first, then as the tree holds them), as list_children
  // makes it; every other order breaks its ties by it.
  std::vector<uint64_t> keys(children.count);
  for (uint32_t i = 0; i < children.count; ++i) keys[i] = children.size(i);
  auto larger = [&](uint32_t a, uint32_t b) { return keys[a] > keys[b]; };
  // The groups are sorted separately to keep folders ahead of files. Stability matters: equal
  // sizes stay as the tree holds them.
  std::stable_sort(places.begin(), files_begin, larger);
  std::stable_sort(files_begin, places.end(), larger);
  if (sort == PageSort::Size && descending) return places;
  // The key would be 0 for every child, so a further sort could not move anything.
  if (sort == PageSort::Change || sort == PageSort::Previous) return places;
  if (sort == PageSort::Name) {
    auto before = [&](uint32_t a, uint32_t b) {
      return descending ? name_before(children.name(b), children.name(a)) : name_before(children.name(a), children.name(b));
    };
    std::stable_sort(places.begin(), files_begin, before);
    std::stable_sort(files_begin, places.end(), before);
    return places;
  }
  // For ascending size the keys already hold the sizes. Otherwise they are overwritten here, after
  // which `larger` no longer compares sizes.
  if (sort != PageSort::Size)
    for (uint32_t i = 0; i < children.count; ++i) keys[i] = children.key(i, sort);
  auto before = [&](uint32_t a, uint32_t b) { return descending ? keys[b] < keys[a] : keys[a] < keys[b]; };
  std::stable_sort(places.begin(), files_begin, before);
  std::stable_sort(files_begin, places.end(), before);
  return places;
}

// The match is exact, case included; an unknown name gives nullopt, leaving the caller to choose
// the response.
std::optional<PageSort> page_sort_named(std::string_view name) {
  for (const auto& [text, sort] : kSorts)
    if (text == name) return sort;
  return std::nullopt;
}

// Built from the same table that page_sort_named searches, so the names offered and the names
// accepted cannot drift apart.
std::string page_sort_names() {
  std::string out;
  for (const auto& [text, sort] : kSorts) {
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

// A record without a comparison counts as changed, so filtering an uncompared listing keeps all of
// it.
bool is_changed_record(const DirView& v) {
  if (!v.diff) return true;
  const DirDiff& d = *v.diff;
  if (d.new_dir_flag || d.deleted_dir_flag || v.size != d.previous_size) return true;
  // A folder of unchanged size still counts when its direct children differ in number, for example
  // 4 files against 3 before.
  return v.num_subdir != d.prev_num_subdir || v.num_files != d.prev_num_files;
}

// A changed modification time alone does not count; what decides is a new or deleted flag or a
// different size.
bool is_changed_record(const FileView& v) {
  if (!v.diff) return true;
  const FileDiff& d = *v.diff;
  return d.new_file_flag || d.deleted_file_flag || v.size != d.previous_size;
}

// Filters without renumbering: the kept places still index the full listing. Order {2, 0, 1} with
// record 0 unchanged becomes {2, 1}.
std::vector<uint32_t> changed_places(const DirListing& l, const std::vector<uint32_t>& order) {
  const size_t folders = l.subdirviews.size();
  std::vector<uint32_t> kept;
  for (uint32_t place : order)
    if (place < folders ? is_changed_record(l.subdirviews[place]) : is_changed_record(l.files[place - folders]))
      kept.push_back(place);
  return kept;
}

// Relies on the listing arriving largest first, since the places start as 0..n-1 and ties fall
// back to that sequence.
std::vector<uint32_t> page_order(const DirListing& l, PageSort sort, bool descending) {
  const uint32_t folders = static_cast<uint32_t>(l.subdirviews.size());
  std::vector<uint32_t> places(l.subdirviews.size() + l.files.size());
  for (size_t i = 0; i < places.size(); ++i) places[i] = static_cast<uint32_t>(i);
  // The listing is largest first already: nothing to do for the table's first order.
  if (sort == PageSort::Size && descending) return places;
  sort_places(l.subdirviews, 0, sort, descending, places);
  sort_places(l.files, folders, sort, descending, places);
  return places;
}

// The held orders index the previous folder's records, so they must go with it. Resetting folder_
// is what makes order() read the listing.
void PagedListingCache::keep(PagedListingKey key, DirListing listing) {
  key_ = std::move(key);
  listing_ = std::move(listing);
  folder_.reset();
  orders_.clear();
}

// Setting folder_ switches order() to the tree; the old listing is emptied so that its records are
// not kept beside it.
void PagedListingCache::keep(PagedListingKey key, TreeFolder folder) {
  key_ = std::move(key);
  listing_ = DirListing();
  folder_ = std::move(folder);
  orders_.clear();
}

// The pointer leads into orders_ and is good only until the next hold, keep or clear.
const std::vector<uint32_t>* PagedListingCache::held(PageSort sort, bool descending, bool changed_only) const {
  for (const HeldOrder& order : orders_)
    if (order.sort == sort && order.descending == descending && order.changed_only == changed_only) return &order.places;
  return nullptr;
}

const std::vector<uint32_t>& PagedListingCache::hold(HeldOrder order) {
  // A few orders are kept: a header clicked back and forth must not sort a million records again.
  constexpr size_t kOrdersKept = 4;
  // Drops the order held longest, not the one used least recently: A B C D becomes B C D E even if
  // A was just asked for. Erasing shifts the others, so references returned earlier no longer
  // point at the same order.
  if (orders_.size() == kOrdersKept) orders_.erase(orders_.begin());
  orders_.push_back(std::move(order));
  return orders_.back().places;
}

const std::vector<uint32_t>& PagedListingCache::order(const ScanTree& tree, PageSort sort, bool descending,
                                                      bool changed_only) {
  // A tree folder carries no comparison and would keep every record anyway; dropping the flag lets
  // both requests share one held order.
  changed_only = changed_only && !folder_;
  if (const std::vector<uint32_t>* places = held(sort, descending, changed_only)) return *places;
  if (changed_only) {
    // Taken before the next order is held: holding may let the whole one go.
    std::vector<uint32_t> kept = changed_places(listing_, order(tree, sort, descending, false));
    // The inner call passes false and so recurses once at most. A first request for changed
    // records may therefore fill two slots, the whole order and the filtered one.
    return hold(HeldOrder{sort, descending, true, std::move(kept)});
  }
  // folder_->dir is an index, so `tree` must be the tree the folder was kept for.
  std::vector<uint32_t> places = folder_ ? tree_page_order(tree, tree.dirs[folder_->dir], folder_->basis, sort, descending)
                                         : page_order(listing_, sort, descending);
  return hold(HeldOrder{sort, descending, false, std::move(places)});
}

void PagedListingCache::clear() {
  key_.reset();
  listing_ = DirListing();
  folder_.reset();
  orders_.clear();
}

ListingPage cut_page(const DirListing& l, const std::vector<uint32_t>& order, uint64_t offset, uint64_t limit,
                     const std::optional<std::string>& find) {
  const size_t folders = l.subdirviews.size();
  ListingPage page;
  // Counted over the order: it may hold the changed records alone.
  for (uint32_t place : order) {
    if (place < folders) {
      ++page.folders;
      page.size += l.subdirviews[place].size;
    } else {
      ++page.files;
      page.size += l.files[place - folders].size;
    }
  }
  page.offset = offset;
  const uint64_t total = order.size();
  // Written so that offset + limit cannot wrap for a huge limit. With 10 records, offset 8 and
  // limit 5 give end 10; offset 12 gives end 12 and an empty page.
  const uint64_t end = offset >= total ? offset : offset + std::min(limit, total - offset);
  for (uint64_t at = offset; at < end; ++at) {
    const uint32_t place = order[at];
    // Rows are split by kind yet keep their sequence, because folders precede files in the order.
    if (place < folders) page.rows.subdirviews.push_back(l.subdirviews[place]);
    else page.rows.files.push_back(l.files[place - folders]);
  }
  page.rows.basis = l.basis;
  if (find) {
    page.find_asked = true;
    // Searches the whole order, not just this page, and stops at the first match. `found` is the
    // position in the order, from which a caller can work out the page; it stays empty when the
    // name is absent.
    for (uint64_t at = 0; at < total && !page.found; ++at) {
      const uint32_t place = order[at];
      const std::string& name = place < folders ? l.subdirviews[place].name : l.files[place - folders].name;
      if (name == *find) page.found = at;
    }
  }
  return page;
}

ListingPage cut_tree_page(const ScanTree& tree, const TreeFolder& folder, const std::vector<uint32_t>& order,
                          uint64_t offset, uint64_t limit, const std::optional<std::string>& find) {
  const Dir& dir = tree.dirs[folder.dir];
  const TreeChildren children(tree, dir, folder.basis);
  ListingPage page;
  page.folders = children.folders;
  page.files = children.count - children.folders;
  // The totals cover the whole folder, whichever page is cut, so every call sums all the children.
  for (uint32_t i = 0; i < children.count; ++i) page.size += children.size(i);
  page.offset = offset;
  const uint64_t total = order.size();
  const uint64_t end = offset >= total ? offset : offset + std::min(limit, total - offset);
  for (uint64_t at = offset; at < end; ++at) {
    const uint32_t place = order[at];
    if (place < children.folders) {
      const Dir& d = children.dirs[place];
      // Paths are joined here, for the page's rows alone.
      page.rows.subdirviews.push_back(to_dir_view(tree, d, join_path(folder.path, tree.name(d)), folder.basis, folder.mounts));
    } else {
      page.rows.files.push_back(to_file_view(tree, children.files[place - children.folders], folder.path, folder.basis));
    }
  }
  if (find) {
    page.find_asked = true;
    for (uint64_t at = 0; at < total && !page.found; ++at)
      if (children.name(order[at]) == *find) page.found = at;
  }
  return page;
}

void write_page_json(JsonWriter& w, const ListingPage& page) {
  w.begin_object();
  w.key("folders").u64(page.folders);
  w.key("files").u64(page.files);
  w.key("size").u64(page.size);
  w.key("offset").u64(page.offset);
  // Three outcomes stay distinct: no "found" key when nothing was asked, null when the name is
  // absent, and otherwise its position, which may be 0.
  if (page.find_asked) {
    w.key("found");
    if (page.found) w.u64(*page.found);
    else w.null();
  }
  w.key("rows");
  write_compact_json(w, page.rows);
  w.end_object();
}

}  // namespace ovelle
