// treemap_layout answers a folder's map as one array per field: the page gets no record per
// entry, however many entries the tree holds.

/** treemap_layout as it comes over the wire: one array per field, tiles parents first. */
export interface TreemapAnswer {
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

