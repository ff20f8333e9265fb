import { describe, expect, it } from 'vitest'
import { answer, leanAnswer } from './test-answers'
import { DIMMED, paintTiles } from './treemap-paint'
import { folderTileOf, siblingOf, tileAt, tileEntry, tileNamed, tilePath, tilesOf, TILE_FOLDER, TILE_OF_TYPE, TILE_REST, withNames, type TreemapTiles } from './treemap-tiles'

const tiles = tilesOf(answer, '/r')

describe('tiles of a treemap answer', () => {
  it.each([
    [0, '/r/docs', true],
    [3, '/r/docs/a.pdf', false],
    // A merged tile is no entry of its own: it is found at its folder.
    [4, '/r/docs', false],
    [2, '/r/new.txt', false],
  ])('tile %i is %s', (tile, path, directory) => {
    expect(tilePath(tiles, tile)).toBe(path)
    expect(tileEntry(tiles, tile).directory).toBe(directory)
  })

  it('tells the change as the listings do: deleted entries lost their stored size, new ones had none', () => {
    expect(tileEntry(tiles, 1).diff).toEqual({ new_flag: false, deleted_flag: true, prevsize: 300 })
    expect(tileEntry(tiles, 2).diff).toEqual({ new_flag: true, deleted_flag: false, prevsize: 0 })
    expect(tileEntry(tiles, 0).diff).toEqual({ new_flag: false, deleted_flag: false, prevsize: 500 })
    expect(tiles.merged.get(4)).toBe(12)
  })

  it('moves among siblings only, and finds the folder around a file', () => {
    expect([siblingOf(tiles, 0, 1), siblingOf(tiles, 2, 1), siblingOf(tiles, 3, 1), siblingOf(tiles, 4, 1), siblingOf(tiles, 3, -1)]).toEqual([1, 2, 4, 4, 3])
    expect([folderTileOf(tiles, 3), folderTileOf(tiles, 0), folderTileOf(tiles, 1)]).toEqual([0, 0, -1])
  })

  it('finds the deepest tile under every point of the map, none outside it', () => {
    const at = (x: number, y: number) => tileAt(tiles, x, y)
    // The folder's frame is its own; inside it, its children; a leaf's gap pixels stay the leaf's.
    expect([at(0, 0), at(5, 5), at(1, 1), at(4.9, 3.5), at(1, 4), at(6, 0), at(9, 2), at(9, 5)]).toEqual([0, 0, 3, 3, 4, 1, 1, 2])
    for (let y = 0; y < 6; y++) for (let x = 0; x < 10; x++) expect(at(x, y)).toBeGreaterThanOrEqual(0)
    expect([at(-0.5, 2), at(10, 2), at(3, 6)]).toEqual([-1, -1, -1])
  })
})

describe('tiles of a lean answer', () => {
  const lean = tilesOf(leanAnswer, '/r')

  it('lie where the full answer puts them, in the same folders', () => {
    expect(Array.from(lean.rects)).toEqual(Array.from(tiles.rects))
    expect(Array.from(lean.parents)).toEqual(Array.from(tiles.parents))
  })

  it('are named where the answer names them, and wholly once treemap_names answered', async () => {
    expect([0, 1, 2, 3, 4].map((i) => tileNamed(lean, i))).toEqual([true, false, false, false, true])
    expect(tileEntry(lean, 0)).toEqual(tileEntry(tiles, 0))
    const named = withNames(lean, { count: 5, names: answer.names, sizes: answer.sizes })
    await expect(lean.named).resolves.toBe(named)
    expect(named.rects).toBe(lean.rects)
    for (let i = 0; i < 5; i++) expect(tileEntry(named, i)).toEqual(tileEntry(tiles, i))
  })

  it('know no path of a named file whose folder is not named yet', () => {
    const fileOnly = tilesOf({ ...leanAnswer, named: [3], names: ['a.pdf'], sizes: [500] }, '/r')
    expect([tileNamed(fileOnly, 3), tileNamed(fileOnly, 0)]).toEqual([false, false])
  })
})

describe('a map with a type highlighted', () => {
  const pixelsOf = (painted: TreemapTiles) => {
    const image = { width: 10, height: 6, data: new Uint8ClampedArray(10 * 6 * 4), colorSpace: 'srgb' } as ImageData
    paintTiles(painted, 'kind', image)
    return (x: number, y: number) => Array.from(image.data.slice(4 * (y * 10 + x), 4 * (y * 10 + x) + 3))
  }
  const plain = pixelsOf(tilesOf({ ...answer, compared: false, changes: undefined }, '/r'))
  // a.pdf is of the type asked for, and so is the merged tile beside it.
  const flags = [TILE_FOLDER, 0, 0, TILE_OF_TYPE, TILE_REST | TILE_OF_TYPE]
  const lit = pixelsOf(tilesOf({ ...answer, compared: false, changes: undefined, flags }, '/r', '.pdf'))

  it.each([
    ['a.pdf', 2, 2],
    ['the merged tile', 3, 4],
  ])('keeps the colours of %s', (_, x, y) => {
    expect(lit(x, y)).toEqual(plain(x, y))
  })

  it.each([
    ['the folder frame', 0, 0],
    ['a file of another type', 7, 1],
    ['another', 7, 4],
  ])('dims %s', (_, x, y) => {
    const before = plain(x, y)
    expect(before.some((channel) => channel > 40)).toBe(true)
    lit(x, y).forEach((channel, c) => expect(channel).toBeLessThanOrEqual(Math.ceil(before[c] * DIMMED)))
  })
})
