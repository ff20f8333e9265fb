// The treemap of a folder laid out where the tree lives: squarified down to every file big
// enough to see, smaller siblings merged into one tile per folder.
#include "core/query/treemap_layout.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>

#include "core/query/file_types.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/tree/child_records.h"
#include "core/tree/path_id.h"

namespace ovelle {

namespace {

constexpr std::string_view kKindNames[] = {"other", "image", "video",  "audio",  "archive", "document",
                                           "code",  "binary", "database", "folder", "rest"};

struct KindOfType {
  std::string_view type;
  TileKind kind;
};

// Extensions with the dot, as file_type_of forms them.
constexpr KindOfType kKindsOfTypes[] = {
    {".jpg", TileKind::Image},      {".jpeg", TileKind::Image},     {".png", TileKind::Image},
    {".gif", TileKind::Image},      {".bmp", TileKind::Image},      {".webp", TileKind::Image},
    {".svg", TileKind::Image},      {".svgz", TileKind::Image},     {".tif", TileKind::Image},
    {".tiff", TileKind::Image},     {".heic", TileKind::Image},     {".ico", TileKind::Image},
    {".raw", TileKind::Image},      {".cr2", TileKind::Image},      {".nef", TileKind::Image},
    {".psd", TileKind::Image},      {".xpm", TileKind::Image},      {".xcf", TileKind::Image},
    {".mp4", TileKind::Video},      {".mkv", TileKind::Video},      {".avi", TileKind::Video},
    {".mov", TileKind::Video},      {".wmv", TileKind::Video},      {".webm", TileKind::Video},
    {".m4v", TileKind::Video},      {".flv", TileKind::Video},      {".mpg", TileKind::Video},
    {".mpeg", TileKind::Video},     {".mp3", TileKind::Audio},      {".flac", TileKind::Audio},
    {".wav", TileKind::Audio},      {".ogg", TileKind::Audio},      {".oga", TileKind::Audio},
    {".m4a", TileKind::Audio},      {".aac", TileKind::Audio},      {".opus", TileKind::Audio},
    {".wma", TileKind::Audio},      {".mid", TileKind::Audio},      {".zip", TileKind::Archive},
    {".tar", TileKind::Archive},    {".gz", TileKind::Archive},     {".tgz", TileKind::Archive},
    {".bz2", TileKind::Archive},    {".xz", TileKind::Archive},     {".zst", TileKind::Archive},
    {".7z", TileKind::Archive},     {".rar", TileKind::Archive},    {".iso", TileKind::Archive},
    {".dmg", TileKind::Archive},    {".deb", TileKind::Archive},    {".rpm", TileKind::Archive},
    {".img", TileKind::Archive},    {".cab", TileKind::Archive},    {".msi", TileKind::Archive},
    {".lz4", TileKind::Archive},    {".lzma", TileKind::Archive},   {".whl", TileKind::Archive},
    {".pdf", TileKind::Document},   {".doc", TileKind::Document},   {".docx", TileKind::Document},
    {".xls", TileKind::Document},   {".xlsx", TileKind::Document},  {".ppt", TileKind::Document},
    {".pptx", TileKind::Document},  {".odt", TileKind::Document},   {".ods", TileKind::Document},
    {".odp", TileKind::Document},   {".txt", TileKind::Document},   {".md", TileKind::Document},
    {".rst", TileKind::Document},   {".rtf", TileKind::Document},   {".csv", TileKind::Document},
    {".epub", TileKind::Document},  {".log", TileKind::Document},   {".html", TileKind::Document},
    {".htm", TileKind::Document},   {".tex", TileKind::Document},   {".mo", TileKind::Document},
    {".c", TileKind::Code},         {".cc", TileKind::Code},        {".cpp", TileKind::Code},
    {".cxx", TileKind::Code},       {".h", TileKind::Code},         {".hh", TileKind::Code},
    {".hpp", TileKind::Code},       {".js", TileKind::Code},        {".mjs", TileKind::Code},
    {".cjs", TileKind::Code},       {".ts", TileKind::Code},        {".tsx", TileKind::Code},
    {".jsx", TileKind::Code},       {".py", TileKind::Code},        {".rs", TileKind::Code},
    {".go", TileKind::Code},        {".java", TileKind::Code},      {".kt", TileKind::Code},
    {".rb", TileKind::Code},        {".php", TileKind::Code},       {".cs", TileKind::Code},
    {".swift", TileKind::Code},     {".json", TileKind::Code},      {".xml", TileKind::Code},
    {".yaml", TileKind::Code},      {".yml", TileKind::Code},       {".toml", TileKind::Code},
    {".css", TileKind::Code},       {".sh", TileKind::Code},        {".bash", TileKind::Code},
    {".sql", TileKind::Code},       {".pl", TileKind::Code},        {".pm", TileKind::Code},
    {".lua", TileKind::Code},       {".el", TileKind::Code},        {".cmake", TileKind::Code},
    {".so", TileKind::Binary},      {".a", TileKind::Binary},       {".o", TileKind::Binary},
    {".ko", TileKind::Binary},      {".dll", TileKind::Binary},     {".exe", TileKind::Binary},
    {".bin", TileKind::Binary},     {".dylib", TileKind::Binary},   {".class", TileKind::Binary},
    {".jar", TileKind::Binary},     {".pyc", TileKind::Binary},     {".wasm", TileKind::Binary},
    {".lib", TileKind::Binary},     {".sys", TileKind::Binary},     {".efi", TileKind::Binary},
    {".node", TileKind::Binary},    {".db", TileKind::Database},    {".sqlite", TileKind::Database},
    {".sqlite3", TileKind::Database}, {".mdb", TileKind::Database}, {".ldb", TileKind::Database},
    {".pack", TileKind::Database},  {".idx", TileKind::Database},   {".dat", TileKind::Database},
};

/// The class of a file named `name` in a folder named `folder`. The tree keeps no file modes:
/// a file without an extension in a bin folder is taken for a program, or /usr/bin would be
/// all "other".
TileKind kind_of_file(std::string_view type, std::string_view folder) {
  if (type == kNoExtension && (folder == "bin" || folder == "sbin" || folder == "libexec")) return TileKind::Binary;
  return file_kind_of(type);
}

/// Where a child of the folder being laid out comes from.
enum class From : uint8_t { TreeDir, TreeFile, SnapshotRow, Rest };

/// One child of a folder about to be laid out, small: a folder of 100,000 files makes 100,000
/// of them, and everything else about it is looked up once it has a tile.
struct MapChild {
  uint64_t weight = 0;
  int64_t change = 0;
  uint32_t at = 0;  // its index in the tree's dirs or files, in the folder's snapshot rows, or merged entries
  From from = From::TreeFile;
  uint8_t flags = 0;
};

std::vector<MapChild>& scratch_children() {
  static thread_local std::vector<MapChild> children;
  children.clear();
  return children;
}

std::vector<double>& scratch_areas() {
  static thread_local std::vector<double> areas;
  areas.clear();
  return areas;
}

/// A folder whose children are still to be laid out in `area`.
struct PendingFolder {
  PixelRect area;
  int32_t tile = -1;
  uint16_t depth = 0;
  const Dir* dir = nullptr;
  std::string path;
  int64_t deleted_id = 0;
};

uint64_t stored_size(int64_t size) { return size < 0 ? 0 : static_cast<uint64_t>(size); }

/// The stored names of one directory's children in a named snapshot, by stored id.
class SnapshotNamesOf {
 public:
  Status read(const std::filesystem::path& file, uint64_t dir_id) {
    Result<std::optional<std::string>> blob = read_dir_children(file, dir_id);
    if (!blob) return blob.error();
    if (!*blob) return success();
    blob_ = std::make_unique<std::string>(std::move(**blob));
    if (!read_child_records(*blob_, records_))
      return CommandError::sqlite("The names of a directory in the snapshot are damaged");
    for (const ChildRecord& r : records_) by_id_.emplace(stored_id(r.id), r.name);
    return success();
  }
  std::string_view find(int64_t id, std::string_view otherwise) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? otherwise : it->second;
  }

 private:
  std::unique_ptr<std::string> blob_;
  std::vector<ChildRecord> records_;
  std::unordered_map<int64_t, std::string_view> by_id_;
};

class TreemapBuilder {
 public:
  TreemapBuilder(TreemapTiles& out, const ScanTree& tree, const TreemapOptions& options, const TreemapComparison* compare)
      : tree_(tree), options_(options), compare_(compare), out_(out) {
    out_.width = options.width;
    out_.height = options.height;
    out_.compared = compare != nullptr;
    // Room for the tiles up front: growing nine arrays of a hundred thousand tiles by doubling
    // copies them and touches every page anew. Pages reserved and never used cost nothing, and
    // kept arrays already have the room.
    const size_t expected = std::min<size_t>(static_cast<size_t>(options.width) * options.height / 2, size_t{1} << 20);
    out_.rects.reserve(expected);
    out_.parents.reserve(expected);
    out_.depths.reserve(expected);
    out_.kinds.reserve(expected);
    out_.flags.reserve(expected);
    out_.sizes.reserve(expected);
    if (compare) out_.changes.reserve(expected);
    out_.names.reserve(expected);
    out_.merged.reserve(expected);
  }

  /// Lays out the folder of the tree `root` at `root_path`, or with no root, the deleted folder
  /// the snapshot stores as `deleted_id`.
  Status run(const Dir* root, std::string root_path, int64_t deleted_id) {
    std::deque<PendingFolder> todo;
    todo.push_back({.area = {0, 0, options_.width, options_.height}, .dir = root, .path = std::move(root_path),
                    .deleted_id = deleted_id});
    // Breadth first: every tile of one depth comes before the next depth's.
    while (!todo.empty()) {
      PendingFolder p = std::move(todo.front());
      todo.pop_front();
      children_.clear();
      Status gathered = gather(p);
      if (!gathered) return gathered;
      place(p, todo);
    }
    return success();
  }

 private:
  Status gather(const PendingFolder& p) {
    rows_.clear();
    names_ = SnapshotNamesOf();
    auto dir_index = [&](const Dir* d) { return static_cast<uint32_t>(d - tree_.dirs.data()); };
    auto file_index = [&](const FileNode* f) { return static_cast<uint32_t>(f - tree_.files.data()); };
    if (!compare_) {
      for (const Dir* d = tree_.subdirs_begin(*p.dir); d != tree_.subdirs_end(*p.dir); ++d)
        children_.push_back({.weight = d->size, .at = dir_index(d), .from = From::TreeDir, .flags = kTileFolder});
      for (const FileNode* f = tree_.files_begin(*p.dir); f != tree_.files_end(*p.dir); ++f)
        children_.push_back({.weight = f->size, .at = file_index(f), .from = From::TreeFile});
      return success();
    }
    const std::filesystem::path& file = compare_->file;
    const uint64_t dir_id = p.dir ? ScanTree::dir_id(p.path) : static_cast<uint64_t>(p.deleted_id);
    Result<std::vector<SnapshotRow>> rows = compare_->cache->children(file, dir_id);
    if (!rows) return rows.error();
    rows_ = std::move(*rows);
    // Each stored row is claimed by at most one entry of the tree, by id.
    std::vector<std::pair<int64_t, uint32_t>> by_id;
    by_id.reserve(rows_.size());
    for (uint32_t i = 0; i < rows_.size(); ++i) by_id.emplace_back(rows_[i].id, i);
    std::sort(by_id.begin(), by_id.end());
    std::vector<bool> claimed(rows_.size(), false);
    auto claim = [&](uint64_t id) -> const SnapshotRow* {
      auto it = std::lower_bound(by_id.begin(), by_id.end(), std::make_pair(stored_id(id), uint32_t{0}));
      for (; it != by_id.end() && it->first == stored_id(id); ++it)
        if (!claimed[it->second]) {
          claimed[it->second] = true;
          return &rows_[it->second];
        }
      return nullptr;
    };
    if (p.dir) {
      for (const Dir* d = tree_.subdirs_begin(*p.dir); d != tree_.subdirs_end(*p.dir); ++d) {
        const SnapshotRow* row = claim(ScanTree::dir_id(join_path(p.path, tree_.name(*d))));
        children_.push_back({.weight = d->size,
                             .change = static_cast<int64_t>(d->size - (row ? stored_size(row->size) : 0)),
                             .at = dir_index(d),
                             .from = From::TreeDir,
                             .flags = static_cast<uint8_t>(kTileFolder | (row ? 0 : kTileNew))});
      }
      for (const FileNode* f = tree_.files_begin(*p.dir); f != tree_.files_end(*p.dir); ++f) {
        const SnapshotRow* row = claim(tree_.file_id(p.path, *f));
        children_.push_back({.weight = f->size,
                             .change = static_cast<int64_t>(f->size - (row ? stored_size(row->size) : 0)),
                             .at = file_index(f),
                             .from = From::TreeFile,
                             .flags = static_cast<uint8_t>(row ? 0 : kTileNew)});
      }
    }
    if (std::find(claimed.begin(), claimed.end(), false) == claimed.end()) return success();
    if (compare_->named) {
      Status read = names_.read(file, dir_id);
      if (!read) return read;
    }
    for (uint32_t i = 0; i < rows_.size(); ++i) {
      if (claimed[i]) continue;
      const uint64_t size = stored_size(rows_[i].size);
      children_.push_back({.weight = size,
                           .change = -static_cast<int64_t>(size),
                           .at = i,
                           .from = From::SnapshotRow,
                           .flags = static_cast<uint8_t>(kTileDeleted | (rows_[i].dir_flag ? kTileFolder : 0))});
    }
    return success();
  }

  void place(const PendingFolder& p, std::deque<PendingFolder>& todo) {
    const double area = static_cast<double>(p.area.area());
    double total = 0;
    for (const MapChild& c : children_) total += static_cast<double>(c.weight);
    if (children_.empty() || total <= 0 || area <= 0) return;
    const double scale = area / total;
    // Those too small for a tile of their own are split off unsorted: in a folder of 100,000
    // files most are, and they only add up to one merged tile.
    const double smallest = static_cast<double>(options_.min_area);
    auto small = std::partition(children_.begin(), children_.end(),
                                [&](const MapChild& c) { return static_cast<double>(c.weight) * scale >= smallest; });
    // One entry alone is shown as itself: a tile for "1 entry" would name nothing.
    if (children_.end() - small == 1) ++small;
    // Largest first, as squarifying wants; of equal sizes folders first, then as stored.
    std::sort(children_.begin(), small, [](const MapChild& a, const MapChild& b) {
      if (a.weight != b.weight) return a.weight > b.weight;
      if ((a.flags & kTileFolder) != (b.flags & kTileFolder)) return (a.flags & kTileFolder) != 0;
      if (a.from != b.from) return a.from < b.from;
      return a.at < b.at;
    });
    MapChild rest{.from = From::Rest, .flags = kTileRest};
    for (auto it = small; it != children_.end(); ++it)
      if (it->weight > 0) {
        rest.weight += it->weight, ++rest.at;
        if (!(rest.flags & kTileOfType) && of_highlighted_type(*it)) rest.flags |= kTileOfType;
      }
    children_.erase(small, children_.end());
    while (!children_.empty() && children_.back().weight == 0) children_.pop_back();
    if (rest.at > 0) children_.push_back(rest);
    areas_.clear();
    for (const MapChild& c : children_) areas_.push_back(static_cast<double>(c.weight) * scale);
    squarify(p.area, [&](size_t i, double left, double top, double right, double bottom) {
      // Sorted by size, the children are met out of the tree's order: their records and names
      // are asked for a few tiles ahead, or in a large folder every tile waits for memory.
      if (i + 16 < children_.size()) prefetch_record(children_[i + 16]);
      if (i + 8 < children_.size()) prefetch_name(children_[i + 8]);
      const PixelRect r{static_cast<int32_t>(std::lround(left)), static_cast<int32_t>(std::lround(top)),
                        static_cast<int32_t>(std::lround(right)), static_cast<int32_t>(std::lround(bottom))};
      // Shorter than half a pixel on a side: its area goes to its neighbours' rounding.
      if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
      emit(p, children_[i], r, todo);
    });
    children_.clear();
  }

  void prefetch_record(const MapChild& c) const {
    if (c.from == From::TreeFile) __builtin_prefetch(&tree_.files[c.at]);
    if (c.from == From::TreeDir) __builtin_prefetch(&tree_.dirs[c.at]);
  }
  void prefetch_name(const MapChild& c) const {
    if (c.from == From::TreeFile) __builtin_prefetch(tree_.name(tree_.files[c.at]).data());
    if (c.from == From::TreeDir) __builtin_prefetch(tree_.name(tree_.dirs[c.at]).data());
  }

  /// The name of a child that is a file, empty for a folder or a merged tile.
  std::string_view file_name(const MapChild& c) const {
    if (c.from == From::TreeFile) return tree_.name(tree_.files[c.at]);
    if (c.from == From::SnapshotRow && !rows_[c.at].dir_flag)
      return names_.find(rows_[c.at].id, "[deleted file]");
    return {};
  }

  bool of_highlighted_type(const MapChild& c) {
    if (options_.highlight_type.empty() || (c.flags & kTileFolder)) return false;
    const std::string_view name = file_name(c);
    return !name.empty() && file_type_view(name, type_scratch_) == options_.highlight_type;
  }

  void emit(const PendingFolder& p, const MapChild& c, const PixelRect& r, std::deque<PendingFolder>& todo) {
    const auto index = static_cast<int32_t>(out_.rects.size());
    std::string_view name;
    const Dir* dir = nullptr;
    int64_t deleted_id = 0;
    TileKind kind = TileKind::Folder;
    uint8_t flags = c.flags;
    auto typed = [&](std::string_view type) {
      if (!options_.highlight_type.empty() && type == options_.highlight_type) flags |= kTileOfType;
    };
    switch (c.from) {
      case From::TreeDir:
        dir = &tree_.dirs[c.at];
        name = tree_.name(*dir);
        break;
      case From::TreeFile: {
        name = tree_.name(tree_.files[c.at]);
        const std::string_view type = file_type_view(name, type_scratch_);
        kind = kind_of_file(type, p.dir ? tree_.name(*p.dir) : std::string_view());
        typed(type);
        break;
      }
      case From::SnapshotRow: {
        const SnapshotRow& row = rows_[c.at];
        name = names_.find(row.id, row.dir_flag ? "[deleted folder]" : "[deleted file]");
        // The folder's stored names go with it; the tile keeps its own copy.
        name = out_.kept_names.emplace_back(name);
        if (row.dir_flag) {
          deleted_id = row.id;
        } else {
          const std::string_view type = file_type_view(name, type_scratch_);
          kind = file_kind_of(type);
          typed(type);
        }
        break;
      }
      case From::Rest: kind = TileKind::Rest; break;
    }
    out_.rects.push_back(r);
    out_.parents.push_back(p.tile);
    out_.depths.push_back(p.depth);
    out_.kinds.push_back(kind);
    out_.flags.push_back(flags);
    out_.sizes.push_back(c.weight);
    if (compare_) out_.changes.push_back(c.change);
    out_.names.push_back(name);
    out_.merged.push_back(c.from == From::Rest ? c.at : 0);
    if (!dir && deleted_id == 0) return;
    const PixelRect inner = children_area(r);
    if (inner.area() <= 0) return;
    // Compared, a folder's id is formed from its path; a deleted one is known by its stored id.
    todo.push_back({.area = inner, .tile = index, .depth = static_cast<uint16_t>(p.depth + 1), .dir = dir,
                    .path = compare_ && dir ? join_path(p.path, name) : std::string(), .deleted_id = deleted_id});
  }

  /// The worst aspect ratio of a row of areas along a side, from its sum and extremes alone.
  static double worst_ratio(double sum, double smallest, double largest, double side) {
    const double side2 = side * side, sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
  }

  /// Squarified rows of areas_ in `bounds`, each tile handed to `put` by its edges. Every edge
  /// is computed once and shared by the tiles on either side, so rounded edges tile exactly.
  template <class Put>
  void squarify(const PixelRect& bounds, Put&& put) {
    double x = bounds.x0, y = bounds.y0;
    const double right_end = bounds.x1, bottom_end = bounds.y1;
    size_t start = 0;
    const size_t n = areas_.size();
    while (start < n) {
      const double w = right_end - x, h = bottom_end - y;
      if (w <= 0 || h <= 0) return;
      const double side = std::min(w, h);
      size_t end = start + 1;
      double sum = areas_[start], smallest = areas_[start], largest = areas_[start];
      double worst = worst_ratio(sum, smallest, largest, side);
      while (end < n) {
        const double a = areas_[end];
        const double next = worst_ratio(sum + a, std::min(smallest, a), std::max(largest, a), side);
        if (next > worst) break;
        sum += a, smallest = std::min(smallest, a), largest = std::max(largest, a), worst = next;
        ++end;
      }
      const bool last = end == n;
      if (w >= h) {
        // A column at the left, as wide as the row's area over the height.
        const double edge = last ? right_end : x + sum / h;
        double top = y;
        for (size_t i = start; i < end; ++i) {
          const double bottom = i + 1 == end ? bottom_end : top + areas_[i] / (edge - x);
          put(i, x, top, edge, bottom);
          top = bottom;
        }
        x = edge;
      } else {
        const double edge = last ? bottom_end : y + sum / w;
        double left = x;
        for (size_t i = start; i < end; ++i) {
          const double right = i + 1 == end ? right_end : left + areas_[i] / (edge - y);
          put(i, left, y, right, edge);
          left = right;
        }
        y = edge;
      }
      start = end;
    }
  }

  const ScanTree& tree_;
  const TreemapOptions& options_;
  const TreemapComparison* compare_;
  TreemapTiles& out_;
  std::string type_scratch_;  // a file type whose letters had to be lowered
  // Of the folder being laid out. The children's room is kept by the thread from call to call:
  // a fresh one for a folder of 100,000 files costs more in page faults than its layout.
  std::vector<MapChild>& children_ = scratch_children();
  std::vector<double>& areas_ = scratch_areas();
  std::vector<SnapshotRow> rows_;  // compared: its rows in the snapshot
  SnapshotNamesOf names_;          // compared with names: the names of its deleted children
};

}  // namespace

std::string_view tile_kind_name(TileKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

TileKind file_kind_of(std::string_view type) {
  static const std::unordered_map<std::string_view, TileKind> by_type = [] {
    std::unordered_map<std::string_view, TileKind> out;
    for (const KindOfType& k : kKindsOfTypes) out.emplace(k.type, k.kind);
    return out;
  }();
  auto it = by_type.find(type);
  return it == by_type.end() ? TileKind::Other : it->second;
}

PixelRect children_area(const PixelRect& tile) {
  const int32_t w = tile.x1 - tile.x0, h = tile.y1 - tile.y0;
  if (w < 3 || h < 3) return {tile.x0, tile.y0, tile.x0, tile.y0};
  // A band for the folder's name where it can be read; else the frame alone marks the folder.
  const int32_t band = w >= 48 && h >= 40 ? 14 : 1;
  return {tile.x0 + 1, tile.y0 + band, tile.x1 - 1, tile.y1 - 1};
}

void TreemapTiles::clear() {
  width = height = 0;
  compared = false;
  rects.clear();
  parents.clear();
  depths.clear();
  kinds.clear();
  flags.clear();
  sizes.clear();
  changes.clear();
  names.clear();
  merged.clear();
  kept_names.clear();
}

Result<TreemapTiles> lay_out_treemap(const ScanTree& tree, const std::vector<std::string>& path_list,
                                     const TreemapOptions& options, const TreemapComparison* compare) {
  TreemapTiles out;
  Status laid = lay_out_treemap(out, tree, path_list, options, compare);
  if (!laid) return laid.error();
  return out;
}

Status lay_out_treemap(TreemapTiles& out, const ScanTree& tree, const std::vector<std::string>& path_list,
                       const TreemapOptions& options, const TreemapComparison* compare) {
  out.clear();
  auto unknown = [](const std::string& word) {
    return CommandError::general("Requested query path has word " + word + " which was not found in that directory");
  };
  const Dir* dir = &tree.root();
  std::string path = tree.root_id_path();
  size_t word = 0;
  for (; word < path_list.size(); ++word) {
    const Dir* sub = tree.find_subdir(*dir, path_list[word]);
    if (!sub) break;
    dir = sub;
    append_path(path, tree.name(*sub));
  }
  int64_t deleted_id = 0;
  if (word < path_list.size()) {
    // Compared with a snapshot that keeps names, the rest of the path may lead into a folder
    // the tree no longer has: its map is what the snapshot had there.
    if (!compare || !compare->named) return unknown(path_list[word]);
    uint64_t id = ScanTree::dir_id(path);
    for (; word < path_list.size(); ++word) {
      Result<std::optional<std::string>> blob = read_dir_children(compare->file, id);
      if (!blob) return blob.error();
      std::vector<ChildRecord> records;
      if (!*blob || !read_child_records(**blob, records)) return unknown(path_list[word]);
      auto found = std::find_if(records.begin(), records.end(),
                                [&](const ChildRecord& r) { return r.is_dir && r.name == path_list[word]; });
      if (found == records.end()) return unknown(path_list[word]);
      id = found->id;
    }
    dir = nullptr;
    deleted_id = stored_id(id);
  }
  TreemapBuilder layout(out, tree, options, compare);
  return layout.run(dir, compare ? path : std::string(), deleted_id);
}

namespace {

// The columns the full and the lean answer write alike.
void write_kinds_and_flags(JsonWriter& w, const TreemapTiles& t) {
  w.key("kind").begin_array();
  for (TileKind k : t.kinds) w.u64(static_cast<uint64_t>(k));
  w.end_array();
  w.key("flags").begin_array();
  for (uint8_t f : t.flags) w.u64(f);
  w.end_array();
}

void write_changes(JsonWriter& w, const TreemapTiles& t) {
  if (!t.compared) return;
  w.key("changes").begin_array();
  for (int64_t c : t.changes) w.i64(c);
  w.end_array();
}

}  // namespace

void write_json(JsonWriter& w, const TreemapTiles& t) {
  const size_t n = t.count();
  w.reserve(n * 48 + 256);
  w.begin_object();
  w.key("width").i64(t.width);
  w.key("height").i64(t.height);
  w.key("count").u64(n);
  w.key("compared").boolean(t.compared);
  w.key("kinds").begin_array();
  for (std::string_view name : kKindNames) w.string(name);
  w.end_array();
  w.key("rects").begin_array();
  for (const PixelRect& r : t.rects) w.i64(r.x0).i64(r.y0).i64(r.x1).i64(r.y1);
  w.end_array();
  w.key("parents").begin_array();
  for (int32_t p : t.parents) w.i64(p);
  w.end_array();
  w.key("depths").begin_array();
  for (uint16_t d : t.depths) w.u64(d);
  w.end_array();
  write_kinds_and_flags(w, t);
  w.key("sizes").begin_array();
  for (uint64_t s : t.sizes) w.u64(s);
  w.end_array();
  write_changes(w, t);
  w.key("names").begin_array();
  for (std::string_view name : t.names) w.string(name);
  w.end_array();
  // Few tiles are merged ones: their counts go as pairs, not as a column of zeros.
  w.key("merged").begin_array();
  for (size_t i = 0; i < n; ++i)
    if (t.merged[i]) w.u64(i).u64(t.merged[i]);
  w.end_array();
  w.end_object();
}

bool tile_keeps_name(const TreemapTiles& t, size_t i) {
  const PixelRect& r = t.rects[i];
  const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
  // A folder shows its name in its band; a file or a merged tile in a label of at least 44 by 14.
  if (t.flags[i] & kTileFolder) return w >= 48 && h >= 40;
  return w >= 44 && h >= 14;
}

void write_lean_json(JsonWriter& w, const TreemapTiles& t) {
  const size_t n = t.count();
  w.reserve(n * 24 + 256);
  w.begin_object();
  w.key("width").i64(t.width);
  w.key("height").i64(t.height);
  w.key("count").u64(n);
  w.key("compared").boolean(t.compared);
  w.key("lean").boolean(true);
  w.key("kinds").begin_array();
  for (std::string_view name : kKindNames) w.string(name);
  w.end_array();
  // Most tiles are a few pixels across: a width and a height take fewer digits than the far edges.
  w.key("boxes").begin_array();
  for (const PixelRect& r : t.rects) w.i64(r.x0).i64(r.y0).i64(r.x1 - r.x0).i64(r.y1 - r.y0);
  w.end_array();
  w.key("runs").begin_array();
  for (size_t i = 0; i < n;) {
    size_t end = i + 1;
    while (end < n && t.parents[end] == t.parents[i]) ++end;
    w.i64(t.parents[i]).u64(end - i);
    i = end;
  }
  w.end_array();
  write_kinds_and_flags(w, t);
  write_changes(w, t);
  w.key("named").begin_array();
  for (size_t i = 0; i < n; ++i)
    if (tile_keeps_name(t, i)) w.u64(i);
  w.end_array();
  w.key("names").begin_array();
  for (size_t i = 0; i < n; ++i)
    if (tile_keeps_name(t, i)) w.string(t.names[i]);
  w.end_array();
  w.key("sizes").begin_array();
  for (size_t i = 0; i < n; ++i)
    if (tile_keeps_name(t, i)) w.u64(t.sizes[i]);
  w.end_array();
  w.key("merged").begin_array();
  for (size_t i = 0; i < n; ++i)
    if (t.merged[i]) w.u64(i).u64(t.merged[i]);
  w.end_array();
  w.end_object();
}

void write_names_json(JsonWriter& w, const TreemapTiles& t) {
  const size_t n = t.count();
  w.reserve(n * 28 + 64);
  w.begin_object();
  w.key("count").u64(n);
  w.key("names").begin_array();
  for (std::string_view name : t.names) w.string(name);
  w.end_array();
  w.key("sizes").begin_array();
  for (uint64_t s : t.sizes) w.u64(s);
  w.end_array();
  w.end_object();
}

}  // namespace ovelle
