import type { EntryChange } from '../model/entry'
import { squarify, type Rect } from './squarify'

/** What the treemap needs of an entry; explorer entries have this shape. */
export interface TreemapNode {
  name: string
  path: string
  size: number
  directory: boolean
  diff?: EntryChange
}

export interface Tile<N extends TreemapNode = TreemapNode> {
  node: N
  rect: Rect
  /** 0 for the tiles of the treemap's root's children. */
  depth: number
  /** Whether the tile shows its children inside it (and so has a label strip on top). */
  nested: boolean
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
  const layLevel = (items: readonly N[], rect: Rect, depth: number) => {
    for (const { item, rect: tileRect } of squarify(items, (node) => node.size, rect)) {
      const inner = depth + 1 < options.maxDepth && item.directory ? innerRect(tileRect, options) : null
      const grandchildren = inner ? childrenOf(item) : undefined
      const nested = inner !== null && grandchildren !== undefined && grandchildren.length > 0
      tiles.push({ node: item, rect: tileRect, depth, nested })
      if (nested) layLevel(grandchildren!, inner!, depth + 1)
    }
  }
  layLevel(children, bounds, 0)
  return tiles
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
