// Reads the treemap command's arguments and writes its answer; the layout lives in
// core/query/treemap_layout.
#include "core/commands/treemap_command.h"

#include <algorithm>
#include <mutex>

#include "core/query/dir_compare.h"
#include "core/query/treemap_layout.h"
#include "core/snapshot/snapshot_folder.h"
#include "core/snapshot/snapshot_reader.h"
#include "core/snapshot/snapshot_stem.h"

namespace ovelle {

namespace {

// A map wider or taller than any screen would only cost memory.
constexpr int64_t kLargestSide = 16384;

CommandAnswer failed(const CommandError& e) { return {CommandAnswer::Outcome::Error, e.to_json()}; }

/// The map the arguments ask for, answered by `write` under the tree's lock.
template <class Write>
CommandAnswer lay_out_and_write(CommandContext& ctx, const CallArgs& in, Write&& write) {
  const std::vector<std::string> path = in.text_list("pathList");
  TreemapOptions options;
  options.width = static_cast<int32_t>(std::clamp<int64_t>(in.integer("width"), 0, kLargestSide));
  options.height = static_cast<int32_t>(std::clamp<int64_t>(in.integer("height"), 0, kLargestSide));
  options.min_area = std::max<int64_t>(in.optional_integer("minArea").value_or(1), 1);
  options.highlight_type = in.optional_text("highlightType").value_or("");
  const std::string stem = in.optional_text("snapshot").value_or("");

  ScanState& state = ctx.state;
  TreemapComparison comparison{.file = {}, .named = false, .cache = &state.snapshot_children};
  if (!stem.empty()) {
    if (!is_safe_stem(stem))
      return failed(CommandError::general("The snapshot name " + stem + " is not a file name in the snapshot folder"));
    comparison.file = snapshot_file_path(snapshot_folder(state.app_data_dir), stem);
  }
  std::lock_guard<std::mutex> lock(state.tree_mutex);
  if (!state.current_tree) return failed(CommandError::general("There is no root Dir object in backend memory state"));
  const ScanTree& tree = *state.current_tree;
  if (!stem.empty()) {
    // As for listings: a snapshot with names knows its root, and one of another root is refused.
    Result<std::optional<SnapshotInfo>> info = read_snapshot_info(comparison.file);
    if (!info) return failed(info.error());
    if (*info) {
      if ((*info)->root_path != tree.root_path) return failed(other_root_error(stem, (*info)->root_path, tree.root_path));
      comparison.named = true;
    }
  }
  KeptTreemap& kept = state.treemap;
  const bool same_map = stem.empty() && kept.valid && kept.tree_generation == state.tree_generation &&
                        kept.path_list == path && kept.options == options;
  if (!same_map) {
    kept.valid = false;
    Status laid = lay_out_treemap(kept.tiles, tree, path, options, stem.empty() ? nullptr : &comparison);
    if (!laid) return failed(laid.error());
    if (stem.empty()) {
      kept.valid = true;
      kept.tree_generation = state.tree_generation;
      kept.path_list = path;
      kept.options = options;
    }
  }
  JsonWriter w;
  // Room for an answer like the last one: an answer of megabytes grown by doubling is copied as
  // often.
  w.reserve(kept.last_answer_bytes + kept.last_answer_bytes / 8);
  write(w, kept.tiles);
  kept.last_answer_bytes = w.str().size();
  return {CommandAnswer::Outcome::Ok, w.take()};
}

}  // namespace

CommandAnswer on_treemap_layout(CommandContext& ctx, const CallArgs& in) {
  const bool lean = in.optional_boolean("lean").value_or(false);
  return lay_out_and_write(ctx, in, [lean](JsonWriter& w, const TreemapTiles& tiles) {
    if (lean)
      write_lean_json(w, tiles);
    else
      write_json(w, tiles);
  });
}

CommandAnswer on_treemap_names(CommandContext& ctx, const CallArgs& in) {
  return lay_out_and_write(ctx, in, [](JsonWriter& w, const TreemapTiles& tiles) { write_names_json(w, tiles); });
}

}  // namespace ovelle
