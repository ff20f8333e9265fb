// The treemap of a folder laid out where the tree lives: squarified down to every file big
// enough to see, smaller siblings merged into one tile per folder, answered as flat arrays so
// the page never receives a record per entry of a tree of millions.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_writer.h"
#include "core/base/result.h"
#include "core/snapshot/snapshot_children_cache.h"
#include "core/tree/scan_tree.h"

namespace ovelle {

/// The colour class of a tile; its number is the tile's `kind` on the wire and its name the
/// entry of `kinds` there.
enum class TileKind : uint8_t { Other, Image, Video, Audio, Archive, Document, Code, Binary, Database, Folder, Rest };

std::string_view tile_kind_name(TileKind kind);

/// The class of a file whose type (file_type_of) is `type`: the extension decides, so one
/// classification serves the file types and the map's colours.
TileKind file_kind_of(std::string_view type);

/// Bits of a tile's `flags`.
inline constexpr uint8_t kTileFolder = 1;   // a folder (its children, if any fit, lie inside it)
inline constexpr uint8_t kTileRest = 2;     // the merged smallest entries of one folder
inline constexpr uint8_t kTileNew = 4;      // compared: not in the snapshot
inline constexpr uint8_t kTileDeleted = 8;  // compared: only in the snapshot
inline constexpr uint8_t kTileOfType = 16;  // asked for a type: a file of it, or a merged tile holding one

/// A rectangle in whole pixels: [x0, x1) by [y0, y1).
struct PixelRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t area() const { return static_cast<int64_t>(x1 - x0) * (y1 - y0); }
};

/// Where a folder tile's children go: inside a one-pixel frame, under a name band where the
/// tile is large enough to be labelled; empty (area 0) when there is no room for them.
PixelRect children_area(const PixelRect& tile);

struct TreemapOptions {
  int32_t width = 0;
  int32_t height = 0;
  /// Entries of a folder whose tile would be smaller than this many square pixels share one tile.
  int64_t min_area = 1;
  /// A file type as file_type_of forms it (".jpg", "no extension"): its tiles are flagged
  /// kTileOfType. Empty flags nothing.
  std::string highlight_type;

  bool operator==(const TreemapOptions&) const = default;
};

/// The snapshot a compared map is laid out against.
struct TreemapComparison {
  std::filesystem::path file;
  bool named = false;  // the snapshot keeps names: deleted entries are named and descended into
  SnapshotChildrenCache* cache = nullptr;
};

/// Every tile, parents before their children (by depth, then by place), so that painting in
/// order paints each child over its folder and the last tile under a point is the deepest.
struct TreemapTiles {
  int32_t width = 0;
  int32_t height = 0;
  bool compared = false;
  std::vector<PixelRect> rects;
  std::vector<int32_t> parents;  // the folder tile it lies in; -1 at the top
  std::vector<uint16_t> depths;  // 0 for the children of the map's folder
  std::vector<TileKind> kinds;
  std::vector<uint8_t> flags;
  /// Bytes: now; a deleted entry's as the snapshot had it. Tiles of one folder share its
  /// children's area in proportion to these.
  std::vector<uint64_t> sizes;
  std::vector<int64_t> changes;    // compared only: bytes now less bytes in the snapshot
  /// As on disk (lossy when written); empty for a merged tile. Views of the tree's names, so
  /// valid while the tree is unchanged, or of `kept_names`.
  std::vector<std::string_view> names;
  std::vector<uint64_t> merged;  // for a merged tile the entries it stands for, else 0
  std::deque<std::string> kept_names;  // compared: the names only the snapshot had

  size_t count() const { return rects.size(); }
  /// Empties every array and keeps its room, for the next map.
  void clear();
};

/// The treemap of the folder of `tree` at `path_list` (names from the root) in a map of
/// `options.width` by `options.height` pixels, compared with `compare` when given. A word that
/// names no folder there is a GeneralLogicalErr; a snapshot that cannot be read an SqliteError.
Result<TreemapTiles> lay_out_treemap(const ScanTree& tree, const std::vector<std::string>& path_list,
                                     const TreemapOptions& options, const TreemapComparison* compare = nullptr);

/// The same into `out`, whose arrays keep their room from the last map: a map of 100,000 tiles
/// in fresh arrays spends as long in page faults as in its layout. `out` is cleared first.
Status lay_out_treemap(TreemapTiles& out, const ScanTree& tree, const std::vector<std::string>& path_list,
                       const TreemapOptions& options, const TreemapComparison* compare = nullptr);

/// The last map a session laid out, kept with what it was asked for: the page asks
/// `treemap_names` right after `treemap_layout` with the same arguments, and a window resized
/// back and forth asks the same map again. Guarded by the tree's lock.
struct KeptTreemap {
  TreemapTiles tiles;
  /// Whether `tiles` are the plain (uncompared) map of these arguments on the tree of
  /// generation `tree_generation`; a map compared with a snapshot is never reused.
  bool valid = false;
  uint64_t tree_generation = 0;
  std::vector<std::string> path_list;
  TreemapOptions options;
  size_t last_answer_bytes = 0;  // the size of the last answer, to size the next one's buffer
};

void write_json(JsonWriter& w, const TreemapTiles& tiles);

/// Whether tile `i` carries its name and size in a lean answer: the tiles that show them, folders
/// with a name band, files and merged tiles with room for a label.
bool tile_keeps_name(const TreemapTiles& tiles, size_t i);

/// The answer the page paints from, smaller: rectangles as x, y, width, height; parents as runs
/// (siblings are contiguous); no depths; names and sizes only of the tiles tile_keeps_name picks.
void write_lean_json(JsonWriter& w, const TreemapTiles& tiles);

/// What a lean answer leaves out: every tile's name and size, in the tiles' order.
void write_names_json(JsonWriter& w, const TreemapTiles& tiles);

}  // namespace ovelle
