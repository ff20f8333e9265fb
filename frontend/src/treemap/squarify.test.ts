import { describe, expect, it } from 'vitest'
import { squarify, type Placed, type Rect } from './squarify'

const identity = (size: number) => size
const area = (rect: Rect) => rect.w * rect.h

function overlap(a: Rect, b: Rect): number {
  const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x)
  const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y)
  return w > 0 && h > 0 ? w * h : 0
}

function ratio(rect: Rect): number {
  return Math.max(rect.w / rect.h, rect.h / rect.w)
}

describe('squarify', () => {
  it('lays out the textbook example in rows of near squares', () => {
    const tiles = squarify([6, 6, 4, 3, 2, 2, 1], identity, { x: 0, y: 0, w: 6, h: 4 })
    const rounded = tiles.map(({ rect }) => [rect.x, rect.y, rect.w, rect.h].map((v) => Math.round(v * 1000) / 1000))
    // Two 6s in a column of width 3; 4 and 3 across the top of the rest; then the small ones.
    expect(rounded.slice(0, 4)).toEqual([
      [0, 0, 3, 2],
      [0, 2, 3, 2],
      [3, 0, 1.714, 2.333],
      [4.714, 0, 1.286, 2.333],
    ])
  })

  const bounds = { x: 10, y: 20, w: 300, h: 200 }
  it.each([
    ['one item', [5]],
    ['equal items', Array(37).fill(1)],
    ['one huge and many tiny', [1e9, ...Array(500).fill(1)]],
    ['unsorted input', [3, 90, 1, 40, 7, 7, 2]],
    ['a long tail', Array.from({ length: 2000 }, (_, i) => 1 / (i + 1))],
  ])('covers the bounds exactly with areas in proportion: %s', (_, sizes) => {
    const tiles = squarify(sizes, identity, bounds)
    expect(tiles).toHaveLength(sizes.length)
    const total = sizes.reduce((a, b) => a + b, 0)
    // One check over all tiles: thousands of expect calls would be most of the run time.
    const misplaced = tiles.filter(
      ({ item, rect }) =>
        Math.abs(area(rect) - (item / total) * area(bounds)) > 1e-6 ||
        rect.x < bounds.x - 1e-9 ||
        rect.y < bounds.y - 1e-9 ||
        rect.x + rect.w > bounds.x + bounds.w + 1e-6 ||
        rect.y + rect.h > bounds.y + bounds.h + 1e-6,
    )
    expect(misplaced).toEqual([])
    const covered = tiles.reduce((sum, { rect }) => sum + area(rect), 0)
    expect(covered).toBeCloseTo(area(bounds), 4)
    // Neighbours only touch: any overlap would be counted twice in the covered area.
    for (let i = 1; i < Math.min(tiles.length, 60); i++) expect(overlap(tiles[i - 1].rect, tiles[i].rect)).toBeLessThan(1e-6)
  })

  it('makes equal items in a square into squares', () => {
    const tiles = squarify(Array(16).fill(1), identity, { x: 0, y: 0, w: 400, h: 400 })
    for (const { rect } of tiles) expect(ratio(rect)).toBeCloseTo(1, 6)
  })

  it('keeps tiles far squarer than slicing would', () => {
    const sizes = Array.from({ length: 200 }, (_, i) => 1000 - i * 4)
    const tiles = squarify(sizes, identity, { x: 0, y: 0, w: 800, h: 500 })
    const worst = Math.max(...tiles.map(({ rect }) => ratio(rect)))
    // Slicing 200 items across 800 px gives ratios over 100.
    expect(worst).toBeLessThan(4)
  })

  it.each([
    ['zero, negative and non-finite sizes', [0, -4, Number.NaN, Number.POSITIVE_INFINITY], []],
    ['zeros among real sizes', [0, 3, 0, 1], [3, 1]],
  ])('leaves out %s', (_, sizes, kept) => {
    expect(squarify(sizes, identity, bounds).map(({ item }) => item)).toEqual(kept)
  })

  it.each([
    ['no width', { x: 0, y: 0, w: 0, h: 10 }],
    ['no height', { x: 0, y: 0, w: 10, h: 0 }],
  ])('places nothing in bounds with %s', (_, empty) => {
    expect(squarify([1, 2], identity, empty)).toEqual([])
  })

  it('orders tiles largest first, equal sizes in input order', () => {
    const items = [
      { name: 'a', size: 1 },
      { name: 'b', size: 5 },
      { name: 'c', size: 1 },
    ]
    const tiles: Placed<(typeof items)[number]>[] = squarify(items, (item) => item.size, bounds)
    expect(tiles.map(({ item }) => item.name)).toEqual(['b', 'a', 'c'])
  })
})
