// The treemap's nested layout: folders within folders down to a visible size.

import type { EntryChange } from '../model/entry'
import { squarify, type Rect } from './squarify'

/** What the treemap needs of an entry; explorer entries have this shape. */
export interface TreemapNode {
  name: string
  path: string
  size: number
  directory: boolean
  diff?: EntryChange
  /** Set on a node that stands for this many of a folder's smallest entries together. */
  lumped?: number
}

export interface Tile<N extends TreemapNode = TreemapNode> {
  node: N
  rect: Rect
  /** 0 for the tiles of the treemap's root's children. */
  depth: number
  /** Whether the tile shows its children inside it (and so has a label strip on top). */
  nested: boolean
  /** For a nested tile: the area its children fill, inside its strip and frame. */
  inner?: Rect
  /** For the one tile that stands for a folder's smallest entries together: how many. */
  lumped?: number
}

export interface LayoutOptions {
  /** Levels shown below the treemap's root: 1 shows its children only. */
  maxDepth: number
  /** Height of the name strip of a folder whose children are shown inside it. */
  headerHeight: number
  /** Space between a folder's edge and its children. */
  padding: number
  /** A folder smaller than this (either side) shows no children. */
  minNestedSide: number
}

export const defaultLayoutOptions: LayoutOptions = { maxDepth: 3, headerHeight: 14, padding: 2, minNestedSide: 28 }

// Past this many entries in one folder the smallest share one tile: they would be specks a
// pixel wide, and laying out and painting 100,000 of them takes seconds.
export const MAX_TILES_PER_FOLDER = 3000

/**
 * The tiles of a nested treemap, parents before their children, so that drawing in order paints
 * children over their parent and the last tile under a point is the deepest one there.
 * `childrenOf` answers a folder's loaded children, or nothing when they are not loaded.
 */
export function layoutTreemap<N extends TreemapNode>(
  children: readonly N[],
  childrenOf: (node: N) => readonly N[] | undefined,
  bounds: Rect,
  options: LayoutOptions = defaultLayoutOptions,
): Tile<N>[] {
  const tiles: Tile<N>[] = []
  // Recursion is bounded by maxDepth, a handful of levels.
  const layLevel = (all: readonly N[], rect: Rect, depth: number) => {
    let items = all
    if (all.length > MAX_TILES_PER_FOLDER) {
      const bySize = [...all].sort((a, b) => b.size - a.size)
      items = bySize.slice(0, MAX_TILES_PER_FOLDER - 1)
      const rest = bySize.slice(MAX_TILES_PER_FOLDER - 1)
      const restSize = rest.reduce((sum, node) => sum + Math.max(0, node.size), 0)
      const count = rest.reduce((sum, node) => sum + (node.lumped ?? 1), 0)
      items = [...items, lumpNode<N>(count, restSize)]
    }
    for (const { item, rect: tileRect } of squarify(items, (node) => node.size, rect)) {
      if (item.lumped !== undefined) {
        tiles.push({ node: item, rect: tileRect, depth, nested: false, lumped: item.lumped })
        continue
      }
      const inner = depth + 1 < options.maxDepth && item.directory ? innerRect(tileRect, options) : null
      const grandchildren = inner ? childrenOf(item) : undefined
      const nested = inner !== null && grandchildren !== undefined && grandchildren.length > 0
      tiles.push(nested ? { node: item, rect: tileRect, depth, nested, inner: inner! } : { node: item, rect: tileRect, depth, nested })
      if (nested) layLevel(grandchildren!, inner!, depth + 1)
    }
  }
  layLevel(children, bounds, 0)
  return tiles
}

/** The node standing for `count` of a folder's smallest entries, of `size` bytes in all. */
export function lumpNode<N extends TreemapNode>(count: number, size: number): N {
  return { name: `${count} smaller entries`, path: '', size, directory: false, lumped: count } as N
}

/** Where a folder's children go inside its tile, or null when the tile is too small for them. */
function innerRect(rect: Rect, options: LayoutOptions): Rect | null {
  if (rect.w < options.minNestedSide || rect.h < options.minNestedSide) return null
  const { padding, headerHeight } = options
  return {
    x: rect.x + padding,
    y: rect.y + headerHeight,
    w: rect.w - 2 * padding,
    h: rect.h - headerHeight - padding,
  }
}

/** The deepest tile under a point, or undefined where there is none. */
export function tileAt<N extends TreemapNode>(tiles: readonly Tile<N>[], x: number, y: number): Tile<N> | undefined {
  for (let i = tiles.length - 1; i >= 0; i--) {
    const { rect } = tiles[i]
    if (x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h) return tiles[i]
  }
  return undefined
}
