// The squarified layout: tiles of given areas in a rectangle, as near square as can be.

export interface Rect {
  x: number
  y: number
  w: number
  h: number
}

export interface Placed<T> {
  item: T
  rect: Rect
}

/**
 * The worst aspect ratio of a row of areas laid along a side of the given length, from the
 * row's sum, smallest and largest area alone: adding an item is then O(1).
 */
function worstRatio(sum: number, smallest: number, largest: number, side: number): number {
  const sideSquared = side * side
  const sumSquared = sum * sum
  return Math.max((sideSquared * largest) / sumSquared, sumSquared / (sideSquared * smallest))
}

/**
 * Squarified treemap: the items' rectangles tile `bounds`, each with area proportional to its
 * size, laid in rows along the shorter side so that tiles stay close to squares. Items of size
 * 0 or less get no tile. The result is in descending size order (ties keep their input order).
 */
export function squarify<T>(items: readonly T[], sizeOf: (item: T) => number, bounds: Rect): Placed<T>[] {
  const sized = items
    .map((item, index) => ({ item, size: sizeOf(item), index }))
    .filter((entry) => entry.size > 0 && Number.isFinite(entry.size))
    .sort((a, b) => b.size - a.size || a.index - b.index)
  const total = sized.reduce((sum, entry) => sum + entry.size, 0)
  if (total === 0 || bounds.w <= 0 || bounds.h <= 0) return []

  const scale = (bounds.w * bounds.h) / total
  const areas = sized.map((entry) => entry.size * scale)
  const placed: Placed<T>[] = []
  let { x, y, w, h } = bounds

  let start = 0
  while (start < areas.length) {
    const side = Math.min(w, h)
    // Grow the row while its worst tile gets no worse; the row always takes at least one item.
    let end = start + 1
    let sum = areas[start]
    let smallest = areas[start]
    let largest = areas[start]
    let worst = worstRatio(sum, smallest, largest, side)
    while (end < areas.length) {
      const area = areas[end]
      const next = worstRatio(sum + area, Math.min(smallest, area), Math.max(largest, area), side)
      if (next > worst) break
      sum += area
      smallest = Math.min(smallest, area)
      largest = Math.max(largest, area)
      worst = next
      end++
    }

    // The last row takes whatever space is left, so rounding never leaves a sliver uncovered.
    const last = end === areas.length
    if (w >= h) {
      // A column at the left, as wide as the row's area over the height.
      const columnWidth = last ? w : sum / h
      let offset = y
      for (let i = start; i < end; i++) {
        const tileHeight = i === end - 1 ? y + h - offset : areas[i] / columnWidth
        placed.push({ item: sized[i].item, rect: { x, y: offset, w: columnWidth, h: tileHeight } })
        offset += tileHeight
      }
      x += columnWidth
      w -= columnWidth
    } else {
      const rowHeight = last ? h : sum / w
      let offset = x
      for (let i = start; i < end; i++) {
        const tileWidth = i === end - 1 ? x + w - offset : areas[i] / rowHeight
        placed.push({ item: sized[i].item, rect: { x: offset, y, w: tileWidth, h: rowHeight } })
        offset += tileWidth
      }
      y += rowHeight
      h -= rowHeight
    }
    start = end
  }
  return placed
}
