import { describe, expect, it } from 'vitest'
import type { ExplorerEntry } from './entry'
import { newPagedChildren, PAGE_ROWS, storePage } from './paged-children'
import { treeRows } from './visible-rows'

const file = (id: string): ExplorerEntry => ({ id, name: id, path: `/big/${id}`, size: 1, directory: false })
const dir = (id: string, children?: ExplorerEntry[]): ExplorerEntry => ({ id, name: id, path: `/big/${id}`, size: 1, directory: true, children })

/** A root holding a paged folder "big" of `total` children and a file after it. */
function pagedTree(total: number) {
  const big: ExplorerEntry = { ...dir('big', []), paged: newPagedChildren(total, 1) }
  const root = dir('root', [big, file('after')])
  return { root, big, paged: big.paged! }
}

const page = (number: number, count = PAGE_ROWS) =>
  Array.from({ length: count }, (_, at) => (number === 0 && at === 0 ? dir('p0') : file(`p${number * PAGE_ROWS + at}`)))

describe('treeRows with a paged folder', () => {
  it('draws its children from kept pages and the others as pending, at every place', () => {
    const { root, paged } = pagedTree(1_000_000)
    storePage(paged, 0, page(0))
    storePage(paged, 4000, page(4000))
    const rows = treeRows(root, new Set(['root', 'big']))
    expect(rows.length).toBe(1 + 1 + 1_000_000 + 1)
    expect(rows.at(2)!.entry.id).toBe('p0')
    expect(rows.at(2)!.parent!.id).toBe('big')
    expect(rows.at(2)!.level).toBe(2)
    expect(rows.at(2 + 800_123)!.entry.id).toBe('p800123')
    const waiting = rows.at(2 + 500_000)!.entry
    expect(waiting.pending).toBe(true)
    expect(rows.at(rows.length - 1)!.entry.id).toBe('after')
    expect(rows.indexOfId('p800123')).toBe(2 + 800_123)
    expect(rows.indexOfId('p500000')).toBe(-1)
    expect(rows.indexOfId('after')).toBe(rows.length - 1)
  })

  it('asks only for the pages of the rows given that are neither kept nor on their way', () => {
    const { root, big, paged } = pagedTree(1000)
    storePage(paged, 0, page(0))
    paged.pending.add(2)
    const rows = treeRows(root, new Set(['root', 'big']))
    // Rows 2.. are places 0..; 2 + 150 .. 2 + 650 cross pages 0 to 3.
    expect(rows.missingPages(2 + 150, 2 + 650)).toEqual([
      { folder: big, page: 1 },
      { folder: big, page: 3 },
    ])
    expect(rows.missingPages(0, 1)).toEqual([])
  })

  it('opens a loaded child in place: its rows follow it and the run goes on after them', () => {
    const { root, paged } = pagedTree(500)
    const first = page(0)
    first[0] = dir('p0', [file('inside1'), file('inside2')])
    storePage(paged, 0, first)
    const rows = treeRows(root, new Set(['root', 'big', 'p0']))
    const ids = [0, 1, 2, 3, 4, 5].map((at) => rows.at(at)!.entry.id)
    expect(ids).toEqual(['root', 'big', 'p0', 'inside1', 'inside2', 'p1'])
    expect(rows.at(2)!.open).toBe(true)
    expect(rows.at(3)!.level).toBe(3)
    expect(rows.length).toBe(2 + 500 + 2 + 1)
    expect(rows.indexOfId('p1')).toBe(5)
  })

  it('keeps a bounded number of pages, letting the farthest go', () => {
    const { paged } = pagedTree(1_000_000)
    for (let number = 0; number < 100; number++) storePage(paged, number, page(number, 2))
    expect(paged.pages.size).toBe(64)
    expect(paged.pages.has(0)).toBe(false)
    expect(paged.pages.has(99)).toBe(true)
    expect(paged.places.has(`p${0 * PAGE_ROWS + 1}`)).toBe(false)
    expect(paged.places.get(`p${99 * PAGE_ROWS + 1}`)).toBe(99 * PAGE_ROWS + 1)
  })
})
