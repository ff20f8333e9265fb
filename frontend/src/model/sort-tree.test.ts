import { describe, expect, it } from 'vitest'
import type { EntryChange, ExplorerEntry } from './entry'
import { sizeChangeOf, sortTree, type SortColumn, type SortDirection } from './sort-tree'

const MB = 1024 * 1024

function dir(name: string, size: number, children: ExplorerEntry[] = [], diff?: EntryChange): ExplorerEntry {
  return { id: name, name, path: `/${name}`, size, directory: true, children, ...(diff && { diff }) }
}

function file(name: string, size: number, diff?: EntryChange): ExplorerEntry {
  return { id: name, name, path: `/${name}`, size, directory: false, ...(diff && { diff }) }
}

const names = (entry: ExplorerEntry) => entry.children!.map((child) => child.name)

const allSorts: [SortColumn, SortDirection][] = [
  ['name', 'asc'],
  ['name', 'desc'],
  ['size', 'asc'],
  ['size', 'desc'],
  ['change', 'asc'],
  ['change', 'desc'],
]

describe('sortTree', () => {
  it.each(allSorts)('keeps directories ahead of files by %s %s', (column, direction) => {
    const root = dir('root', 0, [
      file('a-big-file', 900, { new_flag: true, deleted_flag: false, prevsize: 0 }),
      dir('z-small-dir', 1),
      file('b-file', 5),
      dir('m-dir', 50, [], { new_flag: false, deleted_flag: false, prevsize: 10 }),
    ])
    sortTree(root, column, direction)
    expect(root.children!.map((child) => child.directory)).toEqual([true, true, false, false])
  })

  it('ranks change by magnitude: a 5 MB shrink before a 1 MB growth, descending', () => {
    const root = dir('root', 0, [
      file('grew', 2 * MB, { new_flag: false, deleted_flag: false, prevsize: 1 * MB }),
      file('unchanged', 3 * MB),
      file('shrank', 1 * MB, { new_flag: false, deleted_flag: false, prevsize: 6 * MB }),
    ])
    sortTree(root, 'change', 'desc')
    expect(names(root)).toEqual(['shrank', 'grew', 'unchanged'])
    sortTree(root, 'change', 'asc')
    expect(names(root)).toEqual(['unchanged', 'grew', 'shrank'])
  })

  it('compares names by locale, not by code point', () => {
    const root = dir('root', 0, [file('b', 1), file('B2', 1), file('a', 1), file('Ä', 1)])
    sortTree(root, 'name', 'asc')
    expect(names(root)).toEqual(['a', 'Ä', 'b', 'B2'])
  })

  it('keeps the current order of equal entries (stable)', () => {
    const root = dir('root', 0, [file('first', 7), file('second', 7), file('third', 7)])
    sortTree(root, 'size', 'desc')
    expect(names(root)).toEqual(['first', 'second', 'third'])
    sortTree(root, 'size', 'asc')
    expect(names(root)).toEqual(['first', 'second', 'third'])
  })

  it('sorts every loaded level', () => {
    const inner = dir('inner', 30, [file('small', 10), file('large', 20)])
    const root = dir('root', 30, [inner])
    sortTree(root, 'size', 'desc')
    expect(names(inner)).toEqual(['large', 'small'])
  })
})

describe('sizeChangeOf', () => {
  it.each([
    ['no comparison', file('x', 100), 0],
    ['growth', file('x', 100, { new_flag: false, deleted_flag: false, prevsize: 40 }), 60],
    ['shrinkage', file('x', 40, { new_flag: false, deleted_flag: false, prevsize: 100 }), -60],
    ['deleted entry keeps its stored size', file('x', 100, { new_flag: false, deleted_flag: true, prevsize: 0 }), -100],
  ])('%s', (_, entry, change) => {
    expect(sizeChangeOf(entry)).toBe(change)
  })
})
