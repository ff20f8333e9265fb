// The backend's treemap_layout answer, and what the page reads from it: a tile's path, entry
// and place among its siblings.

import type { TreemapAnswer, TreemapLeanAnswer, TreemapNames } from '../bridge/treemap-answer'
import type { ExplorerEntry } from '../model/entry'
import { joinPath } from '../model/path'

export const TILE_FOLDER = 1
export const TILE_REST = 2
export const TILE_NEW = 4
export const TILE_DELETED = 8
/** Of the type asked for with the map (a file of it, or a merged tile holding one). */
export const TILE_OF_TYPE = 16

/** The answer with its numbers in typed arrays, for painting and lookups without boxing. */
export interface TreemapTiles {
  width: number
  height: number
  count: number
  compared: boolean
  kinds: string[]
  rects: Int32Array
  parents: Int32Array
  kind: Uint8Array
  flags: Uint8Array
  /** Bytes; -1 for a tile of a lean answer whose names have not come yet. */
  sizes: number[]
  changes: number[] | undefined
  /** Empty for a merged tile, and for a tile whose name has not come yet. */
  names: string[]
  merged: Map<number, number>
  /** The same map with every tile's name and size: at once for a full answer. */
  named: Promise<TreemapTiles>
  /** The folder whose map this is: tile paths start here. */
  rootPath: string
  /** The file type whose tiles are flagged TILE_OF_TYPE; empty when none was asked for. */
  highlightType: string
  highlighted: boolean
}

export function tilesOf(answer: TreemapAnswer, rootPath: string, highlightType = ''): TreemapTiles {
  if (answer.lean) return leanTilesOf(answer, rootPath, highlightType)
  const merged = new Map<number, number>()
  for (let i = 0; i + 1 < answer.merged.length; i += 2) merged.set(answer.merged[i], answer.merged[i + 1])
  // Its promise of names refers to the tiles themselves: set once they exist.
  const tiles = {
    width: answer.width,
    height: answer.height,
    count: answer.count,
    compared: answer.compared,
    kinds: answer.kinds,
    rects: Int32Array.from(answer.rects),
    parents: Int32Array.from(answer.parents),
    kind: Uint8Array.from(answer.kind),
    flags: Uint8Array.from(answer.flags),
    sizes: answer.sizes,
    changes: answer.changes,
    names: answer.names,
    merged,
    rootPath,
    highlightType,
    highlighted: highlightType !== '',
  } as TreemapTiles
  tiles.named = Promise.resolve(tiles)
  return tiles
}

// The promised named tiles of each lean map, settled by withNames.
const namesFor = new WeakMap<TreemapTiles, (named: TreemapTiles) => void>()

/**
 * The tiles of a lean answer, laid out straight into the arrays painting reads. Names and sizes
 * are known for the tiles that show them; withNames adds the rest when treemap_names answers.
 */
function leanTilesOf(answer: TreemapLeanAnswer, rootPath: string, highlightType: string): TreemapTiles {
  const count = answer.count
  const boxes = answer.boxes
  const rects = new Int32Array(4 * count)
  for (let at = 0; at < 4 * count; at += 4) {
    const x = boxes[at]
    const y = boxes[at + 1]
    rects[at] = x
    rects[at + 1] = y
    rects[at + 2] = x + boxes[at + 2]
    rects[at + 3] = y + boxes[at + 3]
  }
  const parents = new Int32Array(count)
  for (let run = 0, at = 0; run + 1 < answer.runs.length; run += 2) {
    parents.fill(answer.runs[run], at, at + answer.runs[run + 1])
    at += answer.runs[run + 1]
  }
  const names = new Array<string>(count).fill('')
  const sizes = new Array<number>(count).fill(-1)
  for (let k = 0; k < answer.named.length; k++) {
    names[answer.named[k]] = answer.names[k]
    sizes[answer.named[k]] = answer.sizes[k]
  }
  const merged = new Map<number, number>()
  for (let i = 0; i + 1 < answer.merged.length; i += 2) merged.set(answer.merged[i], answer.merged[i + 1])
  const tiles = {
    width: answer.width,
    height: answer.height,
    count,
    compared: answer.compared,
    kinds: answer.kinds,
    rects,
    parents,
    kind: answer.kind instanceof Uint8Array ? answer.kind : Uint8Array.from(answer.kind),
    flags: answer.flags instanceof Uint8Array ? answer.flags : Uint8Array.from(answer.flags),
    sizes,
    changes: answer.changes,
    names,
    merged,
    rootPath,
    highlightType,
    highlighted: highlightType !== '',
  } as TreemapTiles
  tiles.named = new Promise((resolve) => namesFor.set(tiles, resolve))
  return tiles
}

/** Whether tile `i`'s name and size, and the names of the folders around it, are known yet. */
export function tileNamed(tiles: TreemapTiles, i: number): boolean {
  for (let at = i; at >= 0; at = tiles.parents[at]) if (tiles.sizes[at] < 0) return false
  return true
}

/**
 * The map with every name and size treemap_names answered for it, the same arrays to paint from;
 * whoever waits on `tiles.named` gets it.
 */
export function withNames(tiles: TreemapTiles, answer: TreemapNames): TreemapTiles {
  if (answer.count !== tiles.count) return tiles
  const named: TreemapTiles = { ...tiles, names: answer.names, sizes: answer.sizes }
  named.named = Promise.resolve(named)
  namesFor.get(tiles)?.(named)
  return named
}

export interface TileRect {
  x: number
  y: number
  w: number
  h: number
}

export function tileRect(tiles: TreemapTiles, i: number): TileRect {
  const r = tiles.rects
  return { x: r[4 * i], y: r[4 * i + 1], w: r[4 * i + 2] - r[4 * i], h: r[4 * i + 3] - r[4 * i + 1] }
}

export const isFolder = (tiles: TreemapTiles, i: number) => (tiles.flags[i] & TILE_FOLDER) !== 0
export const isMerged = (tiles: TreemapTiles, i: number) => (tiles.flags[i] & TILE_REST) !== 0

/** The names from the map's folder down to tile `i`. */
export function tileWords(tiles: TreemapTiles, i: number): string[] {
  const words: string[] = []
  for (let at = i; at >= 0; at = tiles.parents[at]) words.push(tiles.names[at])
  return words.reverse()
}

/** The full path of tile `i`; a merged tile's is its folder's. */
export function tilePath(tiles: TreemapTiles, i: number): string {
  const start = isMerged(tiles, i) ? tiles.parents[i] : i
  return start < 0 ? tiles.rootPath : tileWords(tiles, start).reduce((path, word) => joinPath(path, word), tiles.rootPath)
}

/** What a tile stands for as the page's entries do: for selection, menus and the tooltip. */
export function tileEntry(tiles: TreemapTiles, i: number): ExplorerEntry {
  const flags = tiles.flags[i]
  const size = tiles.sizes[i]
  const entry: ExplorerEntry = {
    id: '',
    name: tiles.names[i],
    path: tilePath(tiles, i),
    size,
    directory: (flags & TILE_FOLDER) !== 0,
  }
  if (tiles.changes) {
    const deleted = (flags & TILE_DELETED) !== 0
    // As the listings say it: a deleted entry keeps its stored size, which it lost whole.
    entry.diff = { new_flag: (flags & TILE_NEW) !== 0, deleted_flag: deleted, prevsize: deleted ? size : size - tiles.changes[i] }
  }
  return entry
}

/** The size change of tile `i` when compared, else 0. */
export const tileChange = (tiles: TreemapTiles, i: number) => tiles.changes?.[i] ?? 0

/** The folder tile around tile `i` (itself for a folder), or -1 at the top. */
export function folderTileOf(tiles: TreemapTiles, i: number): number {
  return isFolder(tiles, i) && !isMerged(tiles, i) ? i : tiles.parents[i]
}

/**
 * The deepest tile under a point of the map, -1 where there is none. Tiles of one depth do not
 * overlap and deeper ones come later, so the last tile holding the point is the one on top; a
 * walk over the rectangles costs less than a hit map of every pixel built for each map.
 */
export function tileAt(tiles: TreemapTiles, x: number, y: number): number {
  const px = Math.floor(x)
  const py = Math.floor(y)
  if (px < 0 || py < 0 || px >= tiles.width || py >= tiles.height) return -1
  const r = tiles.rects
  for (let i = tiles.count - 1; i >= 0; i--) {
    const at = 4 * i
    if (px >= r[at] && py >= r[at + 1] && px < r[at + 2] && py < r[at + 3]) return i
  }
  return -1
}

/** The next tile among the siblings of `i` in `step` direction (+1, -1), or `i` at the end. */
export function siblingOf(tiles: TreemapTiles, i: number, step: 1 | -1): number {
  // A folder's children are laid out together, so its tiles are contiguous.
  const at = i + step
  return at >= 0 && at < tiles.count && tiles.parents[at] === tiles.parents[i] ? at : i
}

/** The first child tile of `i`, or -1 when none is shown. */
export function firstChildOf(tiles: TreemapTiles, i: number): number {
  for (let at = i + 1; at < tiles.count; at++) if (tiles.parents[at] === i) return at
  return -1
}
