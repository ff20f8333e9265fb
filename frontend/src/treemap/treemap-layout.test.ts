import { describe, expect, it } from 'vitest'
import { layoutTreemap, MAX_TILES_PER_FOLDER, tileAt, type LayoutOptions, type TreemapNode } from './treemap-layout'

interface Node extends TreemapNode {
  kids?: Node[]
}

const file = (path: string, size: number): Node => ({ name: path.split('/').pop()!, path, size, directory: false })
const folder = (path: string, kids: Node[] | undefined, size = kids?.reduce((sum, kid) => sum + kid.size, 0) ?? 0): Node => ({
  name: path.split('/').pop()!,
  path,
  size,
  directory: true,
  kids,
})

const tree = [
  folder('/r/big', [folder('/r/big/inner', [file('/r/big/inner/deep.bin', 300)]), file('/r/big/b.bin', 300)]),
  folder('/r/unloaded', undefined, 200),
  file('/r/small.txt', 200),
]
const bounds = { x: 0, y: 0, w: 400, h: 300 }
const options: LayoutOptions = { maxDepth: 3, headerHeight: 14, padding: 2, minNestedSide: 28 }
const kidsOf = (node: Node) => node.kids

describe('layoutTreemap', () => {
  it('nests loaded folders, parents before children, down to the depth limit', () => {
    const tiles = layoutTreemap(tree, kidsOf, bounds, options)
    expect(tiles.map((tile) => [tile.node.path, tile.depth, tile.nested])).toEqual([
      ['/r/big', 0, true],
      ['/r/big/inner', 1, true],
      ['/r/big/inner/deep.bin', 2, false],
      ['/r/big/b.bin', 1, false],
      ['/r/unloaded', 0, false],
      ['/r/small.txt', 0, false],
    ])
  })

  it("keeps children inside their folder's well, below its name strip", () => {
    const tiles = layoutTreemap(tree, kidsOf, bounds, options)
    const big = tiles[0].rect
    const well = tiles[0].inner!
    expect(well.y).toBeGreaterThanOrEqual(big.y + options.headerHeight)
    expect(well.x).toBeGreaterThanOrEqual(big.x + options.padding)
    expect(well.x + well.w).toBeLessThanOrEqual(big.x + big.w - options.padding + 1e-9)
    expect(well.y + well.h).toBeLessThanOrEqual(big.y + big.h - options.padding + 1e-9)
    for (const child of tiles.filter((tile) => tile.node.path.startsWith('/r/big/'))) {
      expect(child.rect.x).toBeGreaterThanOrEqual(well.x)
      expect(child.rect.y).toBeGreaterThanOrEqual(well.y)
      expect(child.rect.x + child.rect.w).toBeLessThanOrEqual(well.x + well.w + 1e-9)
      expect(child.rect.y + child.rect.h).toBeLessThanOrEqual(well.y + well.h + 1e-9)
    }
    // Only a tile that shows children has a well to paint.
    expect(tiles.filter((tile) => tile.inner).map((tile) => tile.node.path)).toEqual(['/r/big', '/r/big/inner'])
  })

  it.each([
    ['one level', { ...options, maxDepth: 1 }, ['/r/big', '/r/unloaded', '/r/small.txt']],
    ['folders too small to nest', { ...options, minNestedSide: 1000 }, ['/r/big', '/r/unloaded', '/r/small.txt']],
  ])('shows no children with %s', (_, limits, paths) => {
    const tiles = layoutTreemap(tree, kidsOf, bounds, limits)
    expect(tiles.map((tile) => tile.node.path)).toEqual(paths)
    expect(tiles.every((tile) => !tile.nested)).toBe(true)
  })
})

describe('tileAt', () => {
  const tiles = layoutTreemap(tree, kidsOf, bounds, options)
  const centre = (path: string) => {
    const { rect } = tiles.find((tile) => tile.node.path === path)!
    return [rect.x + rect.w / 2, rect.y + rect.h / 2] as const
  }

  it.each(['/r/big/inner/deep.bin', '/r/big/b.bin', '/r/unloaded', '/r/small.txt'])('finds %s at its centre', (path) => {
    expect(tileAt(tiles, ...centre(path))?.node.path).toBe(path)
  })

  it("finds the folder on its name strip, and nothing outside the map", () => {
    const big = tiles[0].rect
    expect(tileAt(tiles, big.x + 5, big.y + 3)?.node.path).toBe('/r/big')
    expect(tileAt(tiles, -1, 10)).toBeUndefined()
    expect(tileAt(tiles, bounds.w, 10)).toBeUndefined()
  })
})

describe('a folder of very many entries', () => {
  it('lays out the largest one by one and the smallest as one tile of their total size', () => {
    const many = Array.from({ length: MAX_TILES_PER_FOLDER + 500 }, (_, i) => file(`/m/f${i}`, 10_000 - i))
    const tiles = layoutTreemap(many, () => undefined, { x: 0, y: 0, w: 1000, h: 800 }, options)
    expect(tiles).toHaveLength(MAX_TILES_PER_FOLDER)
    const lumps = tiles.filter((tile) => tile.lumped !== undefined)
    expect(lumps.map((tile) => tile.lumped)).toEqual([501])
    const restSize = many.slice(MAX_TILES_PER_FOLDER - 1).reduce((sum, node) => sum + node.size, 0)
    expect(lumps[0].node.size).toBe(restSize)
    // The largest entries keep tiles of their own.
    expect(tiles.some((tile) => tile.node.path === '/m/f0')).toBe(true)
  })
})
