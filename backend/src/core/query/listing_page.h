// One page of a folder's listing in any order the entry table sorts by, the order kept between
// pages: a folder of a million files is scrolled a page at a time instead of sent whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_writer.h"
#include "core/tree/scan_tree.h"
#include "core/wire/wire_records.h"

namespace ovelle {

/// What a page is sorted by: the table's sortable columns and a few more.
enum class PageSort : uint8_t { Name, Size, Change, Previous, Files, Folders, Modified, Created };

/// The sort named `name` on the wire ("name", "size", ...); nothing for any other text.
std::optional<PageSort> page_sort_named(std::string_view name);
/// Every sort name, for an error that lists them.
std::string page_sort_names();

/// Places of `l`'s records (its folders 0..n-1, then its files) in the table's order: folders
/// before files, each by `sort`, ascending or descending. Equal keys keep the listing's own order
/// (largest first, then as the tree holds them) in either direction, as the page's stable sort
/// did. Names compare with ASCII letter case set aside, then byte for byte.
std::vector<uint32_t> page_order(const DirListing& l, PageSort sort, bool descending);

/// page_order for the children of `dir` in `tree` without comparison, worked out from the tree
/// itself: the same order as page_order of list_children's listing, with no view made.
std::vector<uint32_t> tree_page_order(const ScanTree& tree, const Dir& dir, SizeBasis basis, PageSort sort,
                                      bool descending);

/// Whether a compared record differs from the earlier snapshot, as the page's "Changed only"
/// filter tells: new, deleted, another size, or a folder with other counts of its own folders or
/// files (its size can stay while files come and go). A record without a comparison counts as
/// changed; a folder whose size and counts stayed is unchanged whatever moved inside it.
bool is_changed_record(const DirView& v);
bool is_changed_record(const FileView& v);
/// `order` (places of `l`'s records) without the records is_changed_record leaves out.
std::vector<uint32_t> changed_places(const DirListing& l, const std::vector<uint32_t>& order);

/// What identifies a listing that may be answered from memory: the tree it was made from, the
/// folder, and what the records were compared with and in which size.
struct PagedListingKey {
  uint64_t tree_generation = 0;
  std::vector<std::string> path;
  bool compared = false;
  std::string stem;
  uintmax_t snapshot_size = 0;  // the compared file's state: a file written again is read again
  std::filesystem::file_time_type snapshot_written;
  std::optional<SizeBasis> usage;
  bool mounts = false;
  bool operator==(const PagedListingKey&) const = default;
};

/// A folder of the tree listed without comparison: its views are made a page at a time.
struct TreeFolder {
  uint32_t dir = 0;  // index in ScanTree::dirs
  std::string path;  // as ids are formed
  SizeBasis basis = SizeBasis::Apparent;
  bool mounts = false;
};

/// The last folder listed by pages, with each order asked of it so far. One folder is kept: the
/// table scrolls one large folder at a time. A compared folder is held as its listing; a plain
/// one as the folder of the tree, which holds its records already.
class PagedListingCache {
 public:
  /// True when `key` is the folder held.
  bool holds(const PagedListingKey& key) const { return key_ && *key_ == key; }
  void keep(PagedListingKey key, DirListing listing);
  void keep(PagedListingKey key, TreeFolder folder);
  /// The held listing of a compared folder, or null.
  const DirListing* listing() const { return folder_ ? nullptr : &listing_; }
  /// The held folder of a plain one, or null.
  const TreeFolder* folder() const { return folder_ ? &*folder_ : nullptr; }
  /// The order of what is held, worked out on first use; `tree` is the tree of a plain folder.
  /// With `changed_only`, the places of a compared folder's changed records alone (made from the
  /// same order of every record when held: switching the filter lists nothing again); a plain
  /// folder's records all count as changed.
  const std::vector<uint32_t>& order(const ScanTree& tree, PageSort sort, bool descending, bool changed_only = false);
  void clear();

 private:
  std::optional<PagedListingKey> key_;
  DirListing listing_;
  std::optional<TreeFolder> folder_;
  struct HeldOrder {
    PageSort sort;
    bool descending;
    bool changed_only;
    std::vector<uint32_t> places;
  };
  const std::vector<uint32_t>* held(PageSort sort, bool descending, bool changed_only) const;
  const std::vector<uint32_t>& hold(HeldOrder order);
  std::vector<HeldOrder> orders_;
};

/// One page of a listing: its totals, and the records from `offset` in the order asked.
struct ListingPage {
  uint64_t folders = 0;
  uint64_t files = 0;
  uint64_t size = 0;  // of every record listed
  uint64_t offset = 0;
  bool find_asked = false;
  std::optional<uint64_t> found;  // the place of the record asked for by name
  DirListing rows;                // the page's records: its folders, then its files
};

/// The page of `l` in `order` from `offset`, at most `limit` records; `find` names a record
/// whose place is answered. The totals are those of the records in `order`.
ListingPage cut_page(const DirListing& l, const std::vector<uint32_t>& order, uint64_t offset, uint64_t limit,
                     const std::optional<std::string>& find);

/// cut_page for a plain folder of the tree: the page's views are made here.
ListingPage cut_tree_page(const ScanTree& tree, const TreeFolder& folder, const std::vector<uint32_t>& order,
                          uint64_t offset, uint64_t limit, const std::optional<std::string>& find);

/// {"folders", "files", "size", "offset", "found" (asked for with find), "rows": a compact listing}.
void write_page_json(JsonWriter& w, const ListingPage& page);

}  // namespace ovelle
