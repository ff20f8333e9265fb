// Drawing laid-out tiles on a canvas.

import { formatSize } from '../model/format'
import {
  backgroundColour,
  changeColour,
  changeMarkOf,
  changeOf,
  css,
  fileKindColours,
  fileKindOf,
  folderColour,
  labelColour,
  wellOf,
  type Rgb,
} from './treemap-colours'
import type { Tile, TreemapNode } from './treemap-layout'

export type ColourMode = 'kind' | 'change'

/** The face colour of a tile: by file kind, or by change when comparing. */
export function faceOf(tile: Tile, mode: ColourMode, largestChange: number): Rgb {
  if (mode === 'change') return changeColour(changeOf(tile.node), largestChange)
  if (tile.node.directory) return folderColour
  return fileKindColours[fileKindOf(tile.node.name)]
}

/** The largest change among the tiles in view: the ends of the diverging scale. */
export function largestChangeOf(tiles: readonly Tile[]): number {
  let largest = 0
  for (const tile of tiles) largest = Math.max(largest, Math.abs(changeOf(tile.node)))
  return largest
}

/** Stripe patterns for new (one diagonal) and deleted (crossed diagonals) entries. */
export function markPatterns(ctx: CanvasRenderingContext2D, scale: number): Record<'new' | 'deleted', CanvasPattern | null> {
  const make = (crossed: boolean) => {
    const size = Math.round(8 * scale)
    const canvas = document.createElement('canvas')
    canvas.width = size
    canvas.height = size
    const g = canvas.getContext('2d')
    if (!g) return null
    g.strokeStyle = 'rgb(255 255 255 / 0.55)'
    g.lineWidth = Math.max(1, 1.5 * scale)
    g.beginPath()
    g.moveTo(0, size)
    g.lineTo(size, 0)
    if (crossed) {
      g.moveTo(0, 0)
      g.lineTo(size, size)
    }
    g.stroke()
    return ctx.createPattern(canvas, 'repeat')
  }
  return { new: make(false), deleted: make(true) }
}

const labelFont = '11px ui-sans-serif, system-ui, sans-serif'
const MIN_LABEL_WIDTH = 44
const MIN_LABEL_HEIGHT = 14

/**
 * Paints the tiles in order on a canvas already scaled to CSS pixels. Each face is drawn one
 * pixel short on its right and bottom over the dark background, so the gaps are the borders:
 * one fill per tile keeps a map of 100,000 files fast.
 */
export function drawTreemap(
  ctx: CanvasRenderingContext2D,
  tiles: readonly Tile<TreemapNode>[],
  width: number,
  height: number,
  mode: ColourMode,
  patterns: Record<'new' | 'deleted', CanvasPattern | null>,
) {
  ctx.clearRect(0, 0, width, height)
  ctx.fillStyle = css(backgroundColour)
  ctx.fillRect(0, 0, width, height)
  const largestChange = mode === 'change' ? largestChangeOf(tiles) : 0

  let lastFill = ''
  const labelled: { tile: Tile; face: Rgb; halo: boolean }[] = []
  for (const tile of tiles) {
    const { x, y, w, h } = tile.rect
    const face = faceOf(tile, mode, largestChange)
    const fill = css(face)
    if (fill !== lastFill) {
      ctx.fillStyle = fill
      lastFill = fill
    }
    const gap = w > 3 && h > 3 ? 1 : 0
    ctx.fillRect(x, y, w - gap, h - gap)
    const mark = mode === 'change' ? changeMarkOf(tile.node) : undefined
    if (mark && patterns[mark] && w > 2 && h > 2) {
      ctx.fillStyle = patterns[mark]!
      ctx.fillRect(x, y, w - gap, h - gap)
      lastFill = ''
      if (mark === 'deleted' && w > 6 && h > 6) {
        // A dashed edge: gone entries read as outlines of what was there.
        ctx.save()
        ctx.setLineDash([3, 2])
        ctx.strokeStyle = 'rgb(255 255 255 / 0.9)'
        ctx.lineWidth = 1
        ctx.strokeRect(x + 1.5, y + 1.5, w - 4, h - 4)
        ctx.restore()
      }
    }
    if (tile.inner) {
      // A darker well under the children: the gaps between them show even where they and
      // their folder have one colour (all unchanged, say), and the folder's own colour frames them.
      ctx.fillStyle = css(wellOf(face))
      ctx.fillRect(tile.inner.x, tile.inner.y, tile.inner.w, tile.inner.h)
      lastFill = ''
    }
    // Over the stripes of a new or deleted entry the text gets a dark halo to stay readable.
    if (w >= MIN_LABEL_WIDTH && h >= MIN_LABEL_HEIGHT) labelled.push({ tile, face, halo: mark !== undefined })
  }

  // Labels after all faces, so a later sibling never paints over an earlier label.
  ctx.font = labelFont
  ctx.textBaseline = 'top'
  ctx.lineJoin = 'round'
  ctx.lineWidth = 3
  ctx.strokeStyle = css(backgroundColour, 0.85)
  for (const { tile, face, halo } of labelled) {
    const { x, y, w, h } = tile.rect
    ctx.fillStyle = labelColour(face)
    drawClipped(ctx, tile.node.name, x + 3, y + 2, w - 6, halo)
    // A folder's strip holds its name only; a leaf with room shows its size beneath.
    if (!tile.nested && h >= 30) drawClipped(ctx, formatSize(tile.node.size), x + 3, y + 15, w - 6, halo)
  }
}

/** Text cut with an ellipsis to fit a width, over a halo when asked. */
function drawClipped(ctx: CanvasRenderingContext2D, text: string, x: number, y: number, maxWidth: number, halo = false) {
  const put = (shown: string) => {
    if (halo) ctx.strokeText(shown, x, y)
    ctx.fillText(shown, x, y)
  }
  if (ctx.measureText(text).width <= maxWidth) {
    put(text)
    return
  }
  let low = 0
  let high = text.length
  while (low < high) {
    const mid = Math.ceil((low + high) / 2)
    if (ctx.measureText(`${text.slice(0, mid)}…`).width <= maxWidth) low = mid
    else high = mid - 1
  }
  if (low > 0) put(`${text.slice(0, low)}…`)
}
