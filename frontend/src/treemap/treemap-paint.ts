// Painting laid-out tiles pixel by pixel: a map of a hundred thousand tiles is one pass over
// an image. Which tile is under the pointer is found from the tile arrays when asked.

import { formatSize } from '../model/format'
import { backgroundColour, changeColour, fileKindColours, labelColour, type FileKind, type Rgb } from './treemap-colours'
import { isFolder, isMerged, tileChange, TILE_DELETED, TILE_FOLDER, TILE_NEW, TILE_OF_TYPE, TILE_REST, type TreemapTiles } from './treemap-tiles'
import type { ColourMode } from './treemap-draw'

/** The face of merged tiles: many entries too small to show, darker than any kind. */
export const mergedColour: Rgb = [92, 88, 84]

/** A folder's frame and name band, lighter than the background so nesting reads at once. */
export const folderFrameColour: Rgb = [110, 104, 96]

/** How bright the tiles not of a highlighted type stay. */
export const DIMMED = 0.28

/** The face of tile `i` before shading. */
export function tileFace(tiles: TreemapTiles, i: number, mode: ColourMode, largestChange: number): Rgb {
  if (mode === 'change') return changeColour(tileChange(tiles, i), largestChange)
  if (isMerged(tiles, i)) return mergedColour
  if (isFolder(tiles, i)) return folderFrameColour
  return fileKindColours[tiles.kinds[tiles.kind[i]] as FileKind] ?? fileKindColours.other
}

export function largestChangeOf(tiles: TreemapTiles): number {
  let largest = 0
  if (tiles.changes) for (const change of tiles.changes) largest = Math.max(largest, Math.abs(change))
  return largest
}

/** Whether tile `i` is drawn dimmed: a type is highlighted and the tile is not of it. */
export const isDimmed = (tiles: TreemapTiles, i: number) => tiles.highlighted && (tiles.flags[i] & TILE_OF_TYPE) === 0

/** The top of the area a folder tile's children fill: below its name band, or its frame. */
function bandOf(w: number, h: number): number {
  return w >= BAND_MIN_WIDTH && h >= BAND_MIN_HEIGHT ? 14 : 1
}

/**
 * Every tile in order onto an image of the map's size. Files are shaded from a light top to a
 * dark bottom with a lit left and top edge, each on its own, so neighbours of one colour stay
 * apart and a folder (flat, framed) never reads as a file. New entries get one diagonal stripe,
 * deleted ones two, so colour is never the only sign. Rows of one colour are filled whole, and a
 * folder whose children are shown gets its band and frame only: its children cover the rest, so
 * each pixel is written about once however deep the map goes.
 */
export function paintTiles(tiles: TreemapTiles, mode: ColourMode, image: ImageData): ImageData {
  const { width, height } = image
  const pixels = new Uint32Array(image.data.buffer, image.data.byteOffset, width * height)
  pixels.fill(pack(backgroundColour, 1))
  const largestChange = mode === 'change' ? largestChangeOf(tiles) : 0
  const rects = tiles.rects
  const parents = tiles.parents
  const flagsOf = tiles.flags
  const hasChildren = new Uint8Array(tiles.count)
  for (let i = 0; i < tiles.count; i++) if (parents[i] >= 0) hasChildren[parents[i]] = 1
  // Of a map of many small files most tiles are a few pixels of one flat colour: the faces of
  // each kind are looked up and packed once, not per tile.
  const kindFaces = tiles.kinds.map((kind) => fileKindColours[kind as FileKind] ?? fileKindColours.other)
  let lastFace: Rgb | undefined
  let lastDim = 1
  let lastColour = 0
  for (let i = 0; i < tiles.count; i++) {
    const x0 = Math.max(0, rects[4 * i])
    const y0 = Math.max(0, rects[4 * i + 1])
    const x1 = Math.min(width, rects[4 * i + 2])
    const y1 = Math.min(height, rects[4 * i + 3])
    if (x1 <= x0 || y1 <= y0) continue
    const flags = flagsOf[i]
    const folder = (flags & TILE_FOLDER) !== 0
    const face =
      mode === 'change' ? changeColour(tileChange(tiles, i), largestChange) : (flags & TILE_REST) !== 0 ? mergedColour : folder ? folderFrameColour : kindFaces[tiles.kind[i]]
    const dim = tiles.highlighted && (flags & TILE_OF_TYPE) === 0 ? DIMMED : 1
    const h = y1 - y0
    const stripes = mode === 'change' ? ((flags & TILE_DELETED) !== 0 ? 2 : (flags & TILE_NEW) !== 0 ? 1 : 0) : 0
    const mark = stripes === 0 ? 0 : pack(face, 1.45 * dim)
    const striped = (x: number, y: number) => (x + y) % 8 === 0 || (stripes === 2 && (x - y + 8 * height) % 8 === 0)
    if (folder && hasChildren[i] === 1) {
      // The children tile the inside exactly: only the band and the frame are the folder's.
      const colour = pack(face, dim)
      const inside = y0 + bandOf(rects[4 * i + 2] - rects[4 * i], rects[4 * i + 3] - rects[4 * i + 1])
      for (let y = y0; y < y1; y++) {
        const row = y * width
        if (y < inside || y === y1 - 1) {
          pixels.fill(colour, row + x0, row + x1)
          if (stripes !== 0) for (let x = x0; x < x1; x++) if (striped(x, y)) pixels[row + x] = mark
        } else {
          pixels[row + x0] = stripes !== 0 && striped(x0, y) ? mark : colour
          pixels[row + x1 - 1] = stripes !== 0 && striped(x1 - 1, y) ? mark : colour
        }
      }
      continue
    }
    // A leaf leaves its right and bottom pixel to what is behind it: the gaps are the borders.
    const gap = !folder && x1 - x0 > 3 && h > 3 ? 1 : 0
    const shaded = !folder && x1 - x0 >= 4 && h >= 4
    const right = x1 - gap
    if (shaded) {
      const edge = pack(face, 1.3 * dim)
      for (let y = y0; y < y1 - gap; y++) {
        const row = y * width
        const light = y === y0 ? 1.3 : 1.12 - (0.3 * (y - y0)) / h
        pixels.fill(pack(face, light * dim), row + x0, row + right)
        pixels[row + x0] = edge
      }
    } else {
      // Neighbours are mostly of one kind: the colour of the last is often this one's.
      if (face !== lastFace || dim !== lastDim) {
        lastFace = face
        lastDim = dim
        lastColour = pack(face, dim)
      }
      const colour = lastColour
      // A few pixels a row: written one by one, cheaper than a fill call each.
      for (let y = y0; y < y1 - gap; y++) {
        const row = y * width
        for (let at = row + x0; at < row + right; at++) pixels[at] = colour
      }
    }
    if (stripes === 0) continue
    for (let y = y0; y < y1 - gap; y++) for (let x = x0; x < right; x++) if (striped(x, y)) pixels[y * width + x] = mark
  }
  return image
}

/** A colour as one pixel of the image (little-endian RGBA), lit by `light`. */
function pack(rgb: Rgb, light: number): number {
  return ((255 << 24) | (clamp(rgb[2] * light) << 16) | (clamp(rgb[1] * light) << 8) | clamp(rgb[0] * light)) >>> 0
}

function dimmed(rgb: Rgb): Rgb {
  return [rgb[0] * DIMMED, rgb[1] * DIMMED, rgb[2] * DIMMED]
}

function clamp(v: number): number {
  return v <= 0 ? 0 : v >= 255 ? 255 : v | 0
}

const labelFont = '11px ui-sans-serif, system-ui, sans-serif'
const MIN_LABEL_WIDTH = 44
const MIN_LABEL_HEIGHT = 14
// The backend's name band: folders at least this large carry their name on top.
const BAND_MIN_WIDTH = 48
const BAND_MIN_HEIGHT = 40

/** Names on the tiles with room for them: folders in their band, files with their size. */
export function drawLabels(ctx: CanvasRenderingContext2D, tiles: TreemapTiles, mode: ColourMode) {
  ctx.font = labelFont
  ctx.textBaseline = 'top'
  const largestChange = mode === 'change' ? largestChangeOf(tiles) : 0
  const average = ctx.measureText('abcdefghijklmnopqrstuvwxyz').width / 26
  const rects = tiles.rects
  for (let i = 0; i < tiles.count; i++) {
    const w = rects[4 * i + 2] - rects[4 * i]
    const h = rects[4 * i + 3] - rects[4 * i + 1]
    if (w < MIN_LABEL_WIDTH || h < MIN_LABEL_HEIGHT) continue
    const folder = isFolder(tiles, i) && !isMerged(tiles, i)
    if (folder && (w < BAND_MIN_WIDTH || h < BAND_MIN_HEIGHT)) continue
    const x = rects[4 * i] + 3
    const y = rects[4 * i + 1] + (folder ? 1 : 2)
    const merged = tiles.merged.get(i)
    const name = merged !== undefined ? `${merged} smaller entries` : tiles.names[i]
    const face = tileFace(tiles, i, mode, largestChange)
    ctx.fillStyle = labelColour(isDimmed(tiles, i) ? dimmed(face) : face)
    fillClipped(ctx, name, x, y, w - 6, average)
    if (!folder && h >= 30) fillClipped(ctx, formatSize(tiles.sizes[i]), x, y + 13, w - 6, average)
  }
}

/** Text cut with an ellipsis to a width: guessed from the average letter, then checked once. */
function fillClipped(ctx: CanvasRenderingContext2D, text: string, x: number, y: number, maxWidth: number, average: number) {
  let shown = text
  if (text.length * average > maxWidth * 0.8) {
    const fits = Math.max(0, Math.floor(maxWidth / average) - 1)
    if (ctx.measureText(text).width > maxWidth) shown = fits > 0 ? `${text.slice(0, fits)}…` : ''
  }
  if (shown) ctx.fillText(shown, x, y, maxWidth)
}
