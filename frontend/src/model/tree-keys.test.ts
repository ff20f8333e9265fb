import { describe, expect, it } from 'vitest'
import type { ExplorerEntry } from './entry'
import { treeKeyAction, type TreeKeyAction } from './tree-keys'
import type { VisibleRow } from './visible-rows'

const entry = (name: string, directory: boolean): ExplorerEntry => ({
  id: name,
  name,
  path: `/${name}`,
  size: 0,
  directory,
  ...(directory && { children: [] }),
})

// root (open) > docs (open) > a.txt ; root > music (closed) ; root > top.txt
const rows: VisibleRow[] = [
  { entry: entry('root', true), level: 0, open: true },
  { entry: entry('docs', true), level: 1, open: true },
  { entry: entry('a.txt', false), level: 2, open: false },
  { entry: entry('music', true), level: 1, open: false },
  { entry: entry('top.txt', false), level: 1, open: false },
]

describe('treeKeyAction', () => {
  it.each<[string, number, string, TreeKeyAction | null]>([
    ['nothing selected: any navigation key selects the first row', -1, 'ArrowUp', { kind: 'select', index: 0 }],
    ['down moves to the next row', 2, 'ArrowDown', { kind: 'select', index: 3 }],
    ['down stops at the last row', 4, 'ArrowDown', { kind: 'select', index: 4 }],
    ['up stops at the first row', 0, 'ArrowUp', { kind: 'select', index: 0 }],
    ['right opens a closed directory', 3, 'ArrowRight', { kind: 'open', index: 3 }],
    ['right on an open directory moves to its first child', 1, 'ArrowRight', { kind: 'select', index: 2 }],
    ['right on a file does nothing', 4, 'ArrowRight', null],
    ['left closes an open directory', 1, 'ArrowLeft', { kind: 'close', index: 1 }],
    ['left on a file moves to its directory', 2, 'ArrowLeft', { kind: 'select', index: 1 }],
    ['left on a closed directory moves to its parent', 3, 'ArrowLeft', { kind: 'select', index: 0 }],
    ['Enter acts as a click', 3, 'Enter', { kind: 'click', index: 3 }],
    ['End goes to the last row', 1, 'End', { kind: 'select', index: 4 }],
    ['Home goes to the first row', 3, 'Home', { kind: 'select', index: 0 }],
    ['page down moves a page, within the rows', 1, 'PageDown', { kind: 'select', index: 3 }],
    ['page up stops at the first row', 1, 'PageUp', { kind: 'select', index: 0 }],
    ['other keys are left alone', 1, 'a', null],
  ])('%s', (_, selected, key, action) => {
    expect(treeKeyAction(rows, selected, key, 2)).toEqual(action)
  })

  it('does nothing without rows', () => {
    expect(treeKeyAction([], -1, 'ArrowDown', 2)).toBeNull()
  })
})
