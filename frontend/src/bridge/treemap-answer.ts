// treemap_layout answers a folder's map as one array per field: the page gets no record per
// entry, however many entries the tree holds.

/** treemap_layout as it comes over the wire: one array per field, tiles parents first. */
export type TreemapAnswer = TreemapFullAnswer | TreemapLeanAnswer

/** The answer without `lean`: every column of every tile. */
export interface TreemapFullAnswer {
  lean?: undefined
  width: number
  height: number
  count: number
  compared: boolean
  /** Colour class names; a tile's `kind` indexes this list. */
  kinds: string[]
  /** x0, y0, x1, y1 of every tile in whole pixels. */
  rects: number[]
  parents: number[]
  depths: number[]
  kind: number[]
  flags: number[]
  sizes: number[]
  changes?: number[]
  names: string[]
  /** Pairs: a merged tile's index, how many entries it stands for. */
  merged: number[]
}


/**
 * The answer with `lean: true`: what painting needs, the names and sizes only of the tiles that
 * show them (folders with a name band, files and merged tiles with a label); treemap_names
 * brings the rest.
 */
export interface TreemapLeanAnswer {
  lean: true
  width: number
  height: number
  count: number
  compared: boolean
  kinds: string[]
  /** x, y, width, height of every tile in whole pixels. These four columns come as typed arrays. */
  boxes: ArrayLike<number>
  /** Pairs: a parent tile (-1 at the top), how many tiles in a row have it. */
  runs: ArrayLike<number>
  kind: ArrayLike<number>
  flags: ArrayLike<number>
  changes?: number[]
  /** The tiles whose names and sizes are given, in order; `names` and `sizes` follow it. */
  named: number[]
  names: string[]
  sizes: number[]
  merged: number[]
}

/** treemap_names: every tile's name and size, in the order of the tiles of the same map. */
export interface TreemapNames {
  count: number
  names: string[]
  sizes: number[]
}
