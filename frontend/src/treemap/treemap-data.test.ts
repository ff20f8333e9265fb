import { describe, expect, it } from 'vitest'
import type { ExplorerEntry } from '../model/entry'
import { foldersToLoad, MAP_LARGEST, mapEntriesOfListing, TreemapChildren } from './treemap-data'
import { layoutTreemap, type Tile } from './treemap-layout'
import { pathDown } from './TreemapView'

const dir = (path: string, size: number, children: ExplorerEntry[] = []): ExplorerEntry => ({
  id: path,
  name: path.split('/').pop() || path,
  path,
  size,
  directory: true,
  children,
})
const file = (path: string, size: number): ExplorerEntry => ({ id: path, name: path.split('/').pop()!, path, size, directory: false })

/** Children known by path; a folder missing from the map is not loaded. */
const known = (map: Record<string, ExplorerEntry[]>) => (entry: ExplorerEntry) => map[entry.path]

describe('foldersToLoad', () => {
  const a = dir('/r/a', 500)
  const b = dir('/r/b', 300)
  const tiny = dir('/r/tiny', 1)
  const placeholder = dir('/r/[deleted folder]', 100)
  const root = dir('/r', 1000)
  const a1 = dir('/r/a/a1', 400)
  const a1x = dir('/r/a/a1/x', 400)

  it.each([
    ['the root first while its children are unknown', {}, ['/r']],
    [
      'children big enough to show theirs, largest first',
      { '/r': [b, file('/r/f', 99), a, tiny, placeholder] },
      ['/r/a', '/r/b'],
    ],
    ['the next level once a level is loaded', { '/r': [a, b], '/r/a': [a1], '/r/b': [] }, ['/r/a/a1']],
    ['nothing below the last shown level', { '/r': [a], '/r/a': [a1], '/r/a/a1': [a1x] }, []],
  ])('asks for %s', (_, map, paths) => {
    expect(foldersToLoad(root, known(map)).map((entry) => entry.path)).toEqual(paths)
  })

  it('asks nothing for a deleted folder of a snapshot saved without names', () => {
    expect(foldersToLoad(placeholder, known({}))).toEqual([])
  })

  it('asks for a whole level in one plan', () => {
    const many = Array.from({ length: 20 }, (_, i) => dir(`/r/d${i}`, 50))
    expect(foldersToLoad(root, known({ '/r': many }))).toHaveLength(20)
  })
})

describe('TreemapChildren', () => {
  it("prefers the table's loaded children, and falls back to its own", () => {
    const cache = new TreemapChildren()
    const loadedInTable = dir('/r/t', 10, [file('/r/t/x', 10)])
    const notInTable = dir('/r/n', 10)
    cache.set(notInTable, [file('/r/n/y', 10)])
    cache.set(loadedInTable, [])
    expect(cache.childrenOf(loadedInTable)?.map((e) => e.name)).toEqual(['x'])
    expect(cache.childrenOf(notInTable)?.map((e) => e.name)).toEqual(['y'])
    expect(cache.childrenOf(dir('/r/other', 1))).toBeUndefined()
    expect(cache.childrenOf(file('/r/f', 1))).toBeUndefined()
  })
})

describe('pathDown', () => {
  const deep = dir('/r/a/b', 5)
  const a = dir('/r/a', 5, [deep])
  const root = dir('/r/', 5, [a])
  const children = (entry: ExplorerEntry) => entry.children

  it.each([
    ['the root itself', root, ['/r/']],
    ['a folder two levels down', deep, ['/r/', '/r/a', '/r/a/b']],
    ['a folder below one not loaded', dir('/r/a/zz/q', 1), ['/r/', '/r/a', '/r/a/zz/q']],
  ])('leads to %s', (_, target, paths) => {
    expect(pathDown(root, target, children).map((entry) => entry.path)).toEqual(paths)
  })
})

describe('a listing cut to its largest children', () => {
  const fileRow = (name: string, size: number) => [name, `${name}-id`, size, 0, 0, 0, 0, 1]

  it('draws the same map as the whole listing, the rest as one tile that cannot be opened', () => {
    const sizes = Array.from({ length: MAP_LARGEST + 700 }, (_, i) => 1_000_000 - 97 * i)
    const whole = sizes.map((size, i) => file(`/r/f${i}`, size))
    const kept = sizes.slice(0, MAP_LARGEST)
    const left = sizes.slice(MAP_LARGEST)
    const cut = mapEntriesOfListing(
      { subdirviews: [], files: kept.map((size, i) => fileRow(`f${i}`, size)), rest: { count: left.length, size: left.reduce((a, b) => a + b, 0) } },
      '/r',
    )
    const bounds = { x: 0, y: 0, w: 1200, h: 700 }
    const summary = (tiles: Tile[]) => tiles.map((tile) => [tile.node.path, tile.rect, tile.lumped])
    expect(summary(layoutTreemap(cut, () => undefined, bounds))).toEqual(summary(layoutTreemap(whole, () => undefined, bounds)))
    const lump = cut[cut.length - 1]
    expect(lump).toMatchObject({ name: '700 smaller entries', directory: false })
    expect(foldersToLoad(dir('/r', 1), () => cut)).toEqual([])
  })

  it('adds no tile for a rest that is empty or not asked for', () => {
    const rows = [fileRow('a', 5)]
    expect(mapEntriesOfListing({ subdirviews: [], files: rows, rest: { count: 0, size: 0 } }, '/r')).toHaveLength(1)
    expect(mapEntriesOfListing({ subdirviews: [], files: rows }, '/r')).toHaveLength(1)
  })
})
