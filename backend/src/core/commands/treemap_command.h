// The treemap command as the dispatcher calls it: reads its arguments, lays out the map under
// the tree's lock and answers the tiles.
#pragma once

#include "core/commands/dispatcher.h"
#include "core/wire/call_args.h"

namespace ovelle {

/// treemap_layout {pathList, width, height, snapshot?, minArea?, highlightType?, lean?}: the map of a folder
/// of the current tree to full depth, compared with the snapshot `snapshot` when it is not empty;
/// with `lean`, the smaller answer the page paints from.
CommandAnswer on_treemap_layout(CommandContext& ctx, const CallArgs& in);

/// treemap_names {the same arguments}: every tile's name and size, that a lean answer left out.
CommandAnswer on_treemap_names(CommandContext& ctx, const CallArgs& in);

}  // namespace ovelle
