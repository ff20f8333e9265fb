import { describe, expect, it } from 'vitest'
import type { ExplorerEntry } from './entry'
import { visibleRows } from './visible-rows'

const dir = (id: string, children: ExplorerEntry[] = []): ExplorerEntry => ({
  id,
  name: id,
  path: `/${id}`,
  size: 0,
  directory: true,
  children,
})
const file = (id: string, name = id): ExplorerEntry => ({ id, name, path: `/${name}`, size: 0, directory: false })

const tree = () => dir('root', [dir('a', [dir('a1', [file('deep')]), file('a2')]), dir('b', [file('b1')]), file('c')])
const shown = (rows: ReturnType<typeof visibleRows>) => rows.map((row) => `${row.level}:${row.entry.id}${row.open ? '+' : ''}`)

describe('visibleRows', () => {
  it('shows only the root while everything is closed', () => {
    expect(shown(visibleRows(tree(), new Set()))).toEqual(['0:root'])
  })

  it('lists open directories depth first in list order, hiding the contents of closed ones', () => {
    const rows = visibleRows(tree(), new Set(['root', 'a', 'b']))
    expect(shown(rows)).toEqual(['0:root+', '1:a+', '2:a1', '2:a2', '1:b+', '2:b1', '1:c'])
    expect(rows.find((row) => row.entry.id === 'a2')!.parent!.id).toBe('a')
    expect(rows[0].parent).toBeUndefined()
  })

  it('leaves out entries not kept, with everything below them, but never the root', () => {
    const rows = visibleRows(tree(), new Set(['root', 'a', 'a1', 'b']), (entry) => entry.id !== 'a' && entry.id !== 'root')
    expect(shown(rows)).toEqual(['0:root+', '1:b+', '2:b1', '1:c'])
  })

  it('hides an open directory below a closed one', () => {
    expect(shown(visibleRows(tree(), new Set(['root', 'a1'])))).toEqual(['0:root+', '1:a', '1:b', '1:c'])
  })

  it('never counts a file as open, even when its id is in the open set', () => {
    expect(visibleRows(file('x'), new Set(['x']))[0].open).toBe(false)
  })

  it('walks a very deep chain without overflowing the stack', () => {
    let entry = file('leaf')
    const open = new Set<string>()
    for (let depth = 0; depth < 20000; depth++) {
      entry = dir(`d${depth}`, [entry])
      open.add(entry.id)
    }
    const rows = visibleRows(entry, open)
    expect(rows).toHaveLength(20001)
    expect(rows.at(-1)!.level).toBe(20000)
  })
})
