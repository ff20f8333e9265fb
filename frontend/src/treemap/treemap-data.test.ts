import { describe, expect, it } from 'vitest'
import type { ExplorerEntry } from '../model/entry'
import { foldersToLoad, TreemapChildren } from './treemap-data'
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
