// One page of a folder's listing in any order the entry table sorts by, the order kept between
// pages.
#include "core/query/listing_page.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/wire/compact_listing.h"

namespace ovelle {

namespace {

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

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// Letter case aside first, so that "b" does not come after every capital; bytes decide ties.
bool name_before(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = folded(a[i]), y = folded(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

uint64_t distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// One number per record for every sort but the name's; times are shifted to sort as unsigned.
uint64_t time_key(FileTime t) { return static_cast<uint64_t>(t) ^ (uint64_t{1} << 63); }

uint64_t key_of(const DirView& v, PageSort sort) {
  switch (sort) {
    case PageSort::Size: return v.size;
    // Growth and shrinkage rank together by how much changed; without a comparison nothing did.
    case PageSort::Change: return v.diff ? distance(v.size, v.diff->previous_size) : 0;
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
  const auto begin = places.begin() + first;
  const auto end = begin + static_cast<std::ptrdiff_t>(views.size());
  if (sort == PageSort::Name) {
    std::stable_sort(begin, end, [&](uint32_t a, uint32_t b) {
      const std::string_view x = views[a - first].name, y = views[b - first].name;
      return descending ? name_before(y, x) : name_before(x, y);
    });
    return;
  }
  std::vector<uint64_t> keys(views.size());
  for (size_t i = 0; i < views.size(); ++i) keys[i] = key_of(views[i], sort);
  std::stable_sort(begin, end, [&](uint32_t a, uint32_t b) {
    const uint64_t x = keys[a - first], y = keys[b - first];
    return descending ? y < x : x < y;
  });
}

}  // namespace

std::optional<PageSort> page_sort_named(std::string_view name) {
  for (const auto& [text, sort] : kSorts)
    if (text == name) return sort;
  return std::nullopt;
}

std::string page_sort_names() {
  std::string out;
  for (const auto& [text, sort] : kSorts) {
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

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

const DirListing* PagedListingCache::find(const PagedListingKey& key) const {
  return key_ && *key_ == key ? &listing_ : nullptr;
}

const DirListing& PagedListingCache::keep(PagedListingKey key, DirListing listing) {
  key_ = std::move(key);
  listing_ = std::move(listing);
  orders_.clear();
  return listing_;
}

const std::vector<uint32_t>& PagedListingCache::order(PageSort sort, bool descending) {
  for (const HeldOrder& held : orders_)
    if (held.sort == sort && held.descending == descending) return held.places;
  // A few orders are kept: a header clicked back and forth must not sort a million records again.
  constexpr size_t kOrdersKept = 4;
  if (orders_.size() == kOrdersKept) orders_.erase(orders_.begin());
  orders_.push_back(HeldOrder{sort, descending, page_order(listing_, sort, descending)});
  return orders_.back().places;
}

void PagedListingCache::clear() {
  key_.reset();
  listing_ = DirListing();
  orders_.clear();
}

ListingPage cut_page(const DirListing& l, const std::vector<uint32_t>& order, uint64_t offset, uint64_t limit,
                     const std::optional<std::string>& find) {
  ListingPage page;
  page.folders = l.subdirviews.size();
  page.files = l.files.size();
  for (const DirView& v : l.subdirviews) page.size += v.size;
  for (const FileView& v : l.files) page.size += v.size;
  page.offset = offset;
  const uint64_t total = order.size();
  const uint64_t end = offset >= total ? offset : offset + std::min(limit, total - offset);
  for (uint64_t at = offset; at < end; ++at) {
    const uint32_t place = order[at];
    if (place < page.folders) page.rows.subdirviews.push_back(l.subdirviews[place]);
    else page.rows.files.push_back(l.files[place - page.folders]);
  }
  page.rows.basis = l.basis;
  if (find) {
    page.find_asked = true;
    for (uint64_t at = 0; at < total && !page.found; ++at) {
      const uint32_t place = order[at];
      const std::string& name = place < page.folders ? l.subdirviews[place].name : l.files[place - page.folders].name;
      if (name == *find) page.found = at;
    }
  }
  return page;
}

void write_page_json(JsonWriter& w, const ListingPage& page) {
  w.begin_object();
  w.key("folders").u64(page.folders);
  w.key("files").u64(page.files);
  w.key("size").u64(page.size);
  w.key("offset").u64(page.offset);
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
